/*
 * Shows the category labels in an editable two-column list and writes them back as one set when OK
 * is pressed. The constructor builds the controls, fills the rows through Event_Open and then
 * records the sheet in a guarded static pointer that existing() reads. On OK, a cell editor that
 * is still open is committed first, the labels are read row by row and stored, labelsSet goes out,
 * and only then does the dialog accept. Cancel simply rejects, so edits live in the list alone
 * until OK.
 */
#include "traffic/ui/CategoriesWindow.h"

#include <QAbstractItemDelegate>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "store/Module1.h"
#include "traffic/CategoryLabels.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"
#include "ui/controls/Listbox.h"

namespace {

constexpr int kNumberColumn = 0;
constexpr int kLabelColumn = 1;

// The QPointer turns null by itself when the sheet is destroyed, so no destructor has to clear it.
QPointer<CategoriesWindow>& openSheet() {
  static QPointer<CategoriesWindow> sheet;
  return sheet;
}

// Stripes on rows 0, 2, 4 … and a divider at each column's right edge, under the list's
// own selection and text.
class LabelRowsDelegate : public ui::ListboxDelegate {
 public:
  using ui::ListboxDelegate::ListboxDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The background is painted before the base class runs; the other way round, the stripe would
    // cover the text and selection.
    ui::paintInCell(*painter, option.rect, [&] {
      ui::paintBandAndDivider(*painter, index.row(), list_->columnWidth(index.column()),
                              CategoriesWindow::kRowHeight);
    });
    ui::ListboxDelegate::paint(painter, option, index);
  }
};

}  // namespace

const QString& CategoriesWindow::Title() {
  static const QString title = QStringLiteral("Flight Category Labels");
  return title;
}

CategoriesWindow::CategoriesWindow(QWidget* window) : QDialog(window) {
  setObjectName(QStringLiteral("CategoriesWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Title());
  // Without a window there is nothing for the sheet to be modal to, so it blocks the whole
  // application instead.
  setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  setMinimumSize(kMinimumSize, kMinimumSize);
  resize(kWidth, kHeight);
  setSizeGripEnabled(true);

  // The controls keep their design places inside a content area that follows the sheet's
  // size (the sheet itself may become smaller than its design).
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("CategoriesContent"));
  ui::setDesignRoot(content, QSize(kWidth, kHeight));
  ui::makeContainer(content);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);

  Label1 = ui::makeLabel(content, QStringLiteral("Label1"), QRect(20, 14, 245, 20), Title());
  Listbox1 = ui::place(new ui::Listbox(content), QStringLiteral("Listbox1"),
                       QRect(20, 52, 370, 442), ui::kAllSides);
  Listbox1->setColumnCount(2);
  Listbox1->setColumnWidths(QStringLiteral("25,*"));
  Listbox1->setHasHeading(false);
  Listbox1->setRowHeight(kRowHeight);
  Listbox1->setSelectionMode(QAbstractItemView::SingleSelection);
  Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Listbox1->setItemDelegate(new LabelRowsDelegate(Listbox1));
  Listbox1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed);

  CancelButton =
      ui::makePushButton(content, QStringLiteral("CancelButton"), QRect(218, 506, 80, 20),
                         QStringLiteral("Cancel"), ui::kRightBottom);
  // Buttons in a dialog are auto-default unless told otherwise; turning it off keeps Return on OK
  // even while Cancel has the focus.
  CancelButton->setAutoDefault(false);
  OKButton = ui::makePushButton(content, QStringLiteral("OKButton"), QRect(310, 506, 80, 20),
                                QStringLiteral("OK"), ui::kRightBottom);
  OKButton->setDefault(true);
  OKButton->setAutoDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &CategoriesWindow::OKButton_Action);
  connect(CancelButton, &QPushButton::clicked, this, &CategoriesWindow::CancelButton_Action);

  Event_Open();
  openSheet() = this;
}

CategoriesWindow* CategoriesWindow::existing() { return openSheet().data(); }

void CategoriesWindow::Event_Open() {
  Listbox1->setColumnAlignment(kNumberColumn, Qt::AlignRight | Qt::AlignVCenter);
  // Categories count from 1 and rows from 0: category 1 sits in row 0, category 20 in row 19. Only
  // the label cell is explicitly made editable here.
  for (int category = 1; category <= kRows; ++category) {
    Listbox1->addRow({QString::number(category), TrafficModule::CategoryLabel(category)});
    Listbox1->items()->item(category - 1, kLabelColumn)->setEditable(true);
  }
}

void CategoriesWindow::commitOpenEditor() {
  // The editor of a cell being edited is the widget of the current cell.
  const QModelIndex index = Listbox1->currentIndex();
  QWidget* editor = index.isValid() ? Listbox1->indexWidget(index) : nullptr;
  if (!editor) return;
  QAbstractItemDelegate* delegate = Listbox1->itemDelegateForIndex(index);
  // The text must reach the model before the editor is closed. NoHint keeps the view from opening
  // an editor on a neighbouring cell.
  delegate->setModelData(editor, Listbox1->model(), index);
  emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void CategoriesWindow::OKButton_Action() {
  commitOpenEditor();
  QStringList labels;
  // The list is ordered by category, with the label of category 1 at index 0, and always holds
  // kRows entries, empty labels included.
  for (int row = 0; row < kRows; ++row) labels << Listbox1->cell(row, kLabelColumn);
  TrafficModule::SetCategoryLabels(labels);
  emit labelsSet();
  accept();
}

// Nothing is written back, so the text of an editor still open is dropped along with the other
// edits.
void CategoriesWindow::CancelButton_Action() { reject(); }

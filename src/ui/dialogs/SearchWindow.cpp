/*
 * Keeps a single window that swaps one playlist name for another in the scripts of the selected
 * programs. Show either raises the open window or builds one, records it and then fills its lists,
 * in that order. A click asks the host for the selected rows, edits the matching entries of
 * Module1::FormatSet in place and sums the replacements for the label. The host is borrowed, not
 * owned, so it has to outlive the window's use of it.
 */
#include "ui/dialogs/SearchWindow.h"

#include <QLabel>
#include <QPushButton>

#include "library/MenuLists.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/PlaylistReplace.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"

namespace {

QPointer<SearchWindow>& openWindow() {
  // The pointer becomes null by itself when the closed dialog is deleted, so the next Show builds
  // a new window instead of using a dangling one.
  static QPointer<SearchWindow> window;
  return window;
}

}  // namespace

SearchWindow* SearchWindow::Show(QWidget* window, SearchWindowHost* host) {
  // An already open window keeps the host it was made with; the one passed here is then not used.
  if (SearchWindow* open = openWindow()) {
    ui::showInFront(open);
    return open;
  }
  auto* created = new SearchWindow(window, host);
  openWindow() = created;
  created->Event_Open();
  ui::showInFront(created);
  return created;
}

SearchWindow* SearchWindow::Existing() { return openWindow(); }

SearchWindow::SearchWindow(QWidget* window, SearchWindowHost* host)
    : QDialog(window, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      host_(host) {
  setObjectName(QStringLiteral("SearchWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Find & Replace Playlists"));
  setFixedSize(kWidth, kHeight);
  new ui::AnchorLayout(this);

  auto* label1 = ui::place(new QLabel(QStringLiteral("Find playlist:"), this),
                           QStringLiteral("Label1"), QRect(53, 15, 100, 20));
  label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FindMenu = ui::place(new ui::ComboBox(this), QStringLiteral("FindMenu"), QRect(165, 14, 294, 20));
  auto* label2 = ui::place(new QLabel(QStringLiteral("Replace with playlist:"), this),
                           QStringLiteral("Label2"), QRect(16, 47, 137, 20));
  label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ReplaceMenu =
      ui::place(new ui::ComboBox(this), QStringLiteral("ReplaceMenu"), QRect(165, 46, 294, 20));
  HowManyField =
      ui::place(new QLabel(this), QStringLiteral("HowManyField"), QRect(20, 79, 198, 20));
  QPalette grey = HowManyField->palette();
  grey.setColor(QPalette::WindowText, QColor(125, 125, 125));
  HowManyField->setPalette(grey);
  ReplaceButton = ui::place(new QPushButton(QStringLiteral("Replace Selected Programs"), this),
                            QStringLiteral("ReplaceButton"), QRect(259, 79, 200, 20));
  ReplaceButton->setDefault(true);
  ReplaceButton->setAutoDefault(true);

  connect(ReplaceButton, &QPushButton::clicked, this, &SearchWindow::ReplaceButton_Action);
  connect(FindMenu, &QComboBox::editTextChanged, this, &SearchWindow::enableReplace);
  connect(FindMenu, &QComboBox::currentTextChanged, this, &SearchWindow::enableReplace);
  enableReplace();
}

// Called once per window by Show: the rows are appended without clearing, so a second call would
// list the names twice.
void SearchWindow::Event_Open() {
  // Rows as the names are: no caption rules apply to a playlist's name.
  FindMenu->addItem(QString());
  ReplaceMenu->addItem(QString());
  for (const QString& name : Module1::ExistingPlaylists) {
    FindMenu->addItem(name);
    ReplaceMenu->addItem(name);
  }
  FindMenu->setCurrentIndex(0);
  ReplaceMenu->setCurrentIndex(0);
  enableReplace();
}

void SearchWindow::enableReplace() {
  ReplaceButton->setEnabled(!FindMenu->currentText().isEmpty());
}

void SearchWindow::ReplaceButton_Action() {
  const QString find = FindMenu->currentText();
  const QString replace = ReplaceMenu->currentText();
  // The disabled button does not guard against a direct call of this public method.
  if (find.isEmpty()) return;
  int count = 0;
  const QList<int> rows = host_ ? host_->SelectedProgramRows() : QList<int>();
  for (const int row : rows) {
    // The sign is tested before the cast, since -1 as std::size_t would become a huge number. A
    // row outside the list is skipped.
    if (row < 0 || std::size_t(row) >= Module1::FormatSet.size()) continue;
    FormatSegment& program = *Module1::FormatSet[std::size_t(row)];
    const store::PlaylistReplacement result =
        store::ReplacePlaylists(program.Script, find, replace);
    // Two programs giving 2 and 1 end as "3 replaced"; with no host or no selection the label
    // reads "0 replaced".
    count += result.count;
    if (result.changed) program.Script = result.script;
    // The editor shows the script as it now stands.
    if (rows.size() == 1) host_->ProgramListBoxSelChange();
  }
  HowManyField->setText(QString::number(count) + QStringLiteral(" replaced"));
}

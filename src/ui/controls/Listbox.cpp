/*
 * Shows flat lists of text rows in a tree view and keeps those rows in one of two models, chosen
 * at construction: a FlatModel of items, or a RowValueModel. Row and cell calls branch on values_;
 * reads of text and tags look first at a model lent through showModel. Column check boxes and
 * alignments are remembered, so rows made later start the same way as those already there. Width
 * texts are parsed again at each resize. The delegates take the row height from the list and draw
 * cell text through a cache of shaped lines, and free functions handle drops and the space below
 * the rows.
 */
#include "ui/controls/Listbox.h"

#include <QCache>
#include <QCoreApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextLayout>
#include <QThread>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "log/Logging.h"
#include "ui/controls/Controls.h"

namespace ui {

// Works in two passes, because a star's share is known only once the fixed widths are summed. For
// "60,25%,*,2*" on 400 pixels and four columns: 60 and 100 are fixed, 240 is left over three
// stars, so the last two columns get 80 and 160.
std::optional<std::vector<int>> ParseColumnWidths(const QString& text, int totalWidth,
                                                  int columnCount) {
  // -1 marks a column without a width, which applyWidths hides; 0 is a real width and leaves the
  // column shown.
  std::vector<int> widths(static_cast<size_t>(qMax(0, columnCount)), -1);
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return widths;
  const QStringList parts = trimmed.split(u',');
  int fixed = 0;
  double stars = 0;
  std::vector<double> starOf(widths.size(), 0);
  for (int i = 0; i < parts.size(); ++i) {
    const QString part = parts[i].trimmed();
    // An empty entry, as in "60," or "60,,40", makes the whole text malformed rather than skipping
    // a column.
    if (part.isEmpty()) return std::nullopt;
    double value = 0;
    bool ok = false;
    int width = -1;
    if (part.endsWith(u'%')) {
      value = part.chopped(1).toDouble(&ok);
      if (!ok || value < 0) return std::nullopt;
      width = qRound(totalWidth * value / 100.0);
    } else if (part.endsWith(u'*')) {
      const QString n = part.chopped(1);
      value = n.isEmpty() ? 1.0 : n.toDouble(&ok);
      if (!n.isEmpty() && (!ok || value < 0)) return std::nullopt;
      if (i < static_cast<int>(widths.size())) starOf[i] = value;
      stars += value;
    } else {
      value = part.toDouble(&ok);
      if (!ok || value < 0) return std::nullopt;
      width = qRound(value);
    }
    // An entry past the last column has its form checked above, so it can still reject the text,
    // but it sets no width.
    if (i >= static_cast<int>(widths.size())) continue;
    widths[i] = width;
    if (width >= 0) fixed += width;
  }
  // When the fixed widths already exceed the total, nothing is left and the star columns come out
  // 0 wide, not negative.
  const int left = qMax(0, totalWidth - fixed);
  for (size_t i = 0; i < widths.size(); ++i) {
    // The second test catches "0*": its share is 0 but its width is still -1, and it must end as
    // 0, since -1 would mean a column the text does not name.
    if (starOf[i] > 0 || (widths[i] < 0 && i < static_cast<size_t>(parts.size())))
      widths[i] = stars > 0 ? qRound(left * starOf[i] / stars) : 0;
  }
  return widths;
}

namespace {

// The list's rows stay flat and whole: a drop lands between rows at the first column,
// wherever the pointer is (a drop onto a row goes in before it).
class FlatModel : public QStandardItemModel {
 public:
  using QStandardItemModel::QStandardItemModel;
  // The rows replaced inside one reset: the views and the selection hear of the reset
  // only, not of each row removed and inserted. rowAt(i) gives row i's items.
  template <typename RowAt>
  void replaceRows(qsizetype count, RowAt rowAt) {
    // The old items are deleted by removeRows, and appendRow takes ownership of the new ones
    // before rowAt is called again, so rowAt may hand out the same list object each time.
    resetWith([&] {
      removeRows(0, rowCount());
      for (qsizetype i = 0; i < count; ++i) appendRow(rowAt(i));
    });
  }
  // `fill`'s changes inside one reset, their own signals held back.
  template <typename Fill>
  void resetWith(const Fill& fill) {
    // The reset is announced before the signals are blocked and ended after the blocker's scope
    // closes. With the blocker alive across either call, the views would miss that half of the
    // reset and keep stale rows.
    beginResetModel();
    {
      const QSignalBlocker blocker(this);
      fill();
    }
    endResetModel();
  }
  // A valid parent means the drop fell on a row; its number becomes the insertion row and the root
  // becomes the parent, so the dropped row cannot turn into a child. Column 0 keeps the cells from
  // being shifted sideways.
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override {
    Q_UNUSED(column);
    if (parent.isValid()) row = parent.row();
    return QStandardItemModel::dropMimeData(data, action, row, 0, QModelIndex());
  }
};

}  // namespace

// Exactly one of values_ and model_ is set here and neither changes afterwards; the other methods
// tell the two kinds of list apart by testing values_.
Listbox::Listbox(QWidget* parent, Rows rows) : QTreeView(parent) {
  if (rows == Rows::Values)
    setModel(values_ = new RowValueModel(this));
  else
    setModel(model_ = new FlatModel(this));
  setItemDelegate(new ListboxDelegate(this));
  setRootIsDecorated(false);
  // The view measures one row and uses that height for the rest, so the delegate's sizeHint has to
  // give the same height for any row.
  setUniformRowHeights(true);
  setItemsExpandable(false);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTextElideMode(Qt::ElideRight);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  header()->setSortIndicatorShown(false);
  // Width texts give narrow columns ("60,2"); the header takes them as given.
  header()->setMinimumSectionSize(0);
  // Dropped rows are inserted between the others instead of overwriting the cells they land on.
  setDragDropOverwriteMode(false);
}

// setModel gives the view a new selection model, so connections made to the earlier
// selectionModel() do not carry over. The widths are applied again because the other model may
// have a different number of columns.
void Listbox::showModel(QAbstractItemModel* rows) {
  shown_ = rows;
  if (rows)
    setModel(rows);
  else
    setModel(values_ ? static_cast<QAbstractItemModel*>(values_) : model_);
  applyWidths();
}

void Listbox::setColumnCount(int columns) {
  setModelColumns(columns);
  applyWidths();
}

void Listbox::setModelColumns(int columns) {
  if (values_)
    values_->setColumnCount(columns);
  else
    model_->setColumnCount(columns);
}

int Listbox::columnCount() const { return model()->columnCount(); }

void Listbox::setHeadings(const QString& tabSeparated) {
  const QStringList headings = tabSeparated.split(u'\t');
  // The model only grows to fit the headings: three headings on a list of five columns leave five
  // columns, the last two with their header data untouched.
  if (columnCount() < headings.size()) setModelColumns(static_cast<int>(headings.size()));
  for (int c = 0; c < headings.size(); ++c)
    model()->setHeaderData(c, Qt::Horizontal, captionText(headings[c]));
}

void Listbox::setHasHeading(bool shown) { setHeaderHidden(!shown); }

void Listbox::setColumnWidths(const QString& text) {
  widths_ = text;
  // A new text earns its own log line if it is malformed; without this reset only the first bad
  // text would be reported.
  loggedBadWidths_ = false;
  applyWidths();
}

void Listbox::applyWidths() {
  // The viewport is measured rather than the widget, since the frame and the scroll bar take room
  // from the columns; the widget's width stands in while the viewport has none.
  const int total = viewport()->width() > 0 ? viewport()->width() : width();
  const auto widths = ParseColumnWidths(widths_, total, columnCount());
  if (!widths) {
    // This runs at each resize, so the flag keeps one bad text from filling the log.
    if (!loggedBadWidths_) {
      loggedBadWidths_ = true;
      Logging::LogIt(QStringLiteral("The column widths \"%1\" of %2 are not valid; the list keeps "
                                    "its widths")
                         .arg(widths_, objectName()));
    }
    return;
  }
  // For an empty text the parser returns -1 throughout, which would hide all the columns below;
  // leaving here keeps the widths the header has.
  if (widths_.trimmed().isEmpty()) return;
  for (int c = 0; c < static_cast<int>(widths->size()); ++c) {
    const int w = (*widths)[c];
    // Hiding is set both ways, so a column hidden under an earlier text or column count comes back
    // once it has a width.
    setColumnHidden(c, w < 0);
    if (w >= 0) setColumnWidth(c, w);
  }
}

// The column is recorded for rows made later, which read it through cellForms, and the rows
// already there are changed in place.
void Listbox::setCheckboxColumn(int column) {
  if (!checkColumns_.contains(column)) checkColumns_.append(column);
  if (values_) {
    values_->setCheckColumn(column);
    return;
  }
  for (int r = 0; r < model_->rowCount(); ++r) {
    if (QStandardItem* item = itemAt(r, column)) {
      item->setCheckable(true);
      // A state is given only where there is none, so a tick already set survives a second call.
      if (!item->data(Qt::CheckStateRole).isValid()) item->setCheckState(Qt::Unchecked);
    }
  }
}

bool Listbox::isCheckboxColumn(int column) const { return checkColumns_.contains(column); }

void Listbox::setColumnAlignment(int column, Qt::Alignment alignment) {
  // Kept for rows made later; the code below brings the present rows into line.
  alignments_[column] = alignment;
  if (values_) {
    values_->setColumnAlignment(column, alignment);
    return;
  }
  for (int r = 0; r < model_->rowCount(); ++r)
    if (QStandardItem* item = itemAt(r, column)) item->setTextAlignment(alignment);
}

void Listbox::setRowHeight(int pixels) {
  rowHeight_ = pixels;
  // With uniform heights the view holds on to the height it measured, so a fresh layout is needed
  // for sizeHint to be asked again.
  doItemsLayout();
}

QSize ListboxDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // A row height of 0, the default, leaves the height the style works out from the font and
  // contents.
  if (list_->rowHeight() > 0) size.setHeight(list_->rowHeight());
  return size;
}

// The order of painting matters: background, highlight, the page's text handler, then the text,
// each over the one before. The highlight would be covered if it were filled before the
// background.
void HandledCellsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  if (!hasPage()) {
    ListboxDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem cell(option);
  initStyleOption(&cell, index);
  const int row = index.row();
  const int column = index.column();
  paintInCell(*painter, cell.rect, [&] { paintBackground(*painter, row, column); });
  if (cell.state & QStyle::State_Selected) {
    const QPalette::ColorGroup group =
        cell.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(cell.rect, cell.palette.brush(group, QPalette::Highlight));
  }
  const int x = textX(column);
  // Selected cells also start from the ordinary text colour, not the palette's highlighted one; a
  // page that wants another colour leaves it in the pen.
  QColor text = cell.palette.color(QPalette::Text);
  paintInCell(*painter, cell.rect, [&] {
    painter->setPen(text);
    paintText(*painter, row, column, x);
    // The pen has to be read inside the callback, because paintInCell restores the painter on
    // return and the page's colour would be lost.
    text = painter->pen().color();
  });
  // A cell without text ends here, after the handlers have run, so a cell holding just an icon is
  // still painted.
  if (cell.text.isEmpty()) return;
  const QRect area = textArea(cell, column);
  if (area.width() <= 0) return;
  painter->save();
  painter->setFont(cell.font);
  painter->setPen(text);
  drawCellText(*painter, area, cell.displayAlignment & Qt::AlignHorizontal_Mask, cell.text);
  painter->restore();
}

namespace {

// A cell text shaped as one line.
struct ShapedLine {
  // `line` refers into `layout`, so the two live and die together in one object. No colour is
  // stored in the shape: drawing uses the painter's pen, and one shape serves any text colour.
  ShapedLine(const QString& text, const QFont& font, QPaintDevice* device)
      : layout(text, font, device) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Trailing spaces then count in naturalTextWidth, which drawCellText compares with the cell's
    // width.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    // The shape made by the layout is kept for the drawing.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    line = layout.createLine();
    // Without wrapping, the width only bounds the line: its glyphs stand where they would
    // in any cell.
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
  }
  QTextLayout layout;
  QTextLine line;
};

// The cell texts shaped lately, by font and device resolution: a list paints the same
// texts again and again (a genre, a year, the ramps, every row at each repaint), and
// shaping is most of a cell's painting. Kept on the GUI thread only.
class ShapedLines {
 public:
  // The reference stays good until a later call, which may evict this line or the whole font's
  // cache, so a caller should draw from it at once and not keep it.
  const ShapedLine& of(const QString& text, const QFont& font, QPaintDevice* device) {
    QCache<QString, ShapedLine>& lines = linesOf(font, device);
    if (const ShapedLine* kept = lines.object(text)) return *kept;
    auto* made = new ShapedLine(text, font, device);
    lines.insert(text, made);  // the cache owns it; with cost 1 it is kept
    return *made;
  }

 private:
  static constexpr qsizetype kLinesPerFont = 1024;
  static constexpr size_t kFonts = 8;
  struct Lines {
    Lines(const QFont& font, int dpiX, int dpiY) : font(font), dpiX(dpiX), dpiY(dpiY) {}
    QFont font;
    int dpiX, dpiY;
    QCache<QString, ShapedLine> lines{kLinesPerFont};
  };
  // Finds the cache for a font at the device's resolution, as the same font shapes differently at
  // another DPI. The integers are compared before the costlier font comparison.
  QCache<QString, ShapedLine>& linesOf(const QFont& font, QPaintDevice* device) {
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    for (const std::unique_ptr<Lines>& kept : fonts_)
      if (kept->dpiX == dpiX && kept->dpiY == dpiY && kept->font == font) return kept->lines;
    // The font kept longest goes.
    if (fonts_.size() == kFonts) fonts_.erase(fonts_.begin());
    fonts_.push_back(std::make_unique<Lines>(font, dpiX, dpiY));
    return fonts_.back()->lines;
  }
  // Held by pointer, so a cache stays where it is when the vector grows or erases its first entry;
  // QCache itself cannot be copied.
  std::vector<std::unique_ptr<Lines>> fonts_;
};

}  // namespace

void drawCellText(QPainter& painter, const QRect& area, Qt::Alignment horizontal,
                  const QString& text) {
  // Shaping is most of a cell's painting, and eliding shapes the text once more than
  // drawing it does. A text without control characters or line breaks (which drawText
  // treats apart), on a painter not right-to-left, is shaped once here and drawn from that
  // shape where it fits, placed as drawText places a line.
  const bool plain = !text.isEmpty() && std::none_of(text.cbegin(), text.cend(), [](QChar c) {
    return c.unicode() < u' ' || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
  });
  // Centred text, or a right-to-left painter, takes the general path at the end, since the
  // placement below is worked out for the left and right edges alone.
  if (plain && painter.layoutDirection() != Qt::RightToLeft &&
      (horizontal == Qt::AlignLeft || horizontal == Qt::AlignRight)) {
    // Shapes are kept on the GUI thread; another thread's painter shapes its own.
    static ShapedLines kept;
    std::unique_ptr<ShapedLine> own;
    const ShapedLine* shaped = nullptr;
    // Without an application object there is no GUI thread to compare with, so the line is shaped
    // locally and the shared cache is left alone.
    if (QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
      shaped = &kept.of(text, painter.font(), painter.device());
    } else {
      own = std::make_unique<ShapedLine>(text, painter.font(), painter.device());
      shaped = own.get();
    }
    const QTextLine& line = shaped->line;
    // A text too wide for the area falls through to be elided, and its full shape stays in the
    // cache for a wider column.
    if (line.naturalTextWidth() <= area.width()) {
      const qreal x = horizontal == Qt::AlignRight ? area.width() - line.horizontalAdvance() : 0;
      // Centres the line by its own height: ascent 11 and descent 3 in an area 20 high leave 6, so
      // the line starts 3 below the top.
      const qreal y = (area.height() - (line.ascent() + line.descent())) / 2;
      painter.save();
      painter.setClipRect(area, Qt::IntersectClip);
      line.draw(&painter, QPointF(area.x() + x, area.y() + y));
      painter.restore();
      return;
    }
  }
  const QString shown = QFontMetrics(painter.font()).elidedText(text, Qt::ElideRight, area.width());
  painter.drawText(area, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

// With the default textX of 3 and margin of 3, a cell 100 wide gives its text 94 pixels.
QRect HandledCellsDelegate::textArea(const QStyleOptionViewItem& cell, int column) const {
  return cell.rect.adjusted(textX(column), 0, -kTextMargin, 0);
}

int Listbox::listCount() const { return model()->rowCount(); }

void Listbox::addRow(const QStringList& cells) { insertRow(listCount(), cells); }

void Listbox::insertRow(int row, const QStringList& cells) {
  if (values_)
    values_->insertRow(row, cells);
  else
    model_->insertRow(row, makeRowItems(cells));
}

// Only a list of row values can take the rows over whole; a list of items builds its items from
// them through the overload below.
void Listbox::replaceRows(std::vector<QStringList>&& rows) {
  if (values_)
    values_->replaceRows(std::move(rows));
  else
    replaceRows(std::as_const(rows));
}

void Listbox::replaceRows(const std::vector<QStringList>& rows) {
  if (values_) {
    values_->replaceRows(rows);
    return;
  }
  // The forms are worked out once for the refill instead of once per row, and `items` is one
  // buffer reused for the rows; clearing it does not delete the items, which the model owns by
  // then.
  const std::vector<CellForm> forms = cellForms();
  QList<QStandardItem*> items;
  // The cast holds because the constructor creates model_ as a FlatModel.
  static_cast<FlatModel*>(model_)->replaceRows(
      static_cast<qsizetype>(rows.size()), [&](qsizetype i) -> const QList<QStandardItem*>& {
        fillRowItems(rows[static_cast<size_t>(i)], forms, items);
        return items;
      });
}

void Listbox::rebuildRows(const std::function<void()>& fill) {
  if (values_)
    fill();
  else
    static_cast<FlatModel*>(model_)->resetWith(fill);
}

std::vector<Listbox::CellForm> Listbox::cellForms() const {
  std::vector<CellForm> forms(static_cast<size_t>(qMax(0, columnCount())));
  for (size_t c = 0; c < forms.size(); ++c) {
    CellForm& form = forms[c];
    form.checkable = checkColumns_.contains(static_cast<int>(c));
    if (form.checkable) form.flags |= Qt::ItemIsUserCheckable;
    const auto alignment = alignments_.constFind(static_cast<int>(c));
    if (alignment != alignments_.cend()) form.alignment = *alignment;
  }
  return forms;
}

void Listbox::fillRowItems(const QStringList& cells, const std::vector<CellForm>& forms,
                           QList<QStandardItem*>& items) const {
  // Each item's data set once, before the model owns it: nothing is signalled per cell.
  items.clear();
  // Short rows are padded and long ones kept whole: two cells in four columns give two further
  // empty items, while five cells in three columns give five items, the last two with the default
  // form.
  const qsizetype columns = qMax(static_cast<qsizetype>(forms.size()), cells.size());
  const CellForm past;
  for (qsizetype c = 0; c < columns; ++c) {
    const CellForm& form =
        c < static_cast<qsizetype>(forms.size()) ? forms[static_cast<size_t>(c)] : past;
    auto* item = new QStandardItem(c < cells.size() ? cells[c] : QString());
    item->setFlags(form.flags);
    // An explicit state is needed for the box to show, as the view draws one only where the check
    // state role holds data.
    if (form.checkable) item->setCheckState(Qt::Unchecked);
    if (form.alignment) item->setTextAlignment(*form.alignment);
    items.append(item);
  }
}

// The caller owns the returned items until it inserts them in a model.
QList<QStandardItem*> Listbox::makeRowItems(const QStringList& cells) const {
  QList<QStandardItem*> items;
  fillRowItems(cells, cellForms(), items);
  return items;
}

void Listbox::removeRow(int row) { model()->removeRow(row); }

void Listbox::deleteAllRows() { model()->removeRows(0, listCount()); }

// For rows 1 and 3 of A B C D E and target 2, A C E is left, and B D goes in at 2 to give A C B D
// E; the result is 2.
int Listbox::moveRowsTo(const QList<int>& rows, int target) {
  if (values_) return values_->moveRowsTo(rows, target);
  QList<QList<QStandardItem*>> taken;
  // Rows are taken from the bottom up so that the numbers still to come stay right, and prepended
  // so that they end in their first order. takeRow hands over the items, so their texts, ticks and
  // tags move with them.
  for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
    QList<QStandardItem*> items = model_->takeRow(*row);
    if (!items.isEmpty()) taken.prepend(items);
  }
  // Clamped after the taking, because the target counts the rows that are left.
  const int at = std::clamp(target, 0, model_->rowCount());
  for (int i = 0; i < taken.size(); ++i) model_->insertRow(at + i, taken[i]);
  return at;
}

// For lists of row values only: values_ is null otherwise, so callers test it first.
QModelIndex Listbox::valueAt(int row, int column) const { return values_->index(row, column); }

// A cell within the columns can lack an item, for instance after columns were added to existing
// rows. One is made on demand, so even a read such as cell() may add an item to the model. A row
// or column outside the model gives null.
QStandardItem* Listbox::itemAt(int row, int column) const {
  if (row < 0 || row >= model_->rowCount() || column < 0) return nullptr;
  QStandardItem* item = model_->item(row, column);
  if (!item && column < model_->columnCount()) {
    item = new QStandardItem;
    // Matches the flags of CellForm: no editing, and no drops onto the cell.
    item->setEditable(false);
    item->setDropEnabled(false);
    model_->setItem(row, column, item);
  }
  return item;
}

QString Listbox::cell(int row, int column) const {
  if (shown_) return shown_->index(row, column).data().toString();
  if (values_) return valueAt(row, column).data().toString();
  QStandardItem* item = itemAt(row, column);
  return item ? item->text() : QString();
}

void Listbox::setCell(int row, int column, const QString& text) {
  if (values_) {
    values_->setData(valueAt(row, column), text, Qt::DisplayRole);
    return;
  }
  if (QStandardItem* item = itemAt(row, column)) item->setText(text);
}

bool Listbox::cellCheck(int row, int column) const {
  if (values_) return valueAt(row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
  QStandardItem* item = itemAt(row, column);
  return item && item->checkState() == Qt::Checked;
}

void Listbox::setCellCheck(int row, int column, bool ticked) {
  if (values_) {
    values_->setData(valueAt(row, column), ticked ? Qt::Checked : Qt::Unchecked,
                     Qt::CheckStateRole);
    return;
  }
  if (QStandardItem* item = itemAt(row, column)) {
    // Ticking a cell gives it a check box even if its column was never made a check-box column.
    item->setCheckable(true);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
}

// The tag sits on the row's first cell under its own role name, whereas cellTag reads kTagRole.
QVariant Listbox::rowTag(int row) const {
  if (shown_) return shown_->index(row, 0).data(RowValueModel::kRowTagRole);
  if (values_) return valueAt(row, 0).data(RowValueModel::kRowTagRole);
  QStandardItem* item = itemAt(row, 0);
  return item ? item->data(RowValueModel::kRowTagRole) : QVariant();
}

void Listbox::setRowTag(int row, const QVariant& tag) {
  if (values_)
    values_->setData(valueAt(row, 0), tag, RowValueModel::kRowTagRole);
  else if (QStandardItem* item = itemAt(row, 0))
    item->setData(tag, RowValueModel::kRowTagRole);
}

QVariant Listbox::cellTag(int row, int column) const {
  if (shown_) return shown_->index(row, column).data(kTagRole);
  if (values_) return valueAt(row, column).data(kTagRole);
  QStandardItem* item = itemAt(row, column);
  return item ? item->data(kTagRole) : QVariant();
}

void Listbox::setCellTag(int row, int column, const QVariant& tag) {
  if (values_)
    values_->setData(valueAt(row, column), tag, kTagRole);
  else if (QStandardItem* item = itemAt(row, column))
    item->setData(tag, kTagRole);
}

int Listbox::listIndex() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.isEmpty()) return -1;
  int first = rows.first().row();
  // selectedRows comes in no promised order, so the smallest number is searched for: rows selected
  // as 5, then 2, give 2.
  for (const QModelIndex& i : rows) first = qMin(first, i.row());
  return first;
}

void Listbox::setListIndex(int row) {
  if (row < 0 || row >= listCount()) {
    // Any row outside the list, -1 included, clears the selection but leaves the current index,
    // from which arrow keys go on.
    selectionModel()->clearSelection();
    return;
  }
  const QModelIndex index = model()->index(row, 0);
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool Listbox::selected(int row) const {
  return row >= 0 && row < listCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

// Changes this row alone and leaves the current index. The selection model does not enforce the
// view's single selection, so earlier rows stay selected.
void Listbox::setSelected(int row, bool on) {
  if (row < 0 || row >= listCount()) return;
  selectionModel()->select(model()->index(row, 0),
                           (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                               QItemSelectionModel::Rows);
}

int Listbox::selectedCount() const {
  return static_cast<int>(selectionModel()->selectedRows().size());
}

// Walking the rows in order gives the ascending list that moveRowsTo needs.
QList<int> Listbox::selectedRowNumbers() const {
  QList<int> rows;
  for (int row = 0; row < listCount(); ++row)
    if (selected(row)) rows.append(row);
  return rows;
}

// Both rows must exist in the model shown.
void Listbox::selectRowRangeQuietly(int first, int last) {
  QItemSelectionModel* selection = selectionModel();
  const QSignalBlocker blocker(selection);
  const QAbstractItemModel* rows = model();
  // NoUpdate moves the current index without touching the selection, which the next call then
  // replaces.
  selection->setCurrentIndex(rows->index(first, 0), QItemSelectionModel::NoUpdate);
  selection->select(
      QItemSelection(rows->index(first, 0), rows->index(last, rows->columnCount() - 1)),
      QItemSelectionModel::ClearAndSelect);
  // The view repaints a selection on the signal that was just blocked, so it has to be told here.
  viewport()->update();
}

void Listbox::resizeEvent(QResizeEvent* event) {
  // The base class goes first so that the widths are computed with its layout brought up to date.
  QTreeView::resizeEvent(event);
  applyWidths();
}

// Left empty so that a search started by the base class's key handling moves neither the current
// row nor the selection.
void Listbox::keyboardSearch(const QString&) {}

void Listbox::keyPressEvent(QKeyEvent* event) {
  // No type-ahead: printable keys go on to the window's key handler.
  const QString text = event->text();
  const bool plain =
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  // Shift is not among the modifiers tested, so capitals are passed on too. Space stays with the
  // view, which uses it to select or tick, and Enter or Escape carry no printable text and reach
  // the view as well.
  if (plain && !text.isEmpty() && text.at(0).isPrint() && event->key() != Qt::Key_Space) {
    // An ignored key event travels on to the parent widget.
    event->ignore();
    return;
  }
  QTreeView::keyPressEvent(event);
}

int dropRow(const Listbox& list, const QPoint& at) {
  const QModelIndex index = list.indexAt(at);
  if (!index.isValid()) return list.listCount();
  // Rows take no drops onto themselves, so Qt puts a drop in the upper half before the
  // row and one in the lower half after it.
  const QRect rect = list.visualRect(index);
  // For a row from y 40 to 59 the centre is 49, so a drop at 45 goes before the row and one at 52
  // after it.
  return at.y() < rect.center().y() ? index.row() : index.row() + 1;
}

bool ownRowsDrag(const Listbox& list, const QDropEvent& event) {
  if (event.source() != &list) return false;
  const QStringList types = list.model()->mimeTypes();
  // The source alone is not enough: the data must also be in the format the list's model writes
  // for its rows.
  return event.mimeData() && !types.isEmpty() && event.mimeData()->hasFormat(types[0]);
}

// Turns a drop position into the target moveRowsTo expects. Dropping before row 5 with 1, 3 and 7
// selected gives 3, as two of the rows taken out stood above.
int moveTarget(int dropRow, const QList<int>& selectedRows) {
  int above = 0;
  for (int row : selectedRows)
    if (row < dropRow) ++above;
  return dropRow - above;
}

void endOwnDrop(Listbox& list, QDropEvent* event, bool moved) {
  if (moved) {
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
  } else {
    event->ignore();
  }
  // The view stops its auto-scroll and leaves its dragging state on a leave event; sendEvent
  // delivers at once, so the event can live on the stack.
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(list.viewport(), &leave);
}

void paintBandAndDivider(QPainter& g, int row, int columnWidth, int rowHeight) {
  const bool dark = isDarkAppearance();
  // Wider than any cell; the cell clips it.
  if (row % 2 == 0)
    g.fillRect(QRect(0, 0, 4000, rowHeight),
               dark ? QColor(0x22, 0x22, 0x22) : QColor(0xF3, 0xF6, 0xFA));
  g.setPen(dark ? QColor(0x66, 0x66, 0x66) : QColor(0xCF, 0xCF, 0xCF));
  // The line takes the column's last pixel, x 79 in a column 80 wide.
  g.drawLine(columnWidth - 1, -1, columnWidth - 1, rowHeight);
}

// rowHeight must be above 0 when the list sets none, since the loop moves down by it. With the
// last row ending at y 59, a viewport 100 high and a height of 20, rows are painted at 60 and 80.
void paintEmptyRows(const Listbox& list, int rowHeight,
                    const std::function<void(QPainter&, int row, int column)>& paintBackground) {
  QWidget* viewport = list.viewport();
  const int count = list.listCount();
  if (list.rowHeight() > 0) rowHeight = list.rowHeight();
  int top = 0;
  if (count > 0) {
    const QRect last = list.visualRect(list.model()->index(count - 1, 0));
    // Without a rectangle for the last row, as when the first column is hidden, the end of the
    // rows is unknown and nothing is painted.
    if (!last.isValid()) return;
    top = last.bottom() + 1;
  }
  if (top >= viewport->height()) return;
  // A widget can be painted on only during its paint event, so this has to be called from the
  // viewport's.
  QPainter painter(viewport);
  const QHeaderView* header = list.header();
  // Numbering goes on from the real rows, so the bands continue: after rows 0 to 4 the first empty
  // one is 5, which paintBandAndDivider leaves unbanded.
  for (int row = count, y = top; y < viewport->height(); ++row, y += rowHeight) {
    for (int column = 0; column < header->count(); ++column) {
      const int width = header->sectionSize(column);
      if (header->isSectionHidden(column) || width <= 0) continue;
      // The viewport position includes horizontal scrolling, which keeps these cells under their
      // headings.
      const QRect cell(header->sectionViewportPosition(column), y, width, rowHeight);
      paintInCell(painter, cell, [&] { paintBackground(painter, row, column); });
    }
  }
}

}  // namespace ui

/*
 * Keeps track rows as packed UTF-8 and shows them through an order. ListRow cuts its texts out of
 * one run of bytes by their end offsets, and ListRows leads a shown index through order_ to a
 * stored row, preferring the changed copy in edited_. Coverage goes by shown index but edits by
 * stored index, so the two must not be mixed. A refill swaps rows, order, coverage and edits
 * together, raises the fill number and leaves the old contents to a pool thread.
 */
#include "voicework/ListRows.h"

#include <QThreadPool>
#include <bit>
#include <cstring>
#include <numeric>

#include "store/TextValues.h"

namespace Voicework {

namespace {

constexpr int kFlags = 10;

// The coverage tags of every set of ten flags, made once so that many threads may share
// them.
class TagTexts {
 public:
  // Starts at 1 so that the text for no flags stays null. Bit 0 is the leftmost mark: flags 11
  // (bits 0, 1 and 3) give "3:1101000000".
  TagTexts() {
    for (std::uint16_t flags = 1; flags < made_.size(); ++flags) {
      QString marks(kFlags, u'0');
      for (int n = 0; n < kFlags; ++n)
        if (flags & (1u << n)) marks[n] = u'1';
      made_[flags] = QString::number(std::popcount(flags)) + u':' + marks;
    }
  }
  // Bits above the ten flags are masked off, which keeps the index inside the table.
  const QString& of(std::uint16_t flags) const { return made_[flags & ((1u << kFlags) - 1)]; }

 private:
  std::array<QString, 1u << kFlags> made_;
};

const QString& noText() {
  static const QString none;
  return none;
}

}  // namespace

ListRow::ListRow(const Utf8Texts& texts, QRgb color, double length, QByteArray& block)
    : color(color), length(length) {
  // The ends count from this row's first byte, not the block's, so they hold wherever the row
  // lies. texts_ stays empty here: a later append may move the block's bytes, so a pointer taken
  // now could dangle.
  const qsizetype begin = block.size();
  for (size_t i = 0; i < texts.size(); ++i) {
    block.append(texts[i]);
    if (i < ends_.size()) ends_[i] = std::uint32_t(block.size() - begin);
  }
}

ListRow::ListRow(const Utf8Texts& texts, QRgb color, double length) {
  qsizetype size = 0;
  for (const QByteArrayView text : texts) size += text.size();
  // A block of the exact size: the row's only allocation.
  QByteArray own;
  own.reserve(size);
  *this = ListRow(texts, color, length, own);
  // The other constructor filled `own` from offset 0 but left texts_ empty, so the finished bytes
  // are moved in last.
  texts_ = std::move(own);
}

void ListRow::attach(const QByteArray& block, qsizetype begin, qsizetype end) {
  // fromRawData copies nothing and gives an array of capacity 0, by which the copy constructor
  // tells block texts from the row's own.
  texts_ = QByteArray::fromRawData(block.constData() + begin, end - begin);
}

ListRow::ListRow(const ListRow& other)
    : color(other.color), length(other.length), ends_(other.ends_) {
  // Texts in a block (which has no capacity of the row's) are copied; texts of the row's
  // own are shared.
  texts_ = other.texts_.capacity() > 0 ? other.texts_
                                       : QByteArray(other.texts_.constData(), other.texts_.size());
}

ListRow& ListRow::operator=(const ListRow& other) {
  if (this != &other) *this = ListRow(other);
  return *this;
}

ListRow ListRow::FromTexts(const QStringList& texts, QRgb color, double length) {
  std::array<QByteArray, kTexts> utf8;
  Utf8Texts views;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // The views point into `utf8`, which must live until the constructor has copied the bytes.
    utf8[i] = texts.value(qsizetype(i)).toUtf8();
    views[i] = utf8[i];
  }
  return ListRow(views, color, length);
}

// A text runs from the end of the one before it to its own end: with ends 4 and 9, text 1 is bytes
// 4 to 9. An index out of range gives an empty view.
QByteArrayView ListRow::utf8(int which) const {
  if (which < 0 || which >= kTexts) return {};
  const qsizetype begin = which == 0 ? 0 : ends_[size_t(which - 1)];
  const qsizetype end = which == kTexts - 1 ? texts_.size() : ends_[size_t(which)];
  return QByteArrayView(texts_.constData() + begin, end - begin);
}

QStringList ListRow::cells() const {
  QStringList cells;
  for (int column = 0; column < kListColumns; ++column) cells << cell(column);
  return cells;
}

// Changes one text only: a new ramp or length cell leaves the ramp tag and `length` as they were.
void ListRow::setCell(int which, const QString& text) {
  const QByteArray made = text.toUtf8();
  Utf8Texts texts;
  for (int i = 0; i < kTexts; ++i) texts[size_t(i)] = i == which ? QByteArrayView(made) : utf8(i);
  // Made whole before it replaces this row, whose texts it reads.
  *this = ListRow(texts, color, length);
}

QString ListRow::tag(int column) const {
  if (column == 0) return rampTag();
  if (column == 1) return store::numberText(length);
  if (column == kListColumns - 1) return persistentID();
  return noText();
}

const QString& CoverageTag(std::uint16_t flags) {
  // Built at the first call; C++ makes other threads wait until the table is complete.
  static const TagTexts texts;
  return texts.of(flags);
}

void ReleaseLater(std::shared_ptr<void> owner) {
  if (!owner) return;
  // The texts' counts are atomic, so a text still shared with the main thread is safe.
  QThreadPool::globalInstance()->start([owner = std::move(owner)]() mutable { owner.reset(); });
}

// With order {2, 0, 1}, index 0 reads stored row 2, or its edited copy. The index is not checked,
// and the reference holds only until the next replace.
const ListRow& ListRows::row(int index) const {
  const std::uint32_t at = order_[size_t(index)];
  if (!edited_.empty())
    if (const auto edited = edited_.find(at); edited != edited_.end()) return edited->second;
  return (*rows_)[at];
}

std::vector<ListRow> ListRows::copies() const {
  std::vector<ListRow> rows;
  rows.reserve(order_.size());
  for (int i = 0; i < count(); ++i) rows.push_back(row(i));
  return rows;
}

const Coverage& ListRows::coverage(int index) const {
  static const Coverage none{};
  // The cast turns a negative index into a huge one, so it too falls through to `none`, as does
  // any row while coverage_ is empty.
  return size_t(index) < coverage_.size() ? coverage_[size_t(index)] : none;
}

const QString& ListRows::coverageTag(int index, int column) const {
  if (column < kFirstKeyColumn || column > kLastKeyColumn) return noText();
  return CoverageTag(coverage(index)[size_t(column - kFirstKeyColumn)]);
}

bool ListRows::bold(int index, int column) const {
  if (column < kFirstKeyColumn || column > kLastKeyColumn) return false;
  return coverage(index)[size_t(column - kFirstKeyColumn)] != 0;
}

QString ListRows::tag(int index, int column) const {
  if (column >= kFirstKeyColumn && column <= kLastKeyColumn) return coverageTag(index, column);
  return row(index).tag(column);
}

void ListRows::setCoverage(std::vector<Coverage> coverage) {
  // Rows without an entry get zero flags, and surplus entries are dropped.
  coverage.resize(order_.size());
  ReleaseLater(
      std::make_shared<std::vector<Coverage>>(std::exchange(coverage_, std::move(coverage))));
}

void ListRows::setCoverage(int index, const Coverage& coverage) {
  // coverage_ may still be empty after a refill, so it is grown to the rows shown before the
  // write.
  coverage_.resize(order_.size());
  coverage_[size_t(index)] = coverage;
}

ListRow& ListRows::edit(int index) {
  const std::uint32_t at = order_[size_t(index)];
  // The shared row is copied only at the first edit; later calls return the same copy with its
  // changes. The fill number stays as it is.
  return edited_.try_emplace(at, (*rows_)[at]).first->second;
}

void ListRows::replace(OrderedRows rows, std::vector<Coverage> coverage) {
  struct Old {
    std::shared_ptr<const std::vector<ListRow>> rows;
    std::vector<std::uint32_t> order;
    std::vector<Coverage> coverage;
    std::unordered_map<std::uint32_t, ListRow> edited;
  };
  // edited_ must go with the old rows, since its keys are indexes into them.
  auto old = std::make_shared<Old>(Old{std::exchange(rows_, std::move(rows.rows)),
                                       std::exchange(order_, std::move(rows.order)),
                                       std::exchange(coverage_, {}), std::exchange(edited_, {})});
  // A null pointer becomes an empty vector, so that rows_ can always be dereferenced.
  if (!rows_) rows_ = std::make_shared<const std::vector<ListRow>>();
  if (!coverage.empty()) {
    coverage.resize(order_.size());
    coverage_ = std::move(coverage);
  }
  ++fill_;
  ReleaseLater(std::move(old));
}

void ListRows::replace(std::vector<ListRow> rows, std::vector<Coverage> coverage) {
  OrderedRows ordered;
  // The size is read before `rows` is moved away below; the order is then simply 0, 1, 2 and so
  // on.
  ordered.order.resize(rows.size());
  std::iota(ordered.order.begin(), ordered.order.end(), std::uint32_t(0));
  ordered.rows = std::make_shared<const std::vector<ListRow>>(std::move(rows));
  replace(std::move(ordered), std::move(coverage));
}

}  // namespace Voicework

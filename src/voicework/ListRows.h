#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// Qt's colour value (0xAARRGGBB) without Qt Gui, which the core does not link; the same
// declaration as Qt's own, so both may meet in one file.
typedef unsigned int QRgb;

namespace Voicework {

// The list columns: 0 ramp, 1 length, 2 artist-title, 3 artist, 4 album, 5 genre,
// 6 year, 7 the Finder label name, 8 the track's location as a file URL. Columns 2 to 6
// are the key columns of voice files.
constexpr int kListColumns = 9;
constexpr int kFirstKeyColumn = 2;
constexpr int kLastKeyColumn = 6;
constexpr int kKeyColumns = kLastKeyColumn - kFirstKeyColumn + 1;

// The coverage scan's hashes of a row's five key cells (VoiceKeyHashes).
using KeyHashes = std::array<std::uint64_t, kKeyColumns>;

// One track of the Intros & Outros list as the table gave it. The rows of a search are
// shared by the search and the list and never changed; the list changes a row only
// through ListRows::edit, on its own copy. Its texts lie one after another in one block of
// UTF-8, its own or one for all the rows of a read (RowBlock), and a cell's text is made
// when it is asked for: the list shows a screenful of 50,000 rows.
class ListRow {
 public:
  // The texts past the cells: the cell tags of columns 0 and 8, the ramp in seconds as
  // text and the persistent identifier. Column 1's tag is the length's text, made when
  // asked for; the key columns' tags are the list's coverage.
  static constexpr int kRampTag = kListColumns;
  static constexpr int kPersistentID = kListColumns + 1;
  static constexpr int kTexts = kListColumns + 2;
  using Utf8Texts = std::array<QByteArrayView, kTexts>;

  ListRow() = default;
  ListRow(const Utf8Texts& texts, QRgb color, double length);
  // A row whose texts are appended to `block`, which holds the texts of many rows: it shows
  // them once the block is whole and `attach` has given the row its place in it.
  ListRow(const Utf8Texts& texts, QRgb color, double length, QByteArray& block);
  // The row's texts are `block`'s from `begin` to `end`; the block outlives the row.
  void attach(const QByteArray& block, qsizetype begin, qsizetype end);
  // A copy has texts of its own: it may outlive the block of the row copied.
  ListRow(const ListRow& other);
  ListRow& operator=(const ListRow& other);
  ListRow(ListRow&&) noexcept = default;
  ListRow& operator=(ListRow&&) noexcept = default;
  // A row of the cells' texts, then the ramp tag and the persistent identifier; missing
  // texts are empty.
  static ListRow FromTexts(const QStringList& texts, QRgb color = 0xFFFFFFFF, double length = 0);

  // A cell's text (column 0 to 8), or the ramp tag or persistent identifier.
  QString cell(int which) const { return QString::fromUtf8(utf8(which)); }
  QByteArrayView utf8(int which) const;
  QString rampTag() const { return cell(kRampTag); }
  QString persistentID() const { return cell(kPersistentID); }
  // The nine cells as the list shows them.
  QStringList cells() const;
  void setCell(int which, const QString& text);

  // The tag of column 0, 1 or 8; none for the others.
  QString tag(int column) const;

  // The Finder label colour; white is no row colour.
  QRgb color = 0xFFFFFFFF;
  double length = 0;

 private:
  QByteArray texts_;
  // Where each text but the last ends in texts_; the last ends with it.
  std::array<std::uint32_t, kTexts - 1> ends_{};
};

// A row's voice files by key column (2 to 6): bit n tells the key's file n.
using Coverage = std::array<std::uint16_t, kKeyColumns>;

// The coverage tag of a key's flags: the count, ":" and the ten flags ("3:1101000000");
// none (a null text) for no flags. The texts are made once and shared.
const QString& CoverageTag(std::uint16_t flags);

// The hashes by which the coverage scan looks up the keys of the row's five key cells: 0 for
// a key that names no files (an empty album, genre or year).
KeyHashes VoiceKeyHashes(const ListRow& row);

// Frees what `owner` holds on a pool thread: many texts take tens of milliseconds to free,
// which the main thread need not wait for.
void ReleaseLater(std::shared_ptr<void> owner);

// Rows whose texts lie in one block for all of them: one allocation, handed straight back
// to the system when the rows are freed, whichever thread made them.
struct RowBlock {
  QByteArray texts;
  std::vector<ListRow> rows;
};

// Rows in one order: rows made once and shared, and the order they are shown in.
struct OrderedRows {
  std::shared_ptr<const std::vector<ListRow>> rows;
  // The index into `rows` of each row shown; every index once.
  std::vector<std::uint32_t> order;
};

// The contents of the list, kept by the core and shown by the page's model, on the main
// thread: shared rows in their order, the coverage of each row shown, and the rows the
// list changed itself. Every change of the rows themselves (a refill, an emptying) gives a
// new fill number, so work done on a snapshot of one filling can tell that the list has
// been filled anew since.
class ListRows {
 public:
  int count() const { return int(order_.size()); }
  const ListRow& row(int index) const;
  std::uint64_t fill() const { return fill_; }
  // The rows as shown, copies (the list continued by queued rows).
  std::vector<ListRow> copies() const;

  // A row's coverage, and a key cell's tag and boldness by it: cells with voice files
  // are bold.
  const Coverage& coverage(int index) const;
  const QString& coverageTag(int index, int column) const;
  bool bold(int index, int column) const;
  // The tag of any cell as the list shows it: the coverage tag of a key cell, else the
  // row's own.
  QString tag(int index, int column) const;
  // The coverage of every row shown, in their order (none: no files).
  void setCoverage(std::vector<Coverage> coverage);
  void setCoverage(int index, const Coverage& coverage);

  // The one way to change a row: the list's own copy of it, kept for this filling.
  ListRow& edit(int index);

  // Replaces every row (one new filling), with the coverage of the rows shown. The old
  // rows are freed on a pool thread: 50,000 rows take tens of milliseconds to free.
  void replace(OrderedRows rows, std::vector<Coverage> coverage = {});
  // The same for rows made for the list alone, shown in their order.
  void replace(std::vector<ListRow> rows, std::vector<Coverage> coverage = {});
  void clear() { replace(std::vector<ListRow>()); }

 private:
  std::shared_ptr<const std::vector<ListRow>> rows_ =
      std::make_shared<const std::vector<ListRow>>();
  std::vector<std::uint32_t> order_;
  std::vector<Coverage> coverage_;
  // The rows changed by edit, by their index into rows_.
  std::unordered_map<std::uint32_t, ListRow> edited_;
  std::uint64_t fill_ = 0;
};

// The list's rows for the whole run, on the main thread.
ListRows& Rows();

}  // namespace Voicework

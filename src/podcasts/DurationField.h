#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

// The selection rule's duration field: minutes and seconds as "mm:ss", typed through a
// key filter and tidied when the field loses the focus.
namespace PodcastModule {

// The seconds a field text stands for: the number before the first ":" as minutes and
// the number after it (to a second ":") as seconds; a text without ":" is seconds. A part
// that does not begin with a number counts 0; the sum is cut toward zero.
qint64 DurationFieldSeconds(const QString& text);
// Seconds as the field shows them: whole minutes, ":", two-digit seconds ("1:35").
QString DurationFieldText(qint64 seconds);
// The text tidied on focus loss: "0:00" for nothing, two-digit minutes and seconds
// around a ":", a bare count as seconds, at most "495:00".
QString NormalizedDurationField(const QString& text);

// What the key filter does with one key typed into the field.
struct DurationKey {
  bool consumed = false;
  // When not empty: typed in place of the selection (the key itself is consumed).
  QString insert;
};
// `key` is the key's character: Tab 9, Backspace 8, Escape 27, Delete 127, the arrows 28
// to 31, Return 13, else the character typed. The field holds `text` with the selection
// from `selectionStart`, `selectionLength` long (the caret when 0).
DurationKey DurationFieldKey(const QString& text, int selectionStart, int selectionLength,
                             QChar key);

}  // namespace PodcastModule

#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The one reading of numbers, booleans and fixed names that many readers share.
namespace store {

// The leading decimal number of a text: an optional sign, digits and an optional "."
// fraction, read from the first character on (no blanks skipped, no exponent); a text
// that does not begin with a number reads as 0.
double leadingNumber(QStringView text);
double leadingNumber(QByteArrayView text);

// Truncates toward zero into the range of int; NaN reads as 0. Absurd values in outside
// files can so never overflow an integer.
int truncatedToInt(double value);

// The leading number of a text truncated toward zero into an int.
inline int leadingInteger(QStringView text) { return truncatedToInt(leadingNumber(text)); }

// A number under one of the display patterns ("00000", "#.0", "00.0", "##.0",
// "###,###,###"): "0" a digit always shown, "#" one shown only when significant, "."
// the decimal point, "," grouping by the system's thousands separator. The value is
// rounded half away from zero to the places after the point, so 0 under "#.0" gives ".0"
// and 0 under "###,###,###" gives the empty text. Integer digits beyond the pattern are
// shown; a minus sign only when the rounded value is not zero.
QString formatNumber(double value, QStringView pattern);

// The text QString::number(value) gives (six significant digits, "%g" style), made
// without its slow exact rounding whenever the shortest text of the value has at most six
// digits, the common case of stored lengths and ramps.
QString numberText(double value);

// "True" or "False", as the stored files write booleans.
QString boolText(bool value);
// True for "true" in any letter case; every other text is false.
bool isTrueText(QStringView text);

// The name of the playlist that stands for a silence break.
inline const QString kBreakPlaylistName = QStringLiteral("\u2022Break (silence)");

// Byte search in [from, size) of `haystack`; -1 when there is no match.
qsizetype findBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0);
// The last match that starts before `before` (the whole text when -1); -1 for none.
qsizetype findBytesBackward(QByteArrayView haystack, QByteArrayView needle, qsizetype before = -1);

// Name order of the menus of names (scripts, preference sets, voices): letter case ignored,
// runs of digits compared as numbers ("Track 2" before "Track 10"); names equal so far
// fall back to their exact text.
bool naturalNameLess(const QString& a, const QString& b);

// The comparison of names and keys the stores and menus match without regard to letter case.
inline bool sameIgnoringCase(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace store

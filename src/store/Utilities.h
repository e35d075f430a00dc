#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <string>
#include <string_view>

// Small pure text, time and path helpers shared across the scheduler. They keep no
// state and may run on any thread.
namespace Module1 {

// Signed h:mm:ss: "+1:02:05", "-0:01:30".
QString SecsToTime(qint64 seconds);
// " (h:mm:ss)" with fractions dropped; empty for exactly 0.
QString SecsToTimeSimple(double seconds);
// h:mm:ss without parentheses, fractions dropped; a negative value is "-" and its size.
QString SecsToTimeWhole(double seconds);
// A byte count as "16 KB", "1.5 MB", … (powers of 1,000); "…" for -1, " " for 0,
// two blanks up to 16,384 bytes (a file too short to be a whole episode), empty above
// 999 TB.
QString FileSizeDisplay(qint64 bytes);
// Doubles "&" so that a label shows it instead of taking it as a mnemonic.
QString CleanforLabel(const QString& text);
// The text unchanged when every character is printable ASCII ("!" to "~"), else empty.
QString CleanURLPath(const QString& text);
// Decodes "&#38;", then "&#60;", then "&#62;" (so "&#38;#60;" ends as "<").
QString ConvertWebChars(const QString& text);
// The same on UTF-8 bytes, for the library load, which keeps values as bytes.
std::string ConvertWebCharsUtf8(std::string_view utf8);
// True when the pattern matches somewhere in the text; an invalid pattern is true too.
bool RegExMatch(const QString& text, const QString& pattern);
// True when the name's extension (the whole name when it has no ".") occurs within
// " mp3 mp4 m4v m4a wav aif aiff ", letter case ignored; web addresses are never audio.
bool isValidAudioType(const QString& nameOrAddress);

}  // namespace Module1

namespace Logging {

// The native path of a file URL; nullopt when the text is no usable file URL.
std::optional<QString> PathFromURL(const QString& url);

}  // namespace Logging

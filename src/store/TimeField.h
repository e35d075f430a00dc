#pragma once

#include <QChar>
#include <QString>
#include <optional>

// The time fields of the script line editor (interrupt, minimum, maximum, studio timer),
// without widgets: which keys a field lets in, the colon it adds once the minutes are
// complete, and the shape a field's text takes when it loses the focus.
namespace TimeField {

enum class Kind { Minimum, Maximum, Interrupt, StudioTimer };

// The editing keys as the key handler sees them (one character each).
inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kTab = 9;
inline constexpr char16_t kEscape = 27;
inline constexpr char16_t kLeftArrow = 28;
inline constexpr char16_t kRightArrow = 29;
inline constexpr char16_t kUpArrow = 30;
inline constexpr char16_t kDownArrow = 31;
inline constexpr char16_t kForwardDelete = 127;

// The field's text with its selection, before a key takes effect; the insertion point is
// the start of the selection.
struct Edit {
  QString text;
  int selectionStart = 0;
  int selectionLength = 0;
};

// What a key does: passed on to the field (no `replaced`), consumed and dropped, or
// consumed with the selection replaced (the new text and the insertion point after it).
struct KeyOutcome {
  bool consumed = false;
  std::optional<Edit> replaced;
};

// The key filter. `programLengthRow` is the row of the program-length menu (-1 when none
// is chosen): below 2, a program of at most 60 minutes, whose minutes take two digits.
KeyOutcome filterKey(const Edit& edit, QChar key, int programLengthRow);

// The text a field holds after it lost the focus. A minimum (and a maximum, which a build
// also reads as the top of the hour) that contains "TOTH" in any case becomes "TOTH";
// characters other than digits and ":" are dropped; an empty text stays empty; the minutes get at
// least two digits and at most 495; a single seconds digit is completed with "0" except in the
// studio-timer field.
QString normalise(Kind field, const QString& text);

}  // namespace TimeField

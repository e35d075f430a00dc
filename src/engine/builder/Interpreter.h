#pragma once

#include <QString>

#include "engine/builder/BuildRun.h"

// The pieces of the script-line interpreter that its commands and tests share.
namespace engine::builder {

// The fields of one script line that the interpreter reads; a missing field is empty.
struct ScriptLine {
  explicit ScriptLine(const QString& text);
  QString command;    // 1
  QString interrupt;  // 2
  QString minimum;    // 3
  QString maximum;    // 4
  QString letters;    // 5; the number of spots on a spot line
  QString playlist;   // 6
  QString fallback;   // 7
  QString steps;      // 8
  QString script;     // 9
  QString timer;      // 12
  QString profile;    // 13
};

// What the interpreter hands to a line's command.
struct LineValues {
  QString command;
  QString letters;
  QString marks;  // "", "ID", then "2" or "1" for the line-in arrows
  int mode = 0;   // a SelectionMode: kRotation, or kRandom for the "r" letter
  QString studioTimer;
  QString streamProfile;
};

// The line's summary for the log, with the playlist and AppleScript as resolved.
QString LineSummary(const ScriptLine& line, const QString& playlist, const QString& applescript);
// Whether a line with these attribute letters runs after a line that failed or not.
bool LineRuns(const QString& letters, bool previousLineFailed);
// The ID and line-in marks of the line's items.
QString IdMarks(const QString& letters);
// The file URL of the user script that the name means, or the name as written.
QString ResolveAppleScript(const QString& name);

// Hands the line to the command its word names; a word no command takes does nothing.
void DispatchCommand(BuildRun& run, const LineValues& line);
// The spot command.
void PlaceSpots(BuildRun& run, const LineValues& line);

}  // namespace engine::builder

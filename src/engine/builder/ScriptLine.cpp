/*
 * Turns the text of one script line into its named parts and answers the small questions asked
 * about them: how the line reads in a summary, whether it runs after the line before it, which
 * marks its letters give, and which script file a name stands for. Nothing here keeps state.
 */
#include <QFileInfo>

#include "engine/builder/Interpreter.h"
#include "engine/output/ItemLine.h"
#include "engine/timing/TrackTiming.h"
#include "store/Module1.h"

namespace engine::builder {

// Fields 10 and 11 are passed over. Each part is read from `text` alone, so the parts do not
// depend on one another.
ScriptLine::ScriptLine(const QString& text)
    : command(ItemLine::field(text, 1)),
      interrupt(ItemLine::field(text, 2)),
      minimum(ItemLine::field(text, 3)),
      maximum(ItemLine::field(text, 4)),
      letters(ItemLine::field(text, 5)),
      playlist(ItemLine::field(text, 6)),
      fallback(ItemLine::field(text, 7)),
      steps(ItemLine::field(text, 8)),
      script(ItemLine::field(text, 9)),
      timer(ItemLine::field(text, 12)),
      profile(ItemLine::field(text, 13)) {}

// Playlist and script come from the arguments, not from line.playlist and line.script. A line
// "Tracks" with minimum 10, letters "m" and profile "Late" gives "Tracks Min:10 m m=Late".
QString LineSummary(const ScriptLine& line, const QString& playlist, const QString& applescript) {
  QString text = line.command;
  if (!line.interrupt.isEmpty()) text += QStringLiteral(" Int:") + line.interrupt;
  if (!line.minimum.isEmpty()) text += QStringLiteral(" Min:") + line.minimum;
  if (!line.maximum.isEmpty()) text += QStringLiteral(" Max:") + line.maximum;
  if (!line.letters.isEmpty()) text += u' ' + line.letters;
  if (!playlist.isEmpty()) text += u' ' + playlist;
  if (!line.fallback.isEmpty()) text += u':' + line.fallback;
  if (!line.steps.isEmpty()) text += u' ' + line.steps;
  if (line.letters.contains(u'm', Qt::CaseInsensitive))
    text += QStringLiteral(" m=") + line.profile;
  if (!applescript.isEmpty()) text += QStringLiteral(" s=") + applescript;
  return text;
}

// Both letters together cancel out, so "fd" runs like a line with neither. Only lower case counts
// here.
bool LineRuns(const QString& letters, bool previousLineFailed) {
  const bool failover = letters.contains(u'f');
  const bool dependent = letters.contains(u'd');
  if (failover && !dependent) return previousLineFailed;
  if (dependent && !failover) return !previousLineFailed;
  return true;
}

QString IdMarks(const QString& letters) {
  QString marks = letters.contains(u'i') ? QStringLiteral("ID") : QString();
  // The downward arrow wins when both are present: "i" with it gives "ID2".
  if (letters.contains(u'\u21E3'))
    marks += u'2';
  else if (letters.contains(u'\u21E1'))
    marks += u'1';
  return marks;
}

QString ResolveAppleScript(const QString& name) {
  // Entry 0 is not compared. The first match wins, with or without the last extension, so "fade"
  // finds "Fade.scpt".
  for (qsizetype k = 1; k < Module1::Scripts.size(); ++k) {
    const QString& path = Module1::Scripts[k];
    if (path.isEmpty()) continue;
    const QFileInfo file(path);
    if (file.fileName().compare(name, Qt::CaseInsensitive) == 0 ||
        file.completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
      return engine::fileURL(path);
  }
  return name;
}

}  // namespace engine::builder

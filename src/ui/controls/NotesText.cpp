/*
 * Converts line ends between stored and shown notes, working on a copy each way.
 */
#include "ui/controls/NotesText.h"

namespace ui {

QString NotesToShow(const QString& stored) {
  QString text = stored;
  // Pairs go first, since otherwise a CR LF would become two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

QString NotesToRecord(const QString& shown) {
  QString text = shown;
  for (QChar& c : text)
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n') c = u'\r';
  return text;
}

}  // namespace ui

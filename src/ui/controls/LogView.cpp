/*
 * Writes a log change into a text view, either as the whole text or appended at the document's
 * end, and then scrolls down to it.
 */
#include "ui/controls/LogView.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "log/LogFollower.h"

void ScrollLogViewToEnd(QPlainTextEdit* view) {
  view->moveCursor(QTextCursor::End);
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

void ShowLogChange(QPlainTextEdit* view, const Logging::LogChange& change) {
  if (!view || change.kind == Logging::LogChange::None) return;
  if (change.kind == Logging::LogChange::Reload) {
    view->setPlainText(change.text);
  } else {
    // Inserting at the end leaves the text already shown in place, where setPlainText would set
    // the whole log again.
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(change.text);
  }
  ScrollLogViewToEnd(view);
}

#pragma once

class QPlainTextEdit;

namespace Logging {
struct LogChange;
}

// Puts the insertion point and the scroll of a log view at the end.
void ScrollLogViewToEnd(QPlainTextEdit* view);

// Brings a log view up to date with a follower's change, then puts the insertion point
// and the scroll at the end.
void ShowLogChange(QPlainTextEdit* view, const Logging::LogChange& change);

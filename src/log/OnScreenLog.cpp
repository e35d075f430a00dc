/*
 * Keeps the log as one CR-separated string, signalling the whole text when replaced or trimmed,
 * otherwise just the added line.
 */
#include "log/OnScreenLog.h"

namespace {
constexpr QChar kCr(u'\r');
}

void OnScreenLog::setText(const QString& text) {
  text_ = text;
  crCount_ = static_cast<int>(text_.count(kCr));
  emit textReplaced(text_);
}

void OnScreenLog::appendLine(const QString& line) {
  // Trimming comes first, so listeners receive the shortened text before the new line.
  if (pieceCount() > kTrimAbove) trim();
  const QString added = line + kCr;
  text_ += added;
  crCount_ += static_cast<int>(line.count(kCr)) + 1;
  emit lineAppended(added);
}

void OnScreenLog::trim() {
  // Drop the first (pieces - kKeepPieces) pieces: everything up to and including that CR.
  int toDrop = pieceCount() - kKeepPieces;
  qsizetype cut = 0;
  while (toDrop > 0) {
    cut = text_.indexOf(kCr, cut) + 1;
    --toDrop;
  }
  text_.remove(0, cut);
  // Pieces are separated by CRs, so the count is one less without rescanning.
  crCount_ = kKeepPieces - 1;
  emit textReplaced(text_);
}

#pragma once

#include <QObject>
#include <QString>

// The text of the Log page's scheduler log, kept without any window: lines separated by
// CR, each added line ended by CR, newest last. The window mirrors it through the signals.
class OnScreenLog : public QObject {
  Q_OBJECT

 public:
  // More than kTrimAbove pieces (split at CR) are cut back to the last kKeepPieces.
  static constexpr int kTrimAbove = 1550;
  static constexpr int kKeepPieces = 1450;

  const QString& text() const { return text_; }
  // Number of pieces of the text split at CR (one more than the CRs it holds).
  int pieceCount() const { return crCount_ + 1; }

  // Replaces the whole text, unchanged.
  void setText(const QString& text);
  // Trims the text when it has more than kTrimAbove pieces, then appends line and CR.
  void appendLine(const QString& line);

 signals:
  // The whole text changed (set, or cut back before an append).
  void textReplaced(const QString& text);
  // line + CR was added at the end; the view puts it at the end and scrolls there.
  void lineAppended(const QString& lineWithCr);

 private:
  void trim();

  QString text_;
  int crCount_ = 0;
};

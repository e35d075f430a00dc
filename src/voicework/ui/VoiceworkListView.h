#pragma once

#include <QObject>
#include <QPointer>

#include "ui/controls/Listbox.h"

class IntrosOutrosPage;

// The Intros & Outros list's cells, painted by the page's handlers: the text bold in a key
// cell with voice files, the ramp and the length lined up on their decimal point 12 pixels
// in from the right, the key columns' texts 22 pixels in, past the badge; a selected row's
// text in the selection's text colour. Without its page a cell paints as a plain list's.
class VoiceworkListDelegate : public ui::HandledCellsDelegate {
 public:
  static constexpr int kKeyTextX = 22;
  static constexpr int kDecimalFromRight = 12;

  VoiceworkListDelegate(ui::Listbox* list, IntrosOutrosPage* page);

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  bool hasPage() const override;
  void paintBackground(QPainter& g, int row, int column) const override;
  void paintText(QPainter& g, int row, int column, int x) const override;
  int textX(int column) const override;
  QRect textArea(const QStyleOptionViewItem& cell, int column) const override;

 private:
  QPointer<IntrosOutrosPage> page_;
};

// The list's events that the page handles: the empty area below the last row, painted as
// rows beyond the count; pointer moves over the rows and the pointer leaving the list; the
// space bar (the page's key handler answers whether it used the key).
class VoiceworkListEvents : public QObject {
 public:
  VoiceworkListEvents(ui::Listbox* list, IntrosOutrosPage* page);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ui::Listbox* list_;
  QPointer<IntrosOutrosPage> page_;
};

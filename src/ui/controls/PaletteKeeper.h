#pragma once

#include <QObject>
#include <QPalette>
#include <functional>

class QWidget;

namespace ui {

// Keeps colours of a widget's palette as `adjust` sets them: applied now and again whenever
// the widget's palette changes (a new desktop palette reaches it through its parents).
// `adjust` gets the palette as it is and changes the roles it keeps. The keeper belongs to
// the widget.
class PaletteKeeper : public QObject {
 public:
  using Adjust = std::function<void(QPalette&)>;
  PaletteKeeper(QWidget* widget, Adjust adjust);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply(QWidget* widget) const;
  Adjust adjust_;
};

// A label in a disabled group box keeps its normal text colour.
void keepTextColourWhenDisabled(QWidget* w);
// A text area hides its selection while it has no focus (the inactive colours draw the
// unfocused selection), its text there in the normal colour.
void hideSelectionWithoutFocus(QWidget* w);
// A control keeps the active window's look while the window is inactive.
void keepActiveLook(QWidget* w);
// What a disabled field black on white shows its text in.
enum class DisabledText { Dimmed, Black };
// A field black on white whatever the desktop's colours; disabled text stays dimmed unless
// the field keeps it black.
void setBlackOnWhite(QWidget* w, DisabledText disabled = DisabledText::Dimmed);

}  // namespace ui

/*
 * Changes widget palettes, either once or through an event filter that sets the colours again
 * after each palette change. The keep and hide helpers each give a PaletteKeeper a small function
 * for their roles, while setBlackOnWhite writes fixed colours a single time. An adjust function
 * has to give the same result when run on its own output, because the palette it set is handed to
 * it again.
 */
#include "ui/controls/PaletteKeeper.h"

#include <QEvent>
#include <QWidget>
#include <utility>

namespace ui {

PaletteKeeper::PaletteKeeper(QWidget* widget, Adjust adjust)
    : QObject(widget), adjust_(std::move(adjust)) {
  // Applied before the filter is installed, so this first change does not come back through
  // eventFilter.
  apply(widget);
  widget->installEventFilter(this);
}

bool PaletteKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
    apply(static_cast<QWidget*>(watched));
  // False passes the event on, so the widget still reacts to the new palette itself.
  return false;
}

void PaletteKeeper::apply(QWidget* widget) const {
  QPalette palette = widget->palette();
  adjust_(palette);
  // Setting an unchanged palette would only send the change event again.
  if (palette == widget->palette()) return;
  // This sends a PaletteChange that enters eventFilter again; the second pass then finds the
  // palette unchanged and ends there.
  widget->setPalette(palette);
}

void keepTextColourWhenDisabled(QWidget* w) {
  new PaletteKeeper(w, [](QPalette& p) {
    p.setColor(QPalette::Disabled, QPalette::WindowText,
               p.color(QPalette::Active, QPalette::WindowText));
  });
}

void hideSelectionWithoutFocus(QWidget* w) {
  new PaletteKeeper(w, [](QPalette& p) {
    p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    // With the highlight transparent, selected text stands on the plain base, where the usual
    // highlighted text colour might not be readable.
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Inactive, QPalette::Text));
  });
}

void keepActiveLook(QWidget* w) {
  new PaletteKeeper(w, [](QPalette& p) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto r = static_cast<QPalette::ColorRole>(role);
      p.setColor(QPalette::Inactive, r, p.color(QPalette::Active, r));
    }
  });
}

void setBlackOnWhite(QWidget* w, DisabledText disabled) {
  QPalette palette = w->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Base, Qt::white);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::Text, Qt::black);
  if (disabled == DisabledText::Black)
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
  w->setPalette(palette);
}

}  // namespace ui

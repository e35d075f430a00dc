/*
 * Builds sliders limited to the range the preferences give for their kind, and recolours widgets
 * as black text on white.
 */
#include "trackprep/ui/PageBuilders.h"

#include <QPalette>
#include <QSlider>

#include "ui/controls/Builders.h"

namespace trackprep {

QSlider* makeSlider(QWidget* page, const QString& name, const QRect& design,
                    Preferences::TrackPrepSlider kind, int value) {
  const Preferences::SliderRange range = Preferences::TrackPrepSliderRange(kind);
  auto* slider = ui::makeSlider(page, name, design, range.lowest, range.highest, value);
  // Qt's default page step of 10 would skip values on a click beside the handle.
  slider->setPageStep(1);
  return slider;
}

void setWhiteBackground(QWidget* w) {
  // Changing a copy keeps the widget's other palette roles.
  QPalette palette = w->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  w->setPalette(palette);
}

}  // namespace trackprep

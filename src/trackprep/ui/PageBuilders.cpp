#include "trackprep/ui/PageBuilders.h"

#include <QLabel>
#include <QPalette>
#include <QSlider>

namespace trackprep {

QLabel* makeLabel(QWidget* page, const QString& name, const QRect& design, const QString& text,
                  Qt::Alignment alignment, ui::Anchors anchors) {
  auto* label = ui::place(new QLabel(page), name, design, anchors);
  label->setAlignment(alignment);
  label->setText(text);
  return label;
}

QSlider* makeSlider(QWidget* page, const QString& name, const QRect& design,
                    Preferences::TrackPrepSlider kind, int value) {
  auto* slider = ui::place(new QSlider(Qt::Horizontal, page), name, design);
  const Preferences::SliderRange range = Preferences::TrackPrepSliderRange(kind);
  slider->setRange(range.lowest, range.highest);
  slider->setSingleStep(1);
  slider->setPageStep(1);
  slider->setTickPosition(QSlider::NoTicks);
  slider->setTracking(true);
  slider->setValue(value);
  return slider;
}

void setWhiteBackground(QWidget* w) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  w->setPalette(palette);
}

}  // namespace trackprep

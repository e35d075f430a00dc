#pragma once

#include <QRect>
#include <QString>

#include "settings/WindowSettings.h"
#include "ui/controls/AnchorLayout.h"

class QSlider;
class QWidget;

// Small builders the two track-prep pages share.
namespace trackprep {

// A horizontal slider over the range of its kind, moving in steps of 1, without ticks,
// reporting while dragged.
QSlider* makeSlider(QWidget* page, const QString& name, const QRect& design,
                    Preferences::TrackPrepSlider kind, int value);

// White background with black text, as the fields that fix their background colour show.
void setWhiteBackground(QWidget* w);

}  // namespace trackprep

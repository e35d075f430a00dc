#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

// Builders of the controls the pages share. Every one takes the container, the object name
// and the design rect (window coordinates) first, in that order, then what the control shows,
// then its anchors; the control is placed in the container's AnchorLayout.
namespace ui {

// A plain-text label; the alignment is the whole alignment (AlignTop for a caption that
// holds its own line breaks).
QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& design, const QString& text,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
                  Anchors anchors = kLeftTop);

BevelButton* makeBevelButton(QWidget* parent, const QString& name, const QRect& design,
                             const QString& caption, Anchors anchors = kLeftTop,
                             BevelButton::Kind kind = BevelButton::Push);

QPushButton* makePushButton(QWidget* parent, const QString& name, const QRect& design,
                            const QString& caption, Anchors anchors = kLeftTop);

// A pop-up menu with its rows; the first row is selected when there are any.
PopupMenu* makeMenu(QWidget* parent, const QString& name, const QRect& design,
                    const QStringList& rows = {}, Anchors anchors = kLeftTop);

QCheckBox* makeCheckBox(QWidget* parent, const QString& name, const QRect& design,
                        const QString& caption, Anchors anchors = kLeftTop);

TextField* makeField(QWidget* parent, const QString& name, const QRect& design,
                     Anchors anchors = kLeftTop);

// A group box with an AnchorLayout of its own, so its children are placed in window
// coordinates too.
QGroupBox* makeGroupBox(QWidget* parent, const QString& name, const QRect& design,
                        const QString& title, Anchors anchors = kLeftTop);

// A horizontal slider over lowest..highest, moving in steps of 1, without ticks, reporting
// while dragged. The page step is the caller's.
QSlider* makeSlider(QWidget* parent, const QString& name, const QRect& design, int lowest,
                    int highest, int value, Anchors anchors = kLeftTop);

// Settings a page gives some of its controls, applied in line with their builder.
// A control created disabled, as most of a page's controls are until there is something to
// edit.
template <class W>
W* startDisabled(W* w) {
  w->setEnabled(false);
  return w;
}
template <class W>
W* withFont(W* w, const QFont& font) {
  w->setFont(font);
  return w;
}
// Bevel buttons take no keyboard focus unless given a policy.
template <class W>
W* withFocus(W* w, Qt::FocusPolicy policy) {
  w->setFocusPolicy(policy);
  return w;
}

}  // namespace ui

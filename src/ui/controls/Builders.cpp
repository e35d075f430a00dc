/*
 * Creates ready-made controls in two steps: place() names the new control and puts it at its
 * design rect, then the builder fills in its content. Because text arrives after placing, a
 * caption wider than its box widens the control only in a later layout pass. The parent passed in
 * is both the Qt owner and the container whose AnchorLayout is used.
 */
#include "ui/controls/Builders.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace ui {

QLabel* makeLabel(QWidget* parent, const QString& name, const QRect& design, const QString& text,
                  Qt::Alignment alignment, Anchors anchors) {
  auto* label = place(new QLabel(parent), name, design, anchors);
  label->setAlignment(alignment);
  label->setText(text);
  return label;
}

BevelButton* makeBevelButton(QWidget* parent, const QString& name, const QRect& design,
                             const QString& caption, Anchors anchors, BevelButton::Kind kind) {
  auto* button = place(new BevelButton(parent, kind), name, design, anchors);
  button->setText(caption);
  return button;
}

QPushButton* makePushButton(QWidget* parent, const QString& name, const QRect& design,
                            const QString& caption, Anchors anchors) {
  auto* button = place(new QPushButton(parent), name, design, anchors);
  button->setText(caption);
  return button;
}

PopupMenu* makeMenu(QWidget* parent, const QString& name, const QRect& design,
                    const QStringList& rows, Anchors anchors) {
  auto* menu = place(new PopupMenu(parent), name, design, anchors);
  menu->addRows(rows);
  // Without rows the new menu keeps index -1, which means no selection.
  if (!rows.isEmpty()) menu->setListIndex(0);
  return menu;
}

QCheckBox* makeCheckBox(QWidget* parent, const QString& name, const QRect& design,
                        const QString& caption, Anchors anchors) {
  auto* box = place(new QCheckBox(parent), name, design, anchors);
  box->setText(caption);
  return box;
}

TextField* makeField(QWidget* parent, const QString& name, const QRect& design, Anchors anchors) {
  return place(new TextField(parent), name, design, anchors);
}

QGroupBox* makeGroupBox(QWidget* parent, const QString& name, const QRect& design,
                        const QString& title, Anchors anchors) {
  auto* group = place(new QGroupBox(parent), name, design, anchors);
  group->setTitle(title);
  // Must follow place(): the new layout takes its origin from the group's design rect. In a group
  // at (20, 40), a child designed at (30, 60) then sits at (10, 20).
  makeContainer(group);
  return group;
}

QSlider* makeSlider(QWidget* parent, const QString& name, const QRect& design, int lowest,
                    int highest, int value, Anchors anchors) {
  auto* slider = place(new QSlider(Qt::Horizontal, parent), name, design, anchors);
  // The range comes before the value, because a slider clamps to its current range. With Qt's
  // default of 0 to 99, a value of 150 set first would end up as 99.
  slider->setRange(lowest, highest);
  slider->setSingleStep(1);
  slider->setTickPosition(QSlider::NoTicks);
  slider->setTracking(true);
  slider->setValue(value);
  return slider;
}

}  // namespace ui

#pragma once

#include <QEvent>
#include <QObject>

// Counts the paint events a widget receives while installed as its event filter.
struct PaintCount : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

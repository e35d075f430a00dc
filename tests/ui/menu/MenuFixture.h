#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "support/QtPrinters.h"
#include "ui/menu/Menu.h"

// A main window with the menu bar installed, shown and frontmost (offscreen), holding a
// text field and a list that tests put the focus in. The registry starts empty.
class MenuWindow {
 public:
  MenuWindow() {
    Menu::resetRegistry();
    window = std::make_unique<QMainWindow>();
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    field = new QLineEdit;
    list = new QListWidget;
    list->addItems({"Morning Show", "Drive Time"});
    layout->addWidget(field);
    layout->addWidget(list);
    window->setCentralWidget(central);
    window->resize(720, 420);
    Menu::install(window.get());
  }
  ~MenuWindow() {
    window.reset();
    Menu::resetRegistry();
  }
  // Shows the window and makes it the frontmost; false when it never became active.
  bool showFrontmost() {
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) return false;
    // The offscreen platform does not activate a window again that it still counts as
    // focused after hiding it; a window manager would.
    if (QApplication::activeWindow() != window.get()) QApplication::setActiveWindow(window.get());
    return QApplication::activeWindow() == window.get();
  }
  static Menu& bar() { return Menu::instance(); }
  static bool enabled(const QString& item) {
    QAction* action = bar().item(item);
    return action && action->isEnabled();
  }

  std::unique_ptr<QMainWindow> window;
  QLineEdit* field = nullptr;
  QListWidget* list = nullptr;
};

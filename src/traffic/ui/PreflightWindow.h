#pragma once

#include <QString>
#include <QWidget>

namespace ui {
class TextArea;
}

// The window that shows one flight report at a time, the preflight report or the flight
// report, whichever was asked for last. One instance: made when a report (or the Window
// menu's item) first shows it, deleted when it closes. While it is open the Window menu's
// "WindowPreflight" item is visible and brings it to the front.
class PreflightWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 596;
  static constexpr int kHeight = 534;
  static constexpr int kMinimumWidth = 350;
  static constexpr int kMinimumHeight = 300;
  // The room left below the text area.
  static constexpr int kBottomMargin = 12;

  // The open window; nullptr when none is.
  static PreflightWindow* existing();
  // A report composed whole: the menu item takes the title, the window (made when none is
  // open) is shown and raised, takes the title, and shows the text (CR ends its lines)
  // from its first line.
  static PreflightWindow& ShowReport(const QString& title, const QString& text);
  // The Window menu's item: brings the window to the front, an empty "Preflight" one when
  // none is open.
  static void WindowPreflight_Action();

  ui::TextArea* TextArea1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  explicit PreflightWindow(QWidget* owner);
  static PreflightWindow& instance();
  void showFront();
};

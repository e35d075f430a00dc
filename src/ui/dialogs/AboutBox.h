#pragma once

#include <QWidget>

class QLabel;

namespace ui {
class Canvas;
}

// "About Quillstone Scheduler": the name, version, build and credits. A tool window over
// the main window, one at a time, deleted when it closes.
class AboutBox : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 265;

  // The open window raised where it stands, or a new one centred on `mainWindow`.
  static AboutBox* Show(QWidget* mainWindow);
  static AboutBox* Existing();
  // The five credit lines, joined by LF.
  static QString Credits();

  ui::Canvas* Canvas1 = nullptr;
  QLabel* AppNamelabel = nullptr;
  QLabel* StaticText2 = nullptr;
  QLabel* versionlabel = nullptr;
  QLabel* StaticText4 = nullptr;

  void Event_Open(const QWidget* mainWindow);

 private:
  explicit AboutBox(QWidget* mainWindow);
};

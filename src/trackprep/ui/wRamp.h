#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ui {
class TextField;
}

// The ramp dialog, a window-modal sheet: the one ramp a set-ramp run gives every selected
// track, and whether only tracks without a ramp get it. OK keeps both (the ramp in tenths
// of a second); Cancel leaves the ramp at -1 and the setting as it was.
class wRamp : public QDialog {
  Q_OBJECT

 public:
  explicit wRamp(QWidget* parent);

  // Shows the dialog over `parent` and waits until it closes; true when a ramp was
  // chosen (ProcessOverlaps::ramp is 0 or more).
  static bool ask(QWidget* parent);

  ui::TextField* fRamp = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* bOK = nullptr;
  QPushButton* bCancel = nullptr;
  QCheckBox* RampOnlyToNotYetSetBox = nullptr;

 private:
  void Open();
  void bOK_Action();
  void bCancel_Action();
};

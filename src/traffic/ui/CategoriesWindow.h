#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui {
class Listbox;
}

// The sheet in which the station labels spot categories 1 to 20: one row per category,
// its number and its label, the label edited in place. "OK" stores the labels and tells
// the page (labelsSet), which relabels its rows and menu; "Cancel" stores nothing. Either
// way the dialog's finished() follows. One open at a time; deleted when it closes.
class CategoriesWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 410;
  static constexpr int kHeight = 546;
  static constexpr int kMinimumSize = 64;
  static constexpr int kRows = 20;
  static constexpr int kRowHeight = 22;
  static const QString& Title();  // "Flight Category Labels"

  // A sheet on window (window-modal), filled from the current labels; open() shows it.
  explicit CategoriesWindow(QWidget* window);
  // The sheet made last while it is open; nullptr when none is.
  static CategoriesWindow* existing();

  QLabel* Label1 = nullptr;
  ui::Listbox* Listbox1 = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* OKButton = nullptr;

  void OKButton_Action();
  void CancelButton_Action();

 signals:
  // OK stored the labels, before the sheet closes.
  void labelsSet();

 private:
  void Event_Open();
  // Takes the text of a label whose editor is still open (Return reaches OK before the
  // editor gives its text back).
  void commitOpenEditor();
};

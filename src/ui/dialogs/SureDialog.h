#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The removal confirmation: a sheet (window-modal on the window that asks) with a question,
// "OK" (Return) and "Cancel" (Escape). The answer is left in Module1::sure.
class SureDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 474;
  static constexpr int kHeight = 126;
  static const QString& DefaultQuestion();

  // Shows the dialog modal to `window` with `question` (empty: the program list's
  // question) and returns once it has closed; the answer is also in Module1::sure.
  static bool Ask(QWidget* window, const QString& question = QString());

  explicit SureDialog(QWidget* window);

  QLabel* StaticText1 = nullptr;
  QPushButton* PushButton1 = nullptr;  // "OK"
  QPushButton* PushButton2 = nullptr;  // "Cancel"

 protected:
  void reject() override;

 private:
  void PushButton1_Action();
  void PushButton2_Action();
};

namespace Module1 {

// The last answer of the removal confirmation: true for "OK".
extern bool sure;

}  // namespace Module1

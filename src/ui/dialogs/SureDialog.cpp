/*
 * Asks a yes-or-no question in a modal dialog and leaves the answer in one global flag, which Ask
 * also returns. Ask clears the flag, runs the dialog and reads the flag after it has closed; the
 * OK handler is the one place that sets it to true. As the flag is shared, a new question
 * overwrites the answer before it.
 */
#include "ui/dialogs/SureDialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "store/Module1.h"
#include "store/StateReset.h"

namespace Module1 {

bool sure = false;

}  // namespace Module1

namespace {

void resetAnswer() { Module1::sure = false; }

// The constant exists for the call in its initialiser, which registers the reset during static
// initialisation.
[[maybe_unused]] const bool kRegistered =
    store::RegisterReset(store::ResetRank::Window, "removal confirmation", &resetAnswer);

}  // namespace

const QString& SureDialog::DefaultQuestion() {
  static const QString question =
      QStringLiteral("Are you sure you want to remove the selected program segment(s)?");
  return question;
}

SureDialog::SureDialog(QWidget* window) : QDialog(window) {
  setObjectName(QStringLiteral("SureDialog"));
  // The title bar names the application, as the message boxes do.
  setWindowTitle(Module1::KVDisplayName);
  setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  setFixedSize(kWidth, kHeight);
  StaticText1 = new QLabel(DefaultQuestion(), this);
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  StaticText1->setWordWrap(true);
  StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  StaticText1->setGeometry(20, 23, 434, 42);
  PushButton1 = new QPushButton(QStringLiteral("OK"), this);
  PushButton1->setObjectName(QStringLiteral("PushButton1"));
  PushButton1->setGeometry(374, 91, 80, 20);
  PushButton1->setDefault(true);
  PushButton1->setAutoDefault(true);
  PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
  PushButton2->setObjectName(QStringLiteral("PushButton2"));
  PushButton2->setGeometry(282, 91, 80, 20);
  // Without this, Cancel would take over Return whenever it had the focus.
  PushButton2->setAutoDefault(false);
  connect(PushButton1, &QPushButton::clicked, this, &SureDialog::PushButton1_Action);
  connect(PushButton2, &QPushButton::clicked, this, &SureDialog::PushButton2_Action);
}

bool SureDialog::Ask(QWidget* window, const QString& question) {
  Module1::sure = false;
  // exec runs a nested event loop in which the parent may be destroyed and the dialog with it; the
  // QPointer is then null and the delete does nothing.
  QPointer<SureDialog> dialog = new SureDialog(window);
  if (!question.isEmpty()) dialog->StaticText1->setText(question);
  dialog->exec();
  delete dialog.data();
  return Module1::sure;
}

void SureDialog::reject() {
  // Escape and closing the sheet answer as Cancel does.
  Module1::sure = false;
  QDialog::reject();
}

void SureDialog::PushButton1_Action() {
  Module1::sure = true;
  accept();
}

void SureDialog::PushButton2_Action() {
  Module1::sure = false;
  QDialog::reject();
}

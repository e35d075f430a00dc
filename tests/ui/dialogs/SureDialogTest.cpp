/*
 * Checks the yes-or-no dialog through its blocking Ask call, comparing the value it returns with
 * the flag Module1::sure that it leaves behind. Ask comes back only once the dialog is closed, so
 * each test first arms answerWith, whose timer fires inside the dialog's own event loop, and calls
 * Ask after that.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "store/Module1.h"
#include "ui/dialogs/SureDialog.h"

namespace {

// Answers the dialog once it is the modal widget.
void answerWith(std::function<void(SureDialog&)> answer) {
  // A zero interval fires on each pass of the event loop, so the timer polls until a SureDialog is
  // the active modal widget. It stops before the answer runs, because an answer that serves events
  // could otherwise be given twice. deleteLater is used since the timer's own slot is still
  // running here.
  auto* timer = new QTimer(qApp);
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
    auto* dialog = qobject_cast<SureDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    answer(*dialog);
  });
  timer->start();
}

TEST(SureDialog, isASheetOfItsSizeWithTheProgramQuestion) {
  QMainWindow window;
  window.show();
  // The title bar names the instance, not the executable.
  Module1::KVDisplayName = QStringLiteral("Quillstone Scheduler B");
  answerWith([&window](SureDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quillstone Scheduler B"));
    EXPECT_EQ(dialog.parentWidget(), &window);
    EXPECT_EQ(dialog.size(), QSize(SureDialog::kWidth, SureDialog::kHeight));
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog.StaticText1->text(), SureDialog::DefaultQuestion());
    EXPECT_TRUE(dialog.PushButton1->isDefault());
    dialog.PushButton1->click();
  });
  EXPECT_TRUE(SureDialog::Ask(&window));
  EXPECT_TRUE(Module1::sure);
  Module1::KVDisplayName.clear();
}

TEST(SureDialog, answersReturnEscapeAndCancel) {
  QMainWindow window;
  window.show();
  struct Case {
    const char* name;
    std::function<void(SureDialog&)> answer;
    bool sure;
  };
  const Case cases[] = {
      {"Return", [](SureDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, true},
      {"Escape", [](SureDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
      {"Cancel", [](SureDialog& d) { d.PushButton2->click(); }, false},
      {"closed", [](SureDialog& d) { d.close(); }, false},
  };
  for (const Case& c : cases) {
    // Starts from the opposite value, so a dialog that left the flag untouched would fail the
    // check after Ask.
    Module1::sure = !c.sure;
    answerWith(c.answer);
    EXPECT_EQ(SureDialog::Ask(&window), c.sure) << c.name;
    EXPECT_EQ(Module1::sure, c.sure) << c.name;
  }
}

TEST(SureDialog, showsTheCallersQuestion) {
  QMainWindow window;
  window.show();
  answerWith([](SureDialog& dialog) {
    EXPECT_EQ(dialog.StaticText1->text(), QStringLiteral("Remove the account?"));
    dialog.PushButton2->click();
  });
  EXPECT_FALSE(SureDialog::Ask(&window, QStringLiteral("Remove the account?")));
}

}  // namespace

/*
 * Opens three small windows and checks their texts, placement and how they end. The confirmation
 * runs modally inside Ask(), so its answer is armed beforehand; the other two are shown and driven
 * directly. A RecordingOpener takes the place of the system's opener wherever a web address could
 * be opened, and must exist before the window is used. The About window is a single shared one,
 * which the fixture deletes after each test.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "log/Logging.h"
#include "support/PageHarness.h"
#include "support/ProgramsWindow.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/RecordingOpener.h"
#include "ui/dialogs/SureDialog.h"
#include "ui/dialogs/UnsupportedOSWindow.h"

// The confirmation's questions, the unsupported-system window and the About window.
namespace {

class SmallWindowsTest : public ProgramsWindowTest {
 protected:
  void TearDown() override {
    delete AboutBox::Existing();
    ProgramsWindowTest::TearDown();
  }
  QString errors() const { return QString::fromUtf8(readFile(logsFolder() + "/Errors.log")); }
};

// The first call passes its own question and the second passes none, so a question kept from the
// first call would show up in the second.
TEST_F(SmallWindowsTest, aConfirmationAfterAnotherAsksTheProgramQuestionAgain) {
  ProgramList& window = frontWindow();
  Module1::KVDisplayName = "Quillstone Scheduler--North";
  QStringList asked;
  auto answer = [&asked](QWidget* modal) {
    auto* dialog = qobject_cast<SureDialog*>(modal);
    ASSERT_TRUE(dialog);
    asked << dialog->windowTitle() + "|" + dialog->StaticText1->text();
    dialog->PushButton1->click();
  };
  answerModal(answer);
  EXPECT_TRUE(SureDialog::Ask(&window, "Remove the task?"));
  // Armed once more, one answer for each confirmation.
  answerModal(answer);
  EXPECT_TRUE(SureDialog::Ask(&window));
  EXPECT_EQ(asked, QStringList({"Quillstone Scheduler--North|Remove the task?",
                                "Quillstone Scheduler--North|" + SureDialog::DefaultQuestion()}));
}

// Two ways to accept and two to reject, each on a new window. The expected number of opened
// addresses runs on through the cases: 1 after Visit, 2 after Return, and still 2 after Quit and
// Escape.
TEST_F(SmallWindowsTest, theUnsupportedSystemMessageAndBothButtonsEndIt) {
  RecordingOpener opener;
  const UnsupportedOSWindow::Texts texts{"Quillstone Scheduler--North", "2.1", "10.16",
                                         "quillstone.example"};
  struct Case {
    const char* name;
    std::function<void(UnsupportedOSWindow*)> press;
    int result;
    qsizetype opened;
  };
  const Case cases[] = {
      {"Visit", [](UnsupportedOSWindow* w) { w->OKButton->click(); }, QDialog::Accepted, 1},
      {"Return", [](UnsupportedOSWindow* w) { QTest::keyClick(w, Qt::Key_Return); },
       QDialog::Accepted, 2},
      {"Quit", [](UnsupportedOSWindow* w) { w->CancelButton->click(); }, QDialog::Rejected, 2},
      {"Escape", [](UnsupportedOSWindow* w) { QTest::keyClick(w, Qt::Key_Escape); },
       QDialog::Rejected, 2},
  };
  for (const Case& c : cases) {
    UnsupportedOSWindow window(texts);
    window.show();
    // The layout and texts are the same in each round, so they are checked once.
    if (&c == &cases[0]) {
      EXPECT_EQ(window.windowTitle(), "Unsupported OS");
      EXPECT_EQ(window.size(), QSize(433, 161));
      EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
      EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
      EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
      EXPECT_EQ(window.StaticText1->text(),
                "This version of Quillstone Scheduler--North (2.1) is not updated for macOS "
                "10.16.\n\n Check quillstone.example for an updated version.");
      EXPECT_EQ(window.OKButton->text(), "Visit quillstone.example");
      EXPECT_EQ(window.CancelButton->text(), "Quit");
      EXPECT_TRUE(window.OKButton->isDefault());
      EXPECT_TRUE(grabScreen(&window, "unsupported-os-window.png"));
    }
    c.press(&window);
    EXPECT_FALSE(window.isVisible()) << c.name;
    EXPECT_EQ(window.result(), c.result) << c.name;
    ASSERT_TRUE(opener.waitOpened(c.opened)) << c.name;
  }
  // waitOpened() is content with at least the number asked for, so it cannot notice one too many.
  // The pause gives a late opening time to be recorded before the exact comparison.
  QTest::qWait(300);
  EXPECT_EQ(opener.opened(), QStringList(2, "https://quillstone.example/Quillstone/Download"));
}

// The values hold a path, a scheme, a file address, a blank and nothing at all. For each the Visit
// button is hidden and Quit becomes the default, so Return rejects.
TEST_F(SmallWindowsTest, aMakerWebSiteThatIsNoHostNameIsNotOffered) {
  RecordingOpener opener;
  for (const QString host :
       {"evil.example/x", "javascript:alert(1)", "file:///bin/sh", "a b.example", ""}) {
    UnsupportedOSWindow window({"Quillstone Scheduler", "2.1", "10.16", host});
    window.show();
    EXPECT_FALSE(window.OKButton->isVisible()) << host.toStdString();
    EXPECT_TRUE(window.CancelButton->isDefault()) << host.toStdString();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(window.result(), QDialog::Rejected) << host.toStdString();
    // Called directly, past the hidden button, to show that the action itself refuses such a
    // value.
    window.OKButton_Action();
  }
  QTest::qWait(300);
  EXPECT_TRUE(opener.opened().isEmpty());
  EXPECT_TRUE(errors().contains("The setting MakerWebSite \"evil.example/x\" is no host name"));
  // Dots, digits and hyphens are accepted in a host name.
  EXPECT_TRUE(UnsupportedOSWindow::IsPlainHostName("www.quillstone-2.example"));
}

TEST_F(SmallWindowsTest, theAboutWindowIsCentredOnceAndRaisedWithoutMoving) {
  ProgramList& main = frontWindow();
  // Part of the main window lies left of the screen's origin, yet the box is still centred on it:
  // -300 + 550 - 150 = 100 across, and 40 + 350 - 132.5 = 257.5 down, cut to 257.
  main.setGeometry(-300, 40, 1100, 700);
  Module1::KVDisplayName = "Quillstone Scheduler--North";
  Logging::SetVersion("2.1", 7);
  AboutBox* box = AboutBox::Show(&main);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->windowTitle(), "About Quillstone Scheduler");
  EXPECT_TRUE(box->windowFlags() & Qt::Tool);
  EXPECT_EQ(box->size(), QSize(300, 265));
  const QRect m = main.geometry();
  const QPoint centred(int(m.left() + m.width() * 0.5 - 150),
                       int(m.top() + m.height() * 0.5 - 132.5));
  EXPECT_EQ(box->geometry().topLeft(), centred);
  EXPECT_EQ(box->AppNamelabel->text(), "Quillstone Scheduler--North");
  EXPECT_TRUE(box->AppNamelabel->font().bold());
  EXPECT_EQ(box->StaticText2->text(), "for Quillstone DJ");
  EXPECT_EQ(box->versionlabel->text(), "Version 2.1 (7)");
  EXPECT_EQ(box->versionlabel->font().pixelSize(), 11);
  EXPECT_EQ(box->StaticText4->font().pixelSize(), 11);
  const QStringList credits = box->StaticText4->text().split('\n');
  ASSERT_EQ(credits.size(), 5);
  EXPECT_EQ(credits[1], "");
  EXPECT_EQ(credits[2], "Additional Software:");
  EXPECT_TRUE(credits[3].startsWith("Sox: https://"));
  EXPECT_EQ(credits[4], "CalendarTimeChooser: Intelligent Visibility, Inc.");
  EXPECT_TRUE(grabScreen(box, "about-window.png"));
  // The icon is drawn at half its size, smoothly, in the middle of the top.
  const QImage picture = box->grab().toImage();
  int drawn = 0;
  // A square of 64 by 64, centred in the width of 300 since (300 - 64) / 2 = 118. The pixel at (5,
  // 5) serves as background, and more than a quarter of the square, 1024 pixels, must differ from
  // it.
  for (int y = 14; y < 78; ++y)
    for (int x = 118; x < 182; ++x) drawn += picture.pixel(x, y) != picture.pixel(5, 5);
  EXPECT_GT(drawn, 64 * 64 / 4);

  // Asked again: the same window where the user left it, its texts unchanged.
  box->move(centred + QPoint(40, 25));
  const QPoint moved = box->geometry().topLeft();
  // Changed while the box is open, so the old name below shows that the texts were not filled
  // again.
  Module1::KVDisplayName = "Other";
  EXPECT_EQ(AboutBox::Show(&main), box);
  EXPECT_EQ(box->geometry().topLeft(), moved);
  EXPECT_EQ(box->AppNamelabel->text(), "Quillstone Scheduler--North");
  // Close Window closes it; the next one starts afresh.
  QApplication::setActiveWindow(box);
  // Activation may arrive later through the event loop, and the menu command is meant for the
  // active window, so the test waits for it.
  ASSERT_TRUE(serveUntil([&] { return QApplication::activeWindow() == box; }, 10000));
  EXPECT_TRUE(Menu::instance().choose("FileCloseWindow"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(AboutBox::Existing());
  box = AboutBox::Show(&main);
  EXPECT_EQ(box->AppNamelabel->text(), "Other");
  // Back at the centre: the place the user moved the former box to is not remembered.
  EXPECT_EQ(box->geometry().topLeft(), centred);
}

}  // namespace

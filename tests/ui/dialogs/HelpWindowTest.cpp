/*
 * Shows a small help site, written to the test station's folder, in the help window and checks
 * where each kind of link leads. Anchors of the page scroll inside the window, while other help
 * pages, web and mail addresses go to the desktop and the window closes. Refused addresses leave
 * the window as it was and are written to the error log. Links are followed by real clicks at
 * their place in the text or by emitting the viewer's anchorClicked signal, and RecordingOpener
 * collects what would reach the desktop.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "support/PageHarness.h"
#include "support/ServeUntil.h"
#include "support/TestStation.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/dialogs/RecordingOpener.h"

// The help window on a help page of the test's own: what loads in it and what goes to the
// desktop.
namespace {

class HelpWindowTest : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    help_ = home() + "/Resources/Help";
    // The 2000 pixel margin puts the Tips anchor far below the first screenful, so reaching it
    // must move the scroll bar.
    ASSERT_TRUE(writeFile(help_ + "/index.htm", R"(<html><body>
<h1>Help</h1>
<p><a href="#Tips">To the tips</a> <a href="other.htm">Other page</a>
<a href="https://quillstone.example/forum">Forum</a></p>
<p style="margin-top: 2000px"><a name="Tips"></a>Tips &amp; Troubleshooting</p>
</body></html>)"));
    ASSERT_TRUE(writeFile(help_ + "/other.htm", "<p>Other</p>"));
    // This page really exists one level above the help folder, so refusing "../outside.htm" can't
    // be put down to a missing file.
    ASSERT_TRUE(writeFile(home() + "/Resources/outside.htm", "<p>Outside</p>"));
    page_ = QUrl::fromLocalFile(help_ + "/index.htm");
  }
  void TearDown() override {
    // Help windows are top-level widgets without an owner in the test, so those still open are
    // deleted here, before the station goes.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<HelpWindow*>(w)) delete w;
    TestStation::TearDown();
  }
  QUrl at(const QString& anchor) const {
    QUrl url = page_;
    url.setFragment(anchor);
    return url;
  }
  static bool gone(const QPointer<HelpWindow>& w) {
    return serveUntil(
        [&] {
          // Deferred deletes are posted events that Qt holds back until control returns to a
          // suitable event loop. Sending them by hand lets the window go while the test is still
          // inside its own function.
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return w.isNull();
        },
        5000);
  }
  QString errors() const { return QString::fromUtf8(readFile(logsFolder() + "/Errors.log")); }
  // Clicks the link whose text this is, with a button and modifiers.
  static void clickLink(HelpWindow* w, const QString& text, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers = {}) {
    // Finds the first match in the document and puts a cursor one character into it, so the point
    // lies within the link and not on its edge. cursorRect gives viewport coordinates, so the link
    // must be scrolled into view. A failed ASSERT here leaves this helper only, not the test that
    // called it.
    QTextCursor found = w->HTMLViewer1->document()->find(text);
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor inside(w->HTMLViewer1->document());
    inside.setPosition(found.selectionStart() + 1);
    const QPoint point = w->HTMLViewer1->cursorRect(inside).center();
    QTest::mouseClick(w->HTMLViewer1->viewport(), button, modifiers, point);
  }

  QString help_;
  QUrl page_;
};

TEST_F(HelpWindowTest, showsTheHelpPageAndItsAnchorsInOneWindow) {
  HelpWindow* w = HelpWindow::Open(page_);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Quillstone DJ Help");
  // The design size, within the screen's free area.
  const QSize frame = w->frameGeometry().size() - w->size();
  // Width and height are limited separately: with no frame, a free area of 1024 by 768 gives 1024
  // by 720.
  const QSize shown = QSize(1200, 720).boundedTo(w->screen()->availableGeometry().size() - frame);
  EXPECT_EQ(w->size(), shown);
  EXPECT_EQ(w->minimumSize(), QSize(64, 64));
  EXPECT_EQ(w->maximumSize(), QSize(32000, 32000));
  EXPECT_FALSE(w->HTMLViewer1->openLinks());
  EXPECT_EQ(w->HTMLViewer1->geometry(), QRect(QPoint(0, 0), shown));
  EXPECT_EQ(w->HTMLViewer1->source(), page_);
  EXPECT_TRUE(w->Timer1->isActive());
  EXPECT_EQ(w->Timer1->interval(), 1000);
  EXPECT_TRUE(grabScreen(w, "help-window.png"));
  w->resize(500, 300);
  EXPECT_EQ(w->HTMLViewer1->size(), QSize(500, 300));

  // The help menu's Tips: the same window, scrolled to the anchor.
  EXPECT_EQ(HelpWindow::Open(at("Tips")), w);
  EXPECT_EQ(w->HTMLViewer1->source(), at("Tips"));
  EXPECT_GT(w->HTMLViewer1->verticalScrollBar()->value(), 0);
  // A link to an anchor stays in the window.
  w->HTMLViewer1->verticalScrollBar()->setValue(0);
  // The source is already at Tips from the call above, so the scroll bar, just set back to 0, is
  // what shows that the click worked.
  clickLink(w, "To the tips", Qt::LeftButton);
  EXPECT_EQ(w->HTMLViewer1->source(), at("Tips"));
  EXPECT_GT(w->HTMLViewer1->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->shouldClose);
}

// A screen smaller than the window's design: the whole window, its bottom edge included, opens
// inside the screen's free area, its page filling it.
TEST_F(HelpWindowTest, opensInsideTheFreeAreaOfASmallScreen) {
  HelpWindow* w = HelpWindow::Open(page_);
  ASSERT_TRUE(w);
  const QRect room = w->screen()->availableGeometry();
  // Makes sure the test has something to prove: a screen of 1280 by 700 qualifies because its
  // height is below 720, while one that holds the full design fails here.
  ASSERT_FALSE(room.width() >= 1200 && room.height() >= 720)
      << "the test screen holds the whole design: " << ::testing::PrintToString(room);
  EXPECT_TRUE(room.contains(w->frameGeometry()))
      << ::testing::PrintToString(w->frameGeometry()) << " on " << ::testing::PrintToString(room);
  EXPECT_EQ(w->HTMLViewer1->geometry(), w->rect());
  EXPECT_EQ(w->HTMLViewer1->source(), page_);
}

TEST_F(HelpWindowTest, otherAddressesGoToTheDesktopAndTheWindowCloses) {
  RecordingOpener opener;
  struct Case {
    QUrl link;
    QString opened;
  };
  // A relative link is resolved against the help page, so "other.htm" arrives as a full file
  // address; web and mail addresses arrive unchanged.
  const Case cases[] = {
      {QUrl("other.htm"), QUrl::fromLocalFile(help_ + "/other.htm").toString()},
      {QUrl("https://quillstone.example/forum"), "https://quillstone.example/forum"},
      {QUrl("mailto:help@quillstone.example"), "mailto:help@quillstone.example"},
  };
  // The opener keeps its list across the cases, so the third case waits for three addresses and
  // looks at the last.
  qsizetype count = 0;
  for (const Case& c : cases) {
    // The window destroys itself after each case, so it is held by a QPointer and opened anew for
    // the next one.
    QPointer<HelpWindow> w = HelpWindow::Open(page_);
    ASSERT_TRUE(w);
    emit w->HTMLViewer1->anchorClicked(c.link);
    // Hidden at once, closed within a second.
    EXPECT_FALSE(w->isVisible()) << c.opened.toStdString();
    EXPECT_TRUE(w->shouldClose);
    EXPECT_TRUE(gone(w)) << c.opened.toStdString();
    ASSERT_TRUE(opener.waitOpened(++count)) << c.opened.toStdString();
    EXPECT_EQ(opener.opened().last(), c.opened);
  }
}

TEST_F(HelpWindowTest, programsScriptsAndFilesOutsideTheHelpAreRefused) {
  RecordingOpener opener;
  // Differs from the page's own address only in letter case, as in "/resources/help" for
  // "/Resources/Help", and is still refused.
  QString lowerCase = page_.toString();
  lowerCase = lowerCase.toLower();
  const QUrl refused[] = {QUrl("javascript:alert(1)"), QUrl("file:///bin/sh"),
                          QUrl("../outside.htm"), QUrl(lowerCase), QUrl("smb://host/share")};
  // One window serves the whole list, since a refusal must leave it visible and on its page.
  HelpWindow* w = HelpWindow::Open(page_);
  for (const QUrl& link : refused) {
    emit w->HTMLViewer1->anchorClicked(link);
    EXPECT_TRUE(w->isVisible()) << link.toString().toStdString();
    EXPECT_FALSE(w->shouldClose) << link.toString().toStdString();
    EXPECT_EQ(w->HTMLViewer1->source(), page_);
  }
  // An opening may reach the opener late, so some time passes before the empty list is taken as
  // proof.
  QTest::qWait(300);
  EXPECT_TRUE(opener.opened().isEmpty());
  EXPECT_TRUE(errors().contains("Help: not opened, not a web, mail or help address: javascript:"));
  EXPECT_TRUE(errors().contains(lowerCase));
}

TEST_F(HelpWindowTest, aNewWindowLinkOpensAFurtherHelpWindow) {
  RecordingOpener opener;
  QPointer<HelpWindow> first = HelpWindow::Open(page_);
  ASSERT_TRUE(first);
  // A middle click on the help page's anchor: a second window shows it.
  clickLink(first, "To the tips", Qt::MiddleButton);
  HelpWindow* second = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* help = qobject_cast<HelpWindow*>(w); help && help != first) second = help;
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(second->HTMLViewer1->source(), at("Tips"));
  EXPECT_EQ(first->HTMLViewer1->source(), page_);
  // Existing still names the first window, so a further one does not take its place.
  EXPECT_EQ(HelpWindow::Existing(), first);
  // A Ctrl-click on an outside address: a new window hands it on and goes; the first stays.
  QPointer<HelpWindow> third =
      first->HTMLViewer1_NewWindow(QUrl("https://quillstone.example/forum"));
  EXPECT_FALSE(third->isVisible());
  EXPECT_TRUE(gone(third));
  clickLink(first, "Forum", Qt::LeftButton, Qt::ControlModifier);
  // The second address is the Ctrl-click's; the first came from the direct call above.
  ASSERT_TRUE(opener.waitOpened(2));
  EXPECT_EQ(opener.opened(), QStringList(2, "https://quillstone.example/forum"));
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(first->shouldClose);
  EXPECT_EQ(first->HTMLViewer1->source(), page_);
}

}  // namespace

/*
 * Drives the update check from feed to notice against a local HTTPS server, along with the help
 * page and a start-up setting for Quillstone DJ. `Module1::UpdateFeedAddress` selects one of the
 * server's canned feeds, a check is started, and `checkEnded` waits for it and returns the notice,
 * or null if there is none. `Updates` is a single instance shared by the whole process, so each
 * test resets and creates it anew. The server and its folder are shared by the suite.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <optional>

#include "app/DJDefaults.h"
#include "app/Updates.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/Defaults.h"
#include "platform/Updater.h"
#include "settings/PreferenceValues.h"
#include "settings/Preferences.h"
#include "store/Module1.h"
#include "store/Stores.h"
#include "support/HttpsServer.h"
#include "support/ScopedEnv.h"
#include "support/ServeUntil.h"
#include "support/TestStation.h"

using app::Updates;

namespace {

// The version fills both the title and the short version string. The link is the page the notice
// may open; the download address is separate, and defaults to https so that a feed can differ in
// one or both.
QByteArray appcast(const QString& version, const QString& build, const QString& link,
                   const QString& download = "https://example.org/q.tgz") {
  return QString(
             "<?xml version=\"1.0\"?><rss version=\"2.0\" "
             "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>"
             "<item><title>%1</title><link>%3</link><enclosure url=\"%4\" "
             "sparkle:shortVersionString=\"%1\" sparkle:version=\"%2\"/></item></channel></rss>")
      .arg(version, build, link, download)
      .toUtf8();
}

// Null means the notice has no such button, a result one test expects.
QPushButton* openButton(QMessageBox* box) {
  for (QAbstractButton* button : box->buttons())
    if (button->text() == "Open Download Page") return qobject_cast<QPushButton*>(button);
  return nullptr;
}

}  // namespace

// Holds the server once for the suite and a fresh updater for each test.
class UpdatesTest : public TestStation {
 protected:
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir;
    server_ = new HttpsServer(folder_->path());
    QString error;
    // The error is kept instead of asserted here, so that each test's SetUp can fail with its
    // text.
    if (!server_->start(&error)) startError_ = error;
    const QString feed = "/pads/QuillstoneScheduler.xml";
    // The updater adds "/pads/" and the file name to the feed address itself, so "newer" here is
    // reached by setting the address to "/newer". The beta feed differs in its file name as well.
    server_->put("newer" + feed, appcast("99.0", "1", "https://example.org/99"));
    server_->put("plainpage" + feed,
                 appcast("99.0", "1", "http://example.org/99", "http://example.org/q.tgz"));
    server_->put("equal" + feed,
                 appcast(Updates::CurrentVersion(), Updates::CurrentBuild(), "https://e/"));
    server_->put("beta/pads/QuillstoneSchedulerbeta.xml",
                 appcast("99.1", "1", "https://example.org/beta"));
  }
  static void TearDownTestSuite() {
    // The server goes first, since it was given the folder's path.
    delete server_;
    delete folder_;
  }
  void SetUp() override {
    TestStation::SetUp();
    if (!startError_.isEmpty()) GTEST_FAIL() << startError_.toStdString();
    // What an earlier test left must go before `create`. The CA file belongs to the updater just
    // made and has to be set again after each `create`, or the test server's certificate would not
    // be accepted.
    Updates::instance().reset();
    Updates::instance().create();
    Updates::instance().updater()->http().setCaFile(server_->caFile());
  }
  void TearDown() override {
    // Done while the station's folders and settings are still in place.
    Updates::instance().reset();
    TestStation::TearDown();
  }

  static void useFeed(const QString& path) { Module1::UpdateFeedAddress = server_->address(path); }
  // Waits for the check under way to end; the notice it left, if any.
  static QMessageBox* checkEnded() {
    serveUntil([] { return !Updates::instance().updater()->checking(); }, 30000);
    // Lets events still queued when the check ends be handled before the notice is looked up.
    QCoreApplication::processEvents();
    return Updates::instance().notice();
  }
  QString errorLog() const { return QString::fromUtf8(readFile(logsFolder() + "/Errors.log")); }

  static inline QTemporaryDir* folder_ = nullptr;
  static inline HttpsServer* server_ = nullptr;
  static inline QString startError_;
};

// Each case starts from a new updater, so a notice from the case before cannot be mistaken for its
// own.
TEST_F(UpdatesTest, theStartUpCheckRunsWithAutomaticChecksOnceADay) {
  const QDateTime start = QDateTime::currentDateTime();
  // The date is kept as short date text, the same form the last check is compared in; "12/1/20"
  // stands for some earlier day.
  const QString today = platform::shortDateText(start.date());
  struct Case {
    const char* what;
    QString feed;
    bool automatic;
    QString lastCheck;
    bool checks;
  };
  const Case cases[] = {
      {"no feed address: no updater", "", true, "", false},
      {"automatic checks off", "/newer", false, "", false},
      {"already checked today", "/newer", true, today, false},
      {"last checked on an older day", "/newer", true, "12/1/20", true},
      {"never checked", "/newer", true, "", true},
  };
  for (const Case& c : cases) {
    Updates::instance().reset();
    Updates::instance().create();
    Updates::instance().updater()->http().setCaFile(server_->caFile());
    Module1::UpdateFeedAddress = c.feed.isEmpty() ? QString() : server_->address(c.feed);
    Updates::instance().SetAutomaticallyChecks(c.automatic);
    Module1::lastupdatecheck = c.lastCheck;

    Updates::instance().BackgroundCheckAtStartup(start);
    EXPECT_EQ(Updates::instance().available(), !c.feed.isEmpty()) << c.what;
    // The check runs on after the call returns, so whether it began has to be asked before
    // `checkEnded` waits for it.
    EXPECT_EQ(Updates::instance().updater()->checking(), c.checks) << c.what;
    QMessageBox* notice = checkEnded();
    if (!c.checks) {
      EXPECT_EQ(notice, nullptr) << c.what;
      // A start-up that does not check must leave the date alone, or the day's check would be
      // lost.
      EXPECT_EQ(Module1::lastupdatecheck, c.lastCheck) << c.what;
      continue;
    }
    ASSERT_NE(notice, nullptr) << c.what;
    EXPECT_EQ(notice->text(), "Quillstone Scheduler 99.0 is available (you have " +
                                  Updates::CurrentVersion() + ").");
    // A background check must not block the main window, so its notice is visible but not modal.
    EXPECT_FALSE(notice->isModal());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(Module1::lastupdatecheck, today) << c.what;
  }
}

TEST_F(UpdatesTest, aFailedOrFruitlessBackgroundCheckShowsNothingAndLogsAFailure) {
  Module1::lastupdatecheck = "12/1/20";
  useFeed("/equal");
  Updates::instance().BackgroundCheckAtStartup(QDateTime::currentDateTime());
  EXPECT_EQ(checkEnded(), nullptr);
  EXPECT_EQ(errorLog(), "");

  // The check above has set the date to today; without setting it back, this one would not run.
  Module1::lastupdatecheck = "12/1/20";
  useFeed("/missing");
  Updates::instance().BackgroundCheckAtStartup(QDateTime::currentDateTime());
  EXPECT_EQ(checkEnded(), nullptr);
  EXPECT_TRUE(errorLog().contains("Update check failed: The update feed " +
                                  server_->address("/missing") +
                                  "/pads/QuillstoneScheduler.xml answered with status 404."))
      << errorLog();
  // A failed check counts as the day's check too, so the next start on the same day does not try
  // again.
  EXPECT_EQ(Module1::lastupdatecheck, platform::shortDateText(QDate::currentDate()));
}

TEST_F(UpdatesTest, checkForUpdateSavesTheStoresFirstAndAlwaysShowsWhatItFound) {
  QStringList saved;
  for (const QString name :
       {"programs", "traffic", "podcasts", "tasks", "silence profiles", "preferences"}) {
    // Each fake store records its name when saved, with a suffix if the check was already under
    // way. The traffic store reports a failure, to show that the stores after it are still saved.
    store::RegisterStore(
        name, [] { return store::StoreResult{}; },
        [name, &saved] {
          saved << name + (Updates::instance().updater()->checking() ? " during the check" : "");
          return store::StoreResult{name != "traffic", "disk full"};
        });
  }
  useFeed("/equal");
  Updates::instance().CheckForUpdate();
  // No name has the suffix, so the saves come before the check. The preferences store is
  // registered but not among those saved here.
  EXPECT_EQ(saved, QStringList({"programs", "traffic", "podcasts", "tasks", "silence profiles"}));
  QMessageBox* notice = checkEnded();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(),
            "Quillstone Scheduler " + Updates::CurrentVersion() + " is the newest version.");

  // The first notice is still open at this point, and the failure's notice takes its place.
  useFeed("/missing");
  Updates::instance().CheckForUpdate();
  notice = checkEnded();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->text().startsWith("The check for an update failed.\n\nThe update feed "));
  EXPECT_TRUE(notice->text().endsWith("answered with status 404.")) << notice->text();
  EXPECT_EQ(notice->icon(), QMessageBox::Warning);
  EXPECT_EQ(Updates::instance().notice(), notice);  // one notice at a time

  // Without a feed address there is no updater: nothing is saved or shown.
  notice->close();
  // The closed notice has to be gone before the null check at the end, which would otherwise see
  // it.
  QCoreApplication::processEvents();
  saved.clear();
  Module1::UpdateFeedAddress.clear();
  Updates::instance().CheckForUpdate();
  EXPECT_EQ(saved, QStringList());
  EXPECT_EQ(Updates::instance().notice(), nullptr);
}

TEST_F(UpdatesTest, theNoticeOpensAnHttpsPageOnly) {
  // An xdg-open of our own records what it was asked to open.
  QTemporaryDir bin;
  const QString opened = bin.filePath("opened");
  // The script appends one line per call, so comparing the whole file below also shows that the
  // page was opened exactly once.
  ASSERT_TRUE(writeFile(bin.filePath("xdg-open"),
                        "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$QS_TEST_OPENED\"\n"));
  // Without the execute permission the search through PATH would pass over the script.
  QFile::setPermissions(bin.filePath("xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
  // Our folder comes first in PATH, ahead of a real xdg-open; the rest of PATH stays for the
  // programs the script itself needs.
  const ScopedEnv path("PATH", QFile::encodeName(bin.path()) + ":" + qgetenv("PATH"));
  const ScopedEnv record("QS_TEST_OPENED", QFile::encodeName(opened));

  useFeed("/newer");
  Updates::instance().CheckForUpdate();
  QMessageBox* notice = checkEnded();
  ASSERT_NE(notice, nullptr);
  const QString pictures = QCoreApplication::applicationDirPath() + "/pictures";
  QDir().mkpath(pictures);
  // Leaves a picture of the notice beside the test program; whether it could be saved is not
  // checked.
  notice->grab().save(pictures + "/update-notice.png");
  QPushButton* open = openButton(notice);
  ASSERT_NE(open, nullptr);
  open->click();
  // The script runs as a process of its own, so its record may appear some time after the click.
  EXPECT_TRUE(serveUntil([&] { return readFile(opened) == "https://example.org/99\n"; }))
      << readFile(opened);
  EXPECT_TRUE(serveUntil([] { return Updates::instance().notice() == nullptr; }));

  // Same version as before, but both addresses are plain http: the update is still announced,
  // without the button that would open the page.
  useFeed("/plainpage");
  Updates::instance().CheckForUpdate();
  notice = checkEnded();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->text().startsWith("Quillstone Scheduler 99.0 is available"));
  EXPECT_EQ(openButton(notice), nullptr);
  EXPECT_TRUE(errorLog().contains("The update feed gives no https page")) << errorLog();
}

TEST_F(UpdatesTest, thePreferencesSetTheFeedAndTheAutomaticChecks) {
  Updates& updates = Updates::instance();
  EXPECT_EQ(Preferences::updaterHooks(), &updates);
  // In seconds: 24 x 60 x 60 is one day.
  EXPECT_EQ(updates.updater()->updateCheckInterval(), 86400);

  // A first start (no preferences file) turns automatic checks on, kept in the domain.
  updates.SetAutomaticallyChecks(false);
  EXPECT_FALSE(updates.updater()->intervalTimerActive());
  Module1::ReadPreferences();
  EXPECT_TRUE(updates.AutomaticallyChecks());
  EXPECT_TRUE(updates.updater()->intervalTimerActive());
  EXPECT_EQ(platform::Defaults::readBool(platform::Updater::kDefaultsDomain,
                                         platform::Updater::kAutomaticChecksKey),
            true);

  // The address ends in a slash here, unlike the other tests' addresses; the feed URL below must
  // still have a single slash before "pads".
  ASSERT_TRUE(writeFile(Preferences::FilePath(), "SubscribeToBetas=true\nUpdateFeedAddress=" +
                                                     server_->address("/beta/").toUtf8() + "\n"));
  Module1::ReadPreferences();
  EXPECT_EQ(updates.FeedURL(), server_->address("/beta/pads/QuillstoneSchedulerbeta.xml"));
  updates.CheckForUpdate();
  QMessageBox* notice = checkEnded();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->text().startsWith("Quillstone Scheduler 99.1 is available"))
      << notice->text();

  Module1::SubscribeToBetas = false;
  ASSERT_TRUE(writeFile(Preferences::FilePath(), "SubscribeToBetas=false\n"));
  Module1::ReadPreferences();
  // Only the end is compared, since this file names no feed address.
  EXPECT_TRUE(updates.FeedURL().endsWith("/pads/QuillstoneScheduler.xml"));
}

TEST_F(UpdatesTest, theHelpOpensAtTheTopOrAtItsTips) {
  std::optional<QUrl> shown;
  // The viewer records the page instead of opening it. `shown` is emptied before each later call,
  // so that an old value cannot pass for a new one.
  Updates::instance().setHelpViewer([&shown](const QUrl& page) { shown = page; });
  const QString help = Updates::HelpFile();
  // `cleanPath` folds the "..": from /x/bin, the page is /x/Resources/Help/index.htm.
  EXPECT_EQ(help, QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                  "/../Resources/Help/index.htm"));
  ASSERT_TRUE(QFile::exists(help)) << help;
  EXPECT_TRUE(readFile(help).contains("name=\"Tips\""));

  Updates::instance().OpenHelp();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(*shown, QUrl::fromLocalFile(help));
  // The anchor is accepted with or without its leading #, and gives the same fragment.
  for (const QString anchor : {"#Tips", "Tips"}) {
    shown.reset();
    Updates::instance().OpenHelp(anchor);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->toLocalFile(), help);
    EXPECT_EQ(shown->fragment(), "Tips");
  }

  // Without the page the help commands do nothing, and say so in the log once.
  struct PutBack {
    QString moved, help;
    ~PutBack() { QFile::rename(moved, help); }
  };
  // Made before the rename, so there is no moment when the page is away without a guard.
  const PutBack putBack{help + ".away", help};
  ASSERT_TRUE(QFile::rename(help, putBack.moved));
  shown.reset();
  Updates::instance().OpenHelp();
  Updates::instance().OpenHelp("#Tips");
  EXPECT_FALSE(shown.has_value());
  EXPECT_EQ(errorLog().count("The help page is missing: " + help), 1) << errorLog();
}

TEST_F(UpdatesTest, startUpTellsQuillstoneDJNotToReopenItsWindows) {
  // An unrelated value in the same domain, to show that the write adds its key and keeps the
  // others.
  ASSERT_TRUE(platform::Defaults::write(app::kDJDefaultsDomain, "Volume", "7"));
  app::KeepDJFromRestoringWindows();
  EXPECT_EQ(platform::Defaults::readBool(app::kDJDefaultsDomain, "NSQuitAlwaysKeepsWindows"),
            false);
  EXPECT_EQ(platform::Defaults::read(app::kDJDefaultsDomain, "Volume"), "7");

  // An unwritable Preferences folder is logged and changes nothing else.
  QDir(home() + "/Preferences").removeRecursively();
  ASSERT_TRUE(writeFile(home() + "/Preferences", ""));
  app::KeepDJFromRestoringWindows();
  EXPECT_TRUE(errorLog().contains("Quillstone DJ's window setting was not written")) << errorLog();
}

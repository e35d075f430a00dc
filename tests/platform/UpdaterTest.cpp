/*
 * Tests the search for updates from the bottom up: comparing two releases, reading a feed, then
 * whole checks against a local HTTPS server. The server and its folder are shared by the tests of
 * the suite, while each test gets its own home folder, so settings saved by one do not reach the
 * next. The check helper builds an updater, points it at one of the server's addresses and serves
 * the event loop until the answer arrives by signal. The first part of an address selects the feed
 * or a behaviour such as stalling or redirecting. The last tests use the transfer class and the
 * saved settings directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "platform/Defaults.h"
#include "platform/Folders.h"
#include "platform/Updater.h"
#include "support/HttpsServer.h"
#include "support/QtPrinters.h"
#include "support/ServeUntil.h"

using platform::Appcast;
using platform::Http;
using platform::HttpResult;
using platform::UpdateCheck;
using platform::Updater;

namespace {

// An appcast of the given <item> bodies.
QByteArray appcast(const QStringList& items) {
  // The bodies are inserted as they are, without escaping, so each has to be well-formed XML
  // unless a test wants a broken feed.
  QString xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
      "<channel><title>Quillstone Scheduler</title>";
  for (const QString& item : items) xml += "<item>" + item + "</item>";
  return (xml + "</channel></rss>").toUtf8();
}

QString enclosure(const QString& shortVersion, const QString& build, const QString& url) {
  // The numbers refer to the order of the arguments, so %3 is the address although it comes first
  // in the text. Passing all three in one call replaces them in a single pass, so a percent sign
  // inside an address is not taken for another marker.
  return QString(
             "<enclosure url=\"%3\" sparkle:shortVersionString=\"%1\" sparkle:version=\"%2\" "
             "length=\"100\" type=\"application/octet-stream\"/>")
      .arg(shortVersion, build, url);
}

// The threads of this process.
// The sockets this process holds open: a transfer's connection closes only once libcurl
// has let go of it.
qsizetype socketCount() {
  const QDir fds("/proc/self/fd");
  qsizetype sockets = 0;
  // An open socket appears as a link to something like "socket:[4711]", which is no existing file,
  // so the listing has to include system entries. The target may come back with a folder in front
  // of it, so the text is searched for and not expected at the start.
  for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
    if (QFile::symLinkTarget(fds.filePath(fd)).contains("socket:")) ++sockets;
  return sockets;
}

}  // namespace

TEST(UpdateVersions, comparePartByPartAsNumbersThenTheBuild) {
  struct Case {
    QString a, buildA, b, buildB;
    int expected;
  };
  // Parts compare as numbers, so 1.10 is above 1.9, and a missing part counts as 0, so 1.2 equals
  // 1.2.0. The build decides only between equal versions that both have one: 6 beats 5, but no
  // build against 9 is a tie, and 1.3 build 1 beats 1.2 build 99.
  const Case cases[] = {
      {"1.10", "", "1.9", "", 1},   {"1.9", "", "1.10", "", -1}, {"1.2", "", "1.2.0", "", 0},
      {"1.2.1", "", "1.2", "", 1},  {"2", "", "10", "", -1},     {"1.2b3", "", "1.2", "", 0},
      {"1.2", "6", "1.2", "5", 1},  {"1.2", "5", "1.2", "5", 0}, {"1.2", "", "1.2", "9", 0},
      {"1.3", "1", "1.2", "99", 1}, {" 1.2 ", "", "1.2", "", 0}, {"1.02", "", "1.2", "", 0},
  };
  for (const Case& c : cases) {
    const int got = platform::CompareReleases(c.a, c.buildA, c.b, c.buildB);
    // Reduces the result to its sign, so that a return of 7 would count as 1 - 0 = 1 and only the
    // direction matters.
    EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << "(" << c.buildA << ") vs " << c.b;
  }
}

TEST(UpdateFeed, readsVersionsAndPagesOfEachItem) {
  struct Case {
    const char* what;
    QString item;
    QString version, build, page;
  };
  // The page is the item's link if that is https, else the enclosure's address if that is https,
  // else empty. Version names count under another namespace prefix too, as x:version shows. A
  // version without a short version string becomes the version itself and leaves the build empty,
  // as with 3.1.
  const Case cases[] = {
      {"attributes of the enclosure, link first",
       "<title>1.3</title><link>https://example.org/1.3</link>" +
           enclosure("1.3", "130", "https://example.org/1.3.tar.gz"),
       "1.3", "130", "https://example.org/1.3"},
      {"elements in a namespace",
       "<sparkle:version>77</sparkle:version><sparkle:shortVersionString>2.0</"
       "sparkle:shortVersionString><link>https://example.org/2</link>",
       "2.0", "77", "https://example.org/2"},
      {"version alone, enclosure as page",
       "<enclosure url=\"https://example.org/d.tgz\" xmlns:x=\"urn:x\" x:version=\"3.1\"/>", "3.1",
       "", "https://example.org/d.tgz"},
      {"plain http link falls back to the enclosure",
       "<link>http://example.org/p</link>" + enclosure("1.4", "", "https://example.org/e"), "1.4",
       "", "https://example.org/e"},
      {"no https page at all",
       "<link>http://example.org/p</link>" + enclosure("1.5", "", "ftp://example.org/e"), "1.5", "",
       ""},
      {"a page that is no address", "<link>javascript:alert(1)</link>" + enclosure("1.6", "", ""),
       "1.6", "", ""},
  };
  for (const Case& c : cases) {
    const Appcast feed = platform::ReadAppcast(appcast({c.item}));
    ASSERT_EQ(feed.error, "") << c.what;
    ASSERT_EQ(feed.items.size(), 1) << c.what;
    EXPECT_EQ(feed.items[0].version, c.version) << c.what;
    EXPECT_EQ(feed.items[0].build, c.build) << c.what;
    EXPECT_EQ(feed.items[0].page, c.page) << c.what;
  }
}

TEST(UpdateFeed, saysWhyAFeedCannotBeUsed) {
  struct Case {
    QByteArray body;
    QString error;
  };
  // The HTML page is not well-formed either, yet the reason names its kind, which tells a
  // maintainer more. In the last case a complete item comes before the damage.
  const Case cases[] = {
      {"", "it is empty"},
      {"<!DOCTYPE html><html><body><p>Not here</body></html>", "it is not an RSS feed"},
      {"{\"version\": \"1.0\"}", "it is not XML"},
      {appcast({"<title>no version</title>"}), "it names no version"},
      {appcast({enclosure("1.3", "", "https://e/")}).replace("</channel>", "<channel>"),
       "it is not well-formed XML"},
  };
  for (const Case& c : cases) {
    const Appcast feed = platform::ReadAppcast(c.body);
    // Only the beginning is compared, so a reason may go on with details. No items may be left
    // over, even those read before the error.
    EXPECT_TRUE(feed.error.startsWith(c.error)) << c.body << " -> " << feed.error;
    EXPECT_TRUE(feed.items.isEmpty()) << c.body;
  }
}

// The feed's transfer and the check against a real HTTPS server on 127.0.0.1.
class UpdateCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir;
    server_ = new HttpsServer(folder_->path());
    QString error;
    if (!server_->start(&error)) {
      // Kept for SetUp, which then fails each test with this reason instead of letting it run
      // without a server.
      startError_ = error;
      return;
    }
    // The newest release stands between two older ones in the feed below, so taking simply the
    // first or the last item would give the wrong answer.
    const QString newest = "<link>https://example.org/1.3</link>" +
                           enclosure("1.3", "130", "https://example.org/1.3.tar.gz");
    const QString feed = "pads/QuillstoneScheduler.xml";
    server_->put("newer/" + feed, appcast({enclosure("1.1", "110", "https://e/1.1"), newest,
                                           enclosure("1.2.1", "121", "https://e/1.2.1")}));
    server_->put("equal/" + feed, appcast({enclosure("1.2", "5", "https://e/1.2")}));
    server_->put("older/" + feed, appcast({enclosure("1.1.9", "119", "https://e/1.1.9")}));
    server_->put("html/" + feed, "<!DOCTYPE html>\n<html><head><title>Moved</title></head></html>");
    // 1100 * 1024 is 1126400 bytes of text, just above 1 MB, which is 1048576.
    server_->put("big/" + feed, appcast({QString(1100 * 1024, u'x')}));
  }
  static void TearDownTestSuite() {
    // The server was given the folder's path, so it goes first and the folder after it.
    delete server_;
    delete folder_;
  }
  void SetUp() override {
    if (!startError_.isEmpty()) GTEST_FAIL() << startError_.toStdString();
    ASSERT_TRUE(home_.isValid());
    qputenv("QUILLSTONE_HOME", home_.path().toUtf8());
    // Folders are looked up anew under the home just set; a path kept from an earlier test would
    // lead to that test's settings.
    platform::Folders::forgetKept();
  }
  void TearDown() override {
    qunsetenv("QUILLSTONE_HOME");
    platform::Folders::forgetKept();
  }

  // Runs one check of `address` + the release path as the running version 1.2 (build 5).
  static UpdateCheck check(const QString& address, const QString& caFile = server_->caFile(),
                           int totalTimeoutMs = 10000) {
    Updater updater("1.2", "5");
    // Makes the server's own certificate the trusted one. The default argument is evaluated at
    // each call, so it is read only after the suite has created the server.
    updater.http().setCaFile(caFile);
    updater.http().setTimeouts(5000, totalTimeoutMs);
    updater.setFeedURL(address + "/pads/QuillstoneScheduler.xml");
    std::optional<UpdateCheck> result;
    QObject::connect(&updater, &Updater::checked,
                     [&result](const UpdateCheck& answer) { result = answer; });
    updater.checkForUpdates();
    // Still under way right after the call, so the answer has to arrive later, through the event
    // loop.
    EXPECT_TRUE(updater.checking());
    // Waits longer than the 10 s that a transfer may take by default, so the "no answer" below
    // appears only when the signal stayed away.
    serveUntil([&result] { return result.has_value(); }, 30000);
    EXPECT_FALSE(updater.checking());
    return result.value_or(UpdateCheck{UpdateCheck::Outcome::Failed, {}, "no answer"});
  }

  static inline QTemporaryDir* folder_ = nullptr;
  static inline HttpsServer* server_ = nullptr;
  static inline QString startError_;
  QTemporaryDir home_;
};

TEST_F(UpdateCheckTest, findsTheNewestReleaseAndComparesIt) {
  const UpdateCheck newer = check(server_->address("/newer"));
  EXPECT_EQ(newer.outcome, UpdateCheck::Outcome::Newer) << newer.error;
  EXPECT_EQ(newer.newest.version, "1.3");
  EXPECT_EQ(newer.newest.page, "https://example.org/1.3");

  // The first feed offers exactly the running release, 1.2 build 5, and the second offers 1.1.9.
  // Neither is newer, and neither is an error.
  for (const QString path : {"/equal", "/older"}) {
    const UpdateCheck current = check(server_->address(path));
    EXPECT_EQ(current.outcome, UpdateCheck::Outcome::Current) << path << current.error;
    EXPECT_EQ(current.error, "") << path;
  }
}

TEST_F(UpdateCheckTest, aBadOrUnreachableFeedFailsWithAReason) {
  struct Case {
    const char* what;
    QString address;
    QString error;
  };
  // The redirect shows that the rule against plain http also holds for an address the server sends
  // back. The size limit is tested with and without an announced length, since without one it can
  // only be noticed while the body arrives. The last case reaches the same server by a name its
  // certificate lacks.
  const Case cases[] = {
      {"an HTML page", server_->address("/html"), "is not an RSS feed"},
      {"no such feed", server_->address("/missing"), "answered with status 404"},
      {"a redirect to plain http", server_->address("/redirect/newer"),
       "could not be read: Protocol \"http\" not supported"},
      {"a body over 1 MB", server_->address("/big"),
       "could not be read: the answer is larger "
       "than 1 MB"},
      {"over 1 MB without a length", server_->address("/nolength/big"),
       "the answer is larger than 1 MB"},
      {"a plain http address", QString("http://127.0.0.1:%1/newer").arg(server_->port()),
       "only https addresses are fetched"},
      {"a host name the certificate does not name",
       QString("https://localhost:%1/newer").arg(server_->port()), "host name 'localhost'"},
  };
  for (const Case& c : cases) {
    const UpdateCheck result = check(c.address);
    EXPECT_EQ(result.outcome, UpdateCheck::Outcome::Failed) << c.what;
    EXPECT_TRUE(result.error.contains(c.error)) << c.what << ": " << result.error;
    // The message has to name the address tried, so that a user can see which feed failed.
    EXPECT_TRUE(result.error.contains(c.address)) << c.what << ": " << result.error;
  }
}

TEST_F(UpdateCheckTest, aServerNotSignedByTheTrustedCertificateIsRefused) {
  const QString otherCertificate = home_.filePath("other.pem");
  // A valid certificate, but not the one the server presents. The feed itself is the one that
  // succeeds elsewhere, so trust is the only difference.
  ASSERT_TRUE(HttpsServer::makeCertificate(otherCertificate, home_.filePath("other-key.pem")));
  const UpdateCheck result = check(server_->address("/newer"), otherCertificate);
  EXPECT_EQ(result.outcome, UpdateCheck::Outcome::Failed);
  EXPECT_TRUE(result.error.contains("certificate", Qt::CaseInsensitive)) << result.error;
}

TEST_F(UpdateCheckTest, aStalledServerEndsAtTheTimeOut) {
  // The limit of 1 s is far below the 30 s that check waits, so the failure comes from the
  // transfer and not from the helper.
  const UpdateCheck result = check(server_->address("/stall/newer"), server_->caFile(), 1000);
  EXPECT_EQ(result.outcome, UpdateCheck::Outcome::Failed);
  EXPECT_TRUE(result.error.contains("timed out", Qt::CaseInsensitive)) << result.error;
}

TEST_F(UpdateCheckTest, aTransferUnderWayIsWaitedForWhenItsHttpGoesAndDeliversNothing) {
  const qsizetype before = socketCount();
  auto http = std::make_unique<Http>();
  http->setCaFile(server_->caFile());
  // With 60 s allowed, the transfer cannot end by its own time out while the test runs.
  http->setTimeouts(5000, 60000);
  bool delivered = false;
  QObject::connect(http.get(), &Http::finished, [&delivered] { delivered = true; });
  http->get(server_->address("/stall/newer/pads/QuillstoneScheduler.xml"));
  // A socket more than before means that the connection exists, so the object is destroyed in the
  // middle of a transfer and not before it has begun.
  ASSERT_TRUE(serveUntil([&] { return socketCount() > before; }, 30000));
  serveUntil([] { return false; }, 300);  // connected, waiting for the stalled answer

  QElapsedTimer destroying;
  destroying.start();
  http.reset();
  EXPECT_LT(destroying.elapsed(), 5000);
  // Its transfer is over with it, not left inside libcurl.
  EXPECT_TRUE(serveUntil([&] { return socketCount() <= before; }, 100))
      << socketCount() << " sockets, " << before << " before";
  // Events are served for another 1.5 s because a result already queued would be delivered only
  // now. The flag was declared after the object but outlives it, since reset destroys the object
  // early.
  EXPECT_FALSE(serveUntil([&] { return delivered; }, 1500));
}

TEST_F(UpdateCheckTest, nothingIsFetchedWhenALimitDoesNotTake) {
  // libcurl refuses a negative size limit as an older one refuses an option it lacks.
  Http http;
  http.setCaFile(server_->caFile());
  http.setMaxBodyBytes(-1);
  std::optional<HttpResult> result;
  QObject::connect(&http, &Http::finished,
                   [&result](const HttpResult& answer) { result = answer; });
  http.get(server_->address("/stall/newer/pads/QuillstoneScheduler.xml"));
  ASSERT_TRUE(serveUntil([&] { return result.has_value(); }, 10000));
  EXPECT_EQ(result->error, "the transfer could not be set up safely");
  // Status 0 and an empty body go with the error: no answer from the server is passed on.
  EXPECT_EQ(result->status, 0);
  EXPECT_TRUE(result->body.isEmpty());
}

TEST_F(UpdateCheckTest, automaticChecksAreKeptInTheUpdatersDomainAndRunTheTimer) {
  {
    // This updater lives in a block of its own, so the one created after it can know the choice
    // only from what was saved.
    Updater updater("1.2", "5");
    EXPECT_TRUE(updater.automaticallyChecks());  // on until turned off
    updater.setUpdateCheckInterval(86400);
    // The timer needs both an interval and automatic checks turned on; here the interval was the
    // missing half.
    EXPECT_TRUE(updater.intervalTimerActive());
    EXPECT_TRUE(updater.setAutomaticallyChecks(false));
    EXPECT_FALSE(updater.intervalTimerActive());
  }
  EXPECT_EQ(platform::Defaults::readBool(Updater::kDefaultsDomain, Updater::kAutomaticChecksKey),
            false);
  Updater again("1.2", "5");
  again.setUpdateCheckInterval(86400);
  EXPECT_FALSE(again.automaticallyChecks());
  // Setting an interval does not start the timer while checks are turned off. Turning them on
  // below starts it with the interval already given.
  EXPECT_FALSE(again.intervalTimerActive());
  again.setAutomaticallyChecks(true);
  EXPECT_TRUE(again.intervalTimerActive());
}

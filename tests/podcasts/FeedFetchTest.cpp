/*
 * Runs channel fetches against a local web server and checks what reaches the channel, the error
 * log and the alerts. A typical test puts a body on server_, makes a channel with addChannel,
 * calls GetFeed, waits with settle and then compares RAWfeed, FeedLastChecked and the messages.
 * Where a test expects nothing to happen, it takes fetchedState before the fetch and compares it
 * afterwards, or waits out a fixed time with serveUntil. The server, the alerts, the view and
 * several PodcastModule statics are shared by the passes of a loop, so loops reset what they are
 * about to count.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSemaphore>
#include <QThreadPool>

#include "podcasts/ParseSteps.h"
#include "podcasts/PodcastObjects.h"
#include "settings/PreferenceValues.h"
#include "store/Stores.h"
#include "support/PodcastFetchFixture.h"
#include "support/RestartedStation.h"
#include "support/StoredTree.h"

namespace {

// Builds the smallest feed used here, one channel with one item, so that only the title tells two
// feeds apart. The title goes in unescaped, so a caller must pass text that is already valid
// inside an XML element. Tests compare RAWfeed with this result byte for byte, the closing line
// break included.
QByteArray feed(const QByteArray& title) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>" +
         title + "</title><item><title>Episode 1</title></item></channel></rss>\n";
}

}  // namespace

// Adds four bodies to the server of the base fixture: two feeds told apart by title, a feed in
// another character set and a page that holds no feed.
class FeedFetch : public FetchFixture {
 protected:
  void SetUp() override {
    FetchFixture::SetUp();
    server_->put("feed.xml", feed("Fresh"));
    server_->put("old.xml", feed("Stale"));
    // \xE9 is "é" in ISO-8859-1 but is not valid UTF-8 before "<", so a fetch that decoded and
    // encoded the text again on its way to RAWfeed would show up as different bytes.
    server_->put("latin1.xml",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel>"
                 "<title>Caf\xE9</title></channel></rss>");
    server_->put("page.html", "<!DOCTYPE html><html><body><p>Subscribe!</p></body></html>");
  }

  // The channel's state that no failed or refused fetch may touch.
  static QString fetchedState(const PodcastChannelClass& channel) {
    // Joining the four values lets one comparison cover them, and a failure prints them side by
    // side. QString::fromUtf8 replaces invalid bytes, so this suits the ASCII feeds the callers
    // hold and not a comparison of Latin-1 bodies.
    return QString::fromUtf8(channel.RAWfeed) + "|" + channel.FeedLastChecked + "|" +
           QString::number(channel.NextCheckTotalSeconds) + "|" + channel.URL;
  }
};

// One plain fetch from start to end: the request as the server saw it, then the channel, the view
// and the silence of log and alerts. The headers are compared as a list of pairs, so an additional
// header or another order fails as much as a wrong value.
TEST_F(FeedFetch, aFeedIsAskedForWithTheSevenBrowserHeadersInOrderAndTaken) {
  // The system text and the version are set before GetFeed because both are expected inside the
  // User-Agent header below: "Debian GNU/Linux 12 (bookworm)" in the brackets and "2.1" after the
  // slash.
  Module1::CurrentOSVersion = "Debian GNU/Linux 12 (bookworm)";
  Logging::SetVersion("2.1", 0);
  const PodcastChannel channel = addChannel("One", "S1", server_->plainAddress("/feed.xml"));
  view.urlField = channel->URL;
  channel->GetFeed(false);
  ASSERT_TRUE(settle(channel));

  const QList<HttpsServer::Request> seen = server_->requests();
  ASSERT_EQ(seen.size(), 1);
  QList<std::pair<QString, QString>> headers = seen[0].headers;
  // Host carries the address of the test server and is not one of the seven headers, so it is
  // taken out before the comparison.
  headers.removeIf([](const auto& header) { return header.first == "Host"; });
  // The expected encodings come from the same function the platform offers, not from a fixed text,
  // so the test follows what this build returns for the three names.
  const QString encodings =
      QString::fromLatin1(platform::Http::decodableEncodings("gzip, deflate, br"));
  const QList<std::pair<QString, QString>> expected = {
      {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
      {"Accept-Encoding", encodings},
      {"Accept-Language", "en-US,en;q=0.5"},
      {"Connection", "keep-alive"},
      {"DNT", "1"},
      {"Upgrade-Insecure-Requests", "1"},
      {"User-Agent",
       "Mozilla/5.0 (Macintosh; macOS Debian GNU/Linux 12 (bookworm)) Quillstone Scheduler/2.1"},
  };
  EXPECT_EQ(headers, expected);

  EXPECT_EQ(channel->RAWfeed, feed("Fresh"));
  EXPECT_EQ(channel->FeedLastChecked, "2026-03-09 14:05:06");
  // 30 * 60 is 1800 seconds, so the next check is expected at 6800, half an hour past 5000.
  EXPECT_EQ(channel->NextCheckTotalSeconds, 5000 + 30 * 60);
  EXPECT_TRUE(view.getButtonEnabled);
  EXPECT_EQ(errorLog(), "");
  EXPECT_TRUE(alerts.messages.isEmpty());
}

// Shows that neither the way an answer came nor its status decides whether it is taken, only its
// body: compressed, redirected, moved from https to http or sent with a 404, the feed is stored as
// its own bytes. GetFeed(true) is used throughout, so the empty alerts also show that success is
// silent when the user asked.
TEST_F(FeedFetch, aFeedIsTakenByteForByteWhicheverWayItCame) {
  struct Case {
    const char* what;
    QString url;
    QByteArray body;
  };
  // The gzip case expects the unpacked feed. The three redirects stay within the limit of ten that
  // a later test exceeds. The Latin-1 case repeats the bytes put on the server in SetUp, so a
  // change to one must be made to the other.
  const Case cases[] = {
      {"gzip", server_->plainAddress("/gzip/feed.xml"), feed("Fresh")},
      {"three 301s", server_->address("/hop/301/3/feed.xml"), feed("Fresh")},
      {"https to http", server_->address("/other/feed.xml"), feed("Fresh")},
      {"404 holding a feed", server_->plainAddress("/status/404/feed.xml"), feed("Fresh")},
      {"another character set declared", server_->plainAddress("/latin1.xml"),
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><title>Caf\xE9</title>"
       "</channel></rss>"},
  };
  // The channels of a loop share the name "C", so a running serial keeps them apart; a channel's
  // folder is named from both, as in "C - 2".
  int serial = 0;
  for (const Case& c : cases) {
    const PodcastChannel channel = addChannel("C", QString::number(++serial), c.url);
    channel->GetFeed(true);
    ASSERT_TRUE(settle(channel)) << c.what;
    EXPECT_EQ(channel->RAWfeed, c.body) << c.what;
    EXPECT_EQ(channel->FeedLastChecked, "2026-03-09 14:05:06") << c.what;
  }
  EXPECT_EQ(errorLog(), "");
  EXPECT_TRUE(alerts.messages.isEmpty());
}

// Covers answers that arrive but hold no feed: a page, two error statuses and an empty body. Each
// is requested a second time through the page viewer before the fetch gives up, the failure is
// logged either way, and an alert appears only for a fetch the user asked for.
TEST_F(FeedFetch, anAnswerWithoutAFeedIsReadAgainAsAPageAndChangesNothing) {
  const QStringList paths = {"/page.html", "/status/404/", "/status/500/", "/empty"};
  int serial = 0;
  for (const bool userAsked : {false, true}) {
    for (const QString& path : paths) {
      const QString what = path + (userAsked ? " asked" : " automatic");
      // Requests, alerts and the window flag carry over from pass to pass. They are reset here so
      // that the checks below speak of this fetch alone; the flag starts as false, so finding it
      // true means that this fetch set it.
      server_->forgetRequests();
      alerts.messages.clear();
      PodcastModule::CanCloseGetterWindow = false;
      const PodcastChannel channel =
          addChannel("C", QString::number(++serial), server_->plainAddress(path));
      // A feed is planted first, so an unchanged state means that a held feed survived, which an
      // empty channel could not show.
      channel->RAWfeed = feed("Kept");
      const QString before = fetchedState(*channel);
      channel->GetFeed(userAsked);
      ASSERT_TRUE(settle(channel)) << what;
      EXPECT_EQ(fetchedState(*channel), before) << what;
      // Once plainly, once more as the page viewer reads it.
      EXPECT_EQ(server_->requestedPaths(), QStringList({path, path})) << what;
      const QString message = "No podcast feed found at: " + channel->URL;
      EXPECT_TRUE(errorLog().contains(message)) << what;
      // The alert carries the very text that is logged, and the automatic fetch leaves the list
      // empty.
      EXPECT_EQ(alerts.messages, userAsked ? QStringList{message} : QStringList{}) << what;
      EXPECT_TRUE(PodcastModule::CanCloseGetterWindow) << what;
    }
  }
}

// A page can show a feed as escaped text, and then the text of the page becomes the feed. This
// follows such a page from the plain answer, through the page viewer, to RAWfeed.
TEST_F(FeedFetch, aPageThatShowsAFeedGivesItsText) {
  // The style, the script and the comment must leave no trace; the script even holds an entity
  // that would otherwise come out as "<". Entities are decoded once: "&amp;amp;" becomes "&amp;",
  // which is still escaped as the XML of the feed needs. Decoding twice would leave a bare "&" in
  // the title.
  server_->put("shown.html",
               "<html><head><style>pre { color: red }</style><script>document.write('x &lt;')"
               "</script></head><body><!-- a note --><pre>&lt;rss&gt;&lt;channel&gt;&lt;title&gt;"
               "A &amp;amp; B&lt;/title&gt;&lt;/channel&gt;&lt;/rss&gt;</pre></body></html>");
  const PodcastChannel channel = addChannel("C", "S", server_->plainAddress("/shown.html"));
  channel->GetFeed(false);
  ASSERT_TRUE(settle(channel));
  EXPECT_EQ(channel->RAWfeed, "<rss><channel><title>A &amp; B</title></channel></rss>");
  EXPECT_EQ(channel->FeedLastChecked, "2026-03-09 14:05:06");
  EXPECT_TRUE(PodcastModule::CanCloseGetterWindow);
  EXPECT_EQ(errorLog(), "");
}

// The pool's threads held until the object goes, so jobs queued meanwhile wait.
class HeldPool {
 public:
  // Starts as many jobs as the pool has threads, and each blocks on the semaphore, which begins
  // with no permits. Work queued afterwards finds no free thread and stays in the queue until
  // release() is called.
  HeldPool() {
    QThreadPool* pool = QThreadPool::globalInstance();
    held_ = pool->maxThreadCount();
    for (int i = 0; i < held_; ++i) pool->start([this] { release_.acquire(); });
  }
  ~HeldPool() { release(); }
  // Hands out one permit for each blocked job and then sets held_ to 0, so that the destructor,
  // which calls this again, adds nothing after an explicit release.
  void release() {
    release_.release(held_);
    held_ = 0;
  }

 private:
  int held_ = 0;
  // The jobs reach this semaphore through the captured this, so they must be done with it before
  // the object goes.
  QSemaphore release_;
};

// The feed a page shows is made on the thread pool: until it is made nothing is taken and
// the fetch stays under way; a removal meanwhile drops it.
TEST_F(FeedFetch, aPageFeedIsMadeOffTheWindowsThreadAndARemovalDropsIt) {
  server_->put("made.html",
               "<pre>&lt;rss&gt;&lt;channel&gt;&lt;item&gt;&lt;guid&gt;m1&lt;/guid&gt;"
               "&lt;/item&gt;&lt;/channel&gt;&lt;/rss&gt;</pre>");
  // The first pass lets the feed be made and taken; the second removes the channel while the job
  // is still waiting. Both use the same address and differ only in the serial and in the removal.
  for (const bool removed : {false, true}) {
    const QString serial = removed ? "R" : "K";
    const PodcastChannel channel = addChannel("C", serial, server_->plainAddress("/made.html"));
    HeldPool pool;
    channel->GetFeed(false);
    // The page is read twice (plainly, then by the page viewer) and its answer is served.
    ASSERT_TRUE(
        serveUntil([&] { return server_->requestedPaths().count("/made.html") == 2; }, 30000));
    // The condition is never true, so this simply serves events for the full time. It gives the
    // second answer time to be read and its job to be queued; without it the empty feed below
    // could just mean that the answer had not arrived yet.
    serveUntil([] { return false; }, 1000);
    EXPECT_TRUE(channel->RAWfeed.isEmpty()) << serial.toStdString();
    EXPECT_TRUE(PodcastModule::FetchUnderWay(*channel)) << serial.toStdString();
    // The channel was added last, so pop_back takes out exactly this one. The requests are
    // cancelled first, and the local handle keeps the object readable for the checks after the
    // pool is freed.
    if (removed) {
      channel->CancelRequests();
      PodcastModule::PodcastChannels.pop_back();
    }
    pool.release();
    ASSERT_TRUE(settle(channel)) << serial.toStdString();
    // Waiting for the pool lets the blocked jobs leave the semaphore before pool goes out of
    // scope, and lets the feed job end. The short serving after it delivers whatever that job sent
    // back to this thread.
    QThreadPool::globalInstance()->waitForDone();
    serveUntil([] { return false; }, 200);
    if (removed) {
      EXPECT_TRUE(channel->RAWfeed.isEmpty());
      EXPECT_EQ(channel->FeedLastChecked, "Never");
    } else {
      EXPECT_EQ(channel->RAWfeed, "<rss><channel><item><guid>m1</guid></item></channel></rss>");
      // The guid shows that the feed was parsed into an episode and not merely stored as text.
      ASSERT_EQ(channel->Episodes.size(), 1u);
      EXPECT_EQ(channel->Episodes[0]->guid, "m1");
    }
    // The wait above counts requests for the same path up to exactly 2, so the second pass must
    // start from zero.
    server_->forgetRequests();
  }
  EXPECT_EQ(errorLog(), "");
}

// A page whose text is a cut feed changes nothing either.
TEST_F(FeedFetch, aPageThatShowsACutFeedChangesNothing) {
  // Once decoded, the text is "<rss><channel><item><title>One": it starts like a feed but closes
  // none of its four elements, so it is refused where the complete feed in shown.html was taken.
  server_->put("cut.html", "<pre>&lt;rss&gt;&lt;channel&gt;&lt;item&gt;&lt;title&gt;One</pre>");
  const PodcastChannel channel = addChannel("C", "S", server_->plainAddress("/cut.html"));
  channel->RAWfeed = feed("Kept");
  const QString before = fetchedState(*channel);
  channel->GetFeed(false);
  ASSERT_TRUE(settle(channel));
  EXPECT_EQ(fetchedState(*channel), before);
  EXPECT_TRUE(errorLog().contains("is not a whole feed")) << errorLog();
  EXPECT_TRUE(PodcastModule::CanCloseGetterWindow);
}

TEST(PageText, isWhatABrowserShowsWithNothingRun) {
  // Numeric references become UTF-8, so &#233; gives C3 A9, while &#0; and &#xD800; name no valid
  // character and give the replacement character EF BF BD. Unknown names such as &bogus; and a
  // lone "&" stay as written. A tag without its ">" remains as text, but a script that is not
  // closed swallows the rest. The "a&nbsp;b" result is split into two literals because a "b"
  // directly after \xA0 would be read as another hex digit.
  const struct {
    QByteArray html, text;
  } cases[] = {
      {"<p class=\"a\">Hi <b>there</b></p>", "Hi there"},
      {"a &lt; b &amp;&amp; c &gt; d &quot;q&quot; &apos;s&apos;", "a < b && c > d \"q\" 's'"},
      {"caf&#233; &#x1F600; &#0; &#xD800;",
       "caf\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD \xEF\xBF\xBD"},
      {"a&nbsp;b",
       "a\xC2\xA0"
       "b"},
      {"&copy; &bogus; & alone &#xZZ;", "&copy; &bogus; & alone &#xZZ;"},
      {"<script type=\"x\">if (a<b) alert(1)</script>shown<SCRIPT>x()</SCRIPT>", "shown"},
      {"<style>p{}</style><!-- <p>hidden</p> -->seen", "seen"},
      {"left <open without end", "left <open without end"},
      {"<br\n/>line", "line"},
      {"<script>never closed", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PodcastModule::PageText(c.html), c.text) << c.html;
}

// Covers requests that end without a usable answer. The channel stays as it was, the log gets the
// address with the reason, and an alert gets the reason alone when the user asked.
TEST_F(FeedFetch, aFailedRequestIsLoggedAndShownOnlyWhenTheUserAsked) {
  // A limit of one second makes the stalled transfer fail soon instead of holding up both passes.
  PodcastModule::SetStallSeconds(1);
  struct Case {
    const char* what;
    QString url;
    QString failure;
  };
  // Each failure is a fragment of the reason expected in the log, matched without regard to case.
  // Eleven redirects are one more than the ten that are followed, so this is the smallest count
  // that fails.
  const Case cases[] = {
      {"a refused connection",
       QString("http://127.0.0.1:%1/feed.xml").arg(HttpsServer::closedPort()), "Couldn't connect"},
      {"a stall", server_->plainAddress("/stall/feed.xml"), "too slow"},
      {"a certificate nobody trusts", server_->address("/feed.xml"), "certificate"},
      {"a redirect to file:", server_->plainAddress("/tofile/feed.xml"), "\"file\" not supported"},
      {"eleven redirects", server_->plainAddress("/hop/302/11/feed.xml"), "Maximum (10) redirects"},
  };
  int serial = 0;
  for (const bool userAsked : {false, true}) {
    for (const Case& c : cases) {
      const QString what = QString(c.what) + (userAsked ? " asked" : " automatic");
      // Only the certificate case runs without the server's CA file. The file is set again in each
      // pass, since the case after it would otherwise inherit the setting.
      platform::Http::setDefaultCaFile(QString(c.what).contains("certificate") ? ""
                                                                               : server_->caFile());
      alerts.messages.clear();
      const PodcastChannel channel = addChannel("C", QString::number(++serial), c.url);
      channel->RAWfeed = feed("Kept");
      const QString before = fetchedState(*channel);
      channel->GetFeed(userAsked);
      ASSERT_TRUE(settle(channel)) << what;
      EXPECT_EQ(fetchedState(*channel), before) << what;
      const QString prefix = "Error getting podcast feed URL: " + c.url + " : ";
      // The log grows through both rounds and the second round asks for the same addresses, so the
      // last entry is the one this pass wrote. The assertion after it keeps mid() from being given
      // the -1 of a text not found.
      const qsizetype at = errorLog().lastIndexOf(prefix);
      ASSERT_GE(at, 0) << what << errorLog();
      EXPECT_TRUE(errorLog().mid(at).contains(c.failure, Qt::CaseInsensitive)) << what;
      // An assertion and not an expectation, because messages[0] is read next and an empty list
      // has no such element.
      ASSERT_EQ(alerts.messages.size(), userAsked ? 1 : 0) << what;
      if (userAsked) {
        EXPECT_TRUE(errorLog().contains(prefix + alerts.messages[0])) << what;
      }
    }
  }
}

// Checks the conditions that stop a fetch before any request leaves. Most of them stop it silently
// even when the user asked; only an address that starts with "http" and then turns out to be none
// is reported.
TEST_F(FeedFetch, nothingIsSentForAnUnconfirmedChannelOrAnAddressThatIsNotTheWebs) {
  // Kept without a scheme so that each case can put its own in front and still point at a server
  // that would answer, which makes an empty request list meaningful.
  const QString hostAndPath = QString("127.0.0.1:%1/feed.xml").arg(server_->plainPort());
  struct Case {
    const char* what;
    QString url;
    bool confirmed;
    bool fetched;
    QString logged;
  };
  const Case cases[] = {
      {"not confirmed yet", "http://" + hostAndPath, false, false, ""},
      {"another scheme", "feed://" + hostAndPath, true, false, ""},
      {"no scheme", hostAndPath, true, false, ""},
      {"capitals", "HTTP://" + hostAndPath, true, true, ""},
      {"http, then no address", "httpx:" + hostAndPath, true, false,
       "Error getting podcast URL: httpx:" + hostAndPath},
  };
  int serial = 0;
  for (const bool userAsked : {false, true}) {
    for (const Case& c : cases) {
      const QString what = QString(c.what) + (userAsked ? " asked" : " automatic");
      server_->forgetRequests();
      alerts.messages.clear();
      // Several cases expect an empty log, which an entry left by an earlier pass would spoil, so
      // the file is removed before each fetch.
      QFile::remove(Logging::ErrorLogPath());
      const PodcastChannel channel = addChannel("C", QString::number(++serial), c.url);
      channel->FirstURLGet = c.confirmed;
      channel->GetFeed(userAsked);
      ASSERT_TRUE(settle(channel)) << what;
      EXPECT_EQ(server_->requests().size(), c.fetched ? 1 : 0) << what;
      EXPECT_EQ(channel->RAWfeed.isEmpty(), !c.fetched) << what;
      // An empty text is contained in any log, so this line tests something only for the case with
      // a message. The exact comparison below covers the others.
      EXPECT_EQ(errorLog().contains(c.logged), true) << what;
      if (c.logged.isEmpty()) {
        EXPECT_EQ(errorLog(), "") << what;
      }
      EXPECT_EQ(alerts.messages,
                userAsked && !c.logged.isEmpty() ? QStringList{c.logged} : QStringList{})
          << what;
    }
  }
}

// A directory page is not a feed but names one: the fetch reads the address from the page, stores
// it as the channel's URL and sends a second request there. The prefix is pointed at the test
// server so that its /dir/ pages count as directory pages.
TEST_F(FeedFetch, aDirectoryPageGivesTheFeedAddressToFetchAndIsNeverTakenAsTheFeed) {
  PodcastModule::DirectoryPagePrefix = server_->plainAddress("/dir/");
  // The query tells a request made through the directory page from any other request for feed.xml,
  // and the last check counts on it.
  const QString feedAddress = server_->plainAddress("/feed.xml?from=directory");
  // The address sits in JSON inside a script, so it must be found in the raw page; the text of the
  // page would leave the script out. The other two pages come close without being usable: one has
  // the word feedUrl without a quoted value, the other an "http:" address that names no host.
  server_->put("dir/show.html", "<html><script>window.data = {\"id\":7,\"feedUrl\":\"" +
                                    feedAddress.toUtf8() + "\",\"name\":\"x\"};</script></html>");
  server_->put("dir/none.html", "<html><body>No feed here. feedUrl: nothing</body></html>");
  server_->put("dir/relative.html", "<html>{\"feedUrl\":\"http:feed.xml\"}</html>");

  // Shown on the page: its address field shows the new address.
  const PodcastChannel shown = addChannel("Shown", "S1", server_->plainAddress("/dir/show.html"));
  const PodcastChannel other = addChannel("Other", "S2", server_->plainAddress("/dir/show.html"));
  // Makes the first channel the one shown on the page, so its new address must also appear in the
  // address field. The second channel is fetched without being selected and must leave that field
  // alone.
  PodcastModule::SelectedPodcast = shown;
  view.selectedChannelRow = 0;
  shown->GetFeed(true);
  // Two requests follow each other here, so the test waits for the feed itself, the last thing to
  // arrive.
  ASSERT_TRUE(serveUntil([&] { return !shown->RAWfeed.isEmpty(); }, 30000));
  EXPECT_EQ(shown->URL, feedAddress);
  EXPECT_EQ(shown->RAWfeed, feed("Fresh"));
  EXPECT_EQ(view.urlField, feedAddress);
  EXPECT_EQ(server_->requestedPaths(), QStringList({"/dir/show.html", "/feed.xml?from=directory"}));

  // The calls made for the first channel would include the field update, so they are dropped
  // before the second channel is fetched.
  view.calls.clear();
  other->GetFeed(false);
  ASSERT_TRUE(serveUntil([&] { return !other->RAWfeed.isEmpty(); }, 30000));
  EXPECT_EQ(other->URL, feedAddress);
  EXPECT_FALSE(view.calls.join(",").contains("SetUrlFieldText"));

  // No sound address on the page: the channel keeps its own and its feed.
  for (const QString path : {"/dir/none.html", "/dir/relative.html"}) {
    alerts.messages.clear();
    const PodcastChannel channel = addChannel("C", path, server_->plainAddress(path));
    channel->RAWfeed = feed("Kept");
    const QString before = fetchedState(*channel);
    channel->GetFeed(true);
    ASSERT_TRUE(settle(channel)) << path;
    EXPECT_EQ(fetchedState(*channel), before) << path;
    const QString message = "No feed address on directory page: " + channel->URL;
    EXPECT_TRUE(errorLog().contains(message)) << path;
    EXPECT_EQ(alerts.messages, QStringList{message}) << path;
  }
  // One request came from each of the two channels above; the pages without a sound address added
  // none.
  EXPECT_EQ(server_->requestedPaths().count("/feed.xml?from=directory"), 2);
}

// Checks that an answer is dropped once its request is no longer the current one, first because a
// newer request replaced it and then because the channel was removed.
TEST_F(FeedFetch, aNewRequestOrARemovedChannelDropsTheAnswerUnderWay) {
  // A second GetFeed replaces the first: the slow old answer never lands.
  const PodcastChannel channel = addChannel("C", "S1", server_->plainAddress("/slow/1500/old.xml"));
  channel->GetFeed(false);
  // The first request must have reached the server before it is replaced, or there would be no old
  // answer to drop.
  ASSERT_TRUE(
      serveUntil([&] { return server_->requestedPaths().contains("/slow/1500/old.xml"); }, 30000));
  channel->URL = server_->plainAddress("/feed.xml");
  channel->GetFeed(false);
  ASSERT_TRUE(settle(channel));
  // Waits longer than the 1500 in the slow address, so the old answer has time to arrive. If it
  // were taken, the title would be "Stale".
  serveUntil([] { return false; }, 2500);
  EXPECT_EQ(channel->RAWfeed, feed("Fresh"));

  // Removed while its feed or its page is under way: nothing comes to it, nothing is made.
  for (const QString path : {"/slow/1000/feed.xml", "/slow/1000/page.html"}) {
    const PodcastChannel removed = addChannel("Gone", "S2", server_->plainAddress(path));
    removed->GetFeed(true);
    // For the page the removal has to fall into the second reading, so the test waits until the
    // viewer is loading; for the feed it is enough that the server has seen the request. exists()
    // is asked first, so instance() is not called while there is no window.
    if (path.endsWith(".html")) {
      ASSERT_TRUE(serveUntil(
          [&] {
            return GetterWindow::exists() &&
                   GetterWindow::instance().PodcastHTMLViewer1().Loading();
          },
          30000))
          << path;
    } else {
      ASSERT_TRUE(serveUntil([&] { return server_->requestedPaths().contains(path); }, 30000))
          << path;
    }
    removed->CancelRequests();
    PodcastModule::PodcastChannels.pop_back();
    EXPECT_FALSE(PodcastModule::FetchUnderWay(*removed)) << path;
    // Serves well past the delay of 1000 in both paths, so an answer that still reached the
    // removed channel would show in its feed, its check time or a new folder.
    serveUntil([] { return false; }, 2500);
    EXPECT_TRUE(removed->RAWfeed.isEmpty()) << path;
    EXPECT_EQ(removed->FeedLastChecked, "Never") << path;
    EXPECT_FALSE(QDir(PodcastModule::PodcastsFolder() + "/Gone - S2").exists()) << path;
  }
  EXPECT_EQ(errorLog(), "");
  EXPECT_TRUE(alerts.messages.isEmpty());
}

// Both channels need the one page viewer, and the second asks for it while the first page is still
// being read. The second reading replaces the first, whose channel stays without a feed and
// without a check time.
TEST_F(FeedFetch, ofTwoPagesReadOneAfterTheOtherOnlyTheSecondIsTaken) {
  server_->put("first.html",
               "<pre>&lt;rss&gt;&lt;channel&gt;first&lt;/channel&gt;&lt;/rss&gt;</pre>");
  server_->put("second.html",
               "<pre>&lt;rss&gt;&lt;channel&gt;second&lt;/channel&gt;&lt;/rss&gt;</pre>");
  const PodcastChannel first = addChannel("A", "S1", server_->plainAddress("/first.html"));
  const PodcastChannel second = addChannel("B", "S2", server_->plainAddress("/second.html"));
  // Both answers came without a feed, the second before the viewer finished the first.
  first->Event_ContentReceived(first->URL, 200, "<html>no feed</html>");
  // The answers are handed over directly, with no event served between them, which fixes the order
  // that real requests could not promise.
  second->Event_ContentReceived(second->URL, 200, "<html>no feed</html>");
  ASSERT_TRUE(settle(second));
  // A little more serving gives a late text of the first page the chance to arrive, wrongly, at
  // either channel.
  serveUntil([] { return false; }, 300);
  EXPECT_EQ(second->RAWfeed, "<rss><channel>second</channel></rss>");
  EXPECT_TRUE(first->RAWfeed.isEmpty());
  EXPECT_EQ(first->FeedLastChecked, "Never");
}

// Six feeds with different titles are fetched at once, so an answer delivered to the wrong channel
// shows as a wrong number in the title, the bytes or the serial of the episode.
TEST_F(FeedFetch, feedsAnsweredTogetherEachReachTheirOwnChannel) {
  std::vector<PodcastChannel> channels;
  for (int n = 0; n < 6; ++n) {
    const QString name = QString("many%1.xml").arg(n);
    server_->put(name, feed("Show " + QByteArray::number(n)));
    channels.push_back(addChannel(QString("C%1").arg(n), QString("S%1").arg(n),
                                  server_->plainAddress("/" + name)));
  }
  // The fetches are all started before the first wait; waiting inside this loop would run them one
  // after another and test nothing shared.
  for (const PodcastChannel& channel : channels) channel->GetFeed(false);
  for (const PodcastChannel& channel : channels) ASSERT_TRUE(settle(channel));
  for (int n = 0; n < 6; ++n) {
    const PodcastChannelClass& channel = *channels[size_t(n)];
    EXPECT_EQ(channel.Title, QString("Show %1").arg(n));
    EXPECT_EQ(channel.RAWfeed, feed("Show " + QByteArray::number(n)));
    ASSERT_EQ(channel.Episodes.size(), 1u);
    EXPECT_EQ(channel.Episodes[0]->Serial, QString("S%1").arg(n));
    EXPECT_EQ(channel.FeedLastChecked, "2026-03-09 14:05:06");
  }
}

// A feed answer counts as received once its feed is made on a parse thread; until then
// its request is under way, and a newer request or the channel's removal drops it.
TEST_F(FeedFetch, anAnswerWhoseFeedIsBeingMadeIsDroppedByANewRequestOrTheRemoval) {
  const PodcastChannel channel = addChannel("C", "S1", server_->plainAddress("/feed.xml"));
  channel->GetFeed(false);
  // Everything up to takeAnswer runs without serving events, so no real answer can slip in. That
  // lets the test keep the first request's number, start a second request and then deliver a
  // finished feed under the old number.
  ChannelFetchState& state = PodcastModule::FetchState(*channel);
  platform::HttpResult stale;
  stale.id = state.feedRequest;
  stale.url = channel->URL;
  stale.status = 200;
  stale.body = feed("Stale");
  // Zero would mean that no request was under way, and the stale answer would then be dropped for
  // the wrong reason.
  ASSERT_NE(stale.id, 0u);
  channel->GetFeed(false);
  state.takeAnswer(stale, podcasts::parse::PrepareFeed(stale.body, channel->URL));
  EXPECT_TRUE(channel->RAWfeed.isEmpty());
  // Dropping the old answer must not end the new request as well; it is still waited for and
  // brings the title "Fresh".
  EXPECT_TRUE(PodcastModule::FetchUnderWay(*channel));
  ASSERT_TRUE(settle(channel));
  EXPECT_EQ(channel->Title, "Fresh");

  const PodcastChannel removed = addChannel("Gone", "S2", server_->plainAddress("/feed.xml"));
  removed->GetFeed(false);
  platform::HttpResult answer = stale;
  answer.id = PodcastModule::FetchState(*removed).feedRequest;
  answer.url = removed->URL;
  answer.body = feed("Fresh");
  // Index 1 is the channel just added, since the one from the first half holds index 0. The
  // request number was read before the removal, so the answer below carries the number that was
  // valid until then.
  ASSERT_TRUE(PodcastModule::RemoveChannel(1));
  PodcastModule::FetchState(*removed).takeAnswer(
      answer, podcasts::parse::PrepareFeed(answer.body, removed->URL));
  serveUntil([] { return false; }, 1000);
  EXPECT_TRUE(removed->RAWfeed.isEmpty());
  EXPECT_EQ(removed->FeedLastChecked, "Never");
  EXPECT_FALSE(QDir(PodcastModule::PodcastsFolder() + "/Gone - S2").exists());
}

// An answer that is no whole feed, or a channel without items for a channel that has
// episodes, changes nothing: not the feed, its digest, the episodes or the stored files.
// Each is logged with the reason, and shown when the user asked.
TEST_F(FeedFetch, anAnswerThatIsNoWholeFeedChangesNothingStored) {
  const QByteArray kept =
      "<?xml version=\"1.0\"?><rss><channel><title>Kept</title>"
      "<item><title>One</title><guid>g1</guid></item>"
      "<item><title>Two</title><guid>g2</guid></item></channel></rss>";
  // The first answer ends after the second item's title, leaving that item open. The last one is a
  // whole feed and is refused only because the channel already has episodes; a channel without any
  // takes such a feed, as a later test shows.
  const struct {
    const char* what;
    QByteArray answer;
    QString logged;
  } cases[] = {
      {"cut inside an item", kept.left(kept.indexOf("<guid>g2")), "it ends at line 1"},
      {"tags that do not close in order",
       "<rss><channel><item><title>One</item></title></channel></rss>", "not well-formed"},
      {"another document type", "<html><body><channel><item>x</item></channel></body></html>",
       "it is a <html> document, not an RSS feed"},
      {"a channel without items", "<rss><channel><title>Moved</title></channel></rss>",
       "has no episodes in the answer"},
  };
  int serial = 0;
  for (const bool userAsked : {false, true}) {
    for (const auto& c : cases) {
      const QString what = QString(c.what) + (userAsked ? " asked" : " automatic");
      alerts.messages.clear();
      const QString name = QString("bad%1.xml").arg(++serial);
      server_->put(name, c.answer);
      const PodcastChannel channel =
          addChannel("C", QString::number(serial), server_->plainAddress("/" + name));
      channel->RAWfeed = kept;
      // The parse creates the episodes and the digest, and the save writes the files, so there is
      // something in memory and on disk that a refused answer could damage.
      channel->ParseXMLtoChannel();
      channel->Save();
      const QString folder = PodcastModule::PodcastsFolder() + "/" + channel->FolderName;
      const QByteArray feedFile = readFile(folder + "/feed.xml");
      const QByteArray listFile = readFile(folder + "/Episodes/list.txt");
      // This copies the handles and not the episodes, so the later comparison also fails if equal
      // episodes were built anew.
      const std::vector<PodcastEpisode> episodes = channel->Episodes;
      const QString digest = channel->Digest;
      const QString before = fetchedState(*channel);

      channel->GetFeed(userAsked);
      ASSERT_TRUE(settle(channel)) << what;
      EXPECT_EQ(fetchedState(*channel), before) << what;
      EXPECT_EQ(channel->Digest, digest) << what;
      EXPECT_EQ(channel->Episodes, episodes) << what;
      // Any change the refused answer had marked as unsaved would be written by this call, so the
      // files are read only after it.
      channel->SaveUnsaved();
      EXPECT_EQ(readFile(folder + "/feed.xml"), feedFile) << what;
      EXPECT_EQ(readFile(folder + "/Episodes/list.txt"), listFile) << what;
      const QString message = "The podcast feed answer from " + channel->URL + " for C";
      const qsizetype at = errorLog().lastIndexOf(message);
      ASSERT_GE(at, 0) << what;
      EXPECT_TRUE(errorLog().mid(at).contains(c.logged)) << what << errorLog();
      EXPECT_EQ(alerts.messages.size(), userAsked ? 1 : 0) << what;
    }
  }
}

namespace {

// Used twice: as an answer in the test below and as the text that the restarted process must find
// in the stored file.
const QByteArray kNoItemsYet = "<rss version=\"2.0\"><channel><title>Soon</title></channel></rss>";

// The channel without items as a restart finds it: read from its files as a start-up
// reads them, no episode, and its files as the first process left them.
void expectChannelWithoutItemsRead(const QString& folder, const QStringList& stored) {
  // The store is registered before it is read, because ReadStores is given only its name. Serial
  // "2" is then looked up because the feed without items is the second body the first process
  // fetched.
  MoveToRestartedStation();
  PodcastModule::RegisterStore();
  ASSERT_TRUE(store::ReadStores({PodcastModule::kStoreName}));
  const auto& channels = PodcastModule::PodcastChannels;
  const auto found = std::find_if(channels.begin(), channels.end(),
                                  [](const PodcastChannel& c) { return c->Serial == "2"; });
  ASSERT_NE(found, channels.end());
  EXPECT_EQ((*found)->Title, "Soon");
  EXPECT_EQ((*found)->RAWfeed, kNoItemsYet);
  EXPECT_EQ((*found)->FeedLastChecked, "2026-03-09 14:05:06");
  EXPECT_TRUE((*found)->Episodes.empty());
  // A save of the store as read leaves every byte.
  ASSERT_TRUE(store::SaveStores({PodcastModule::kStoreName}));
  // Compares the whole folder with the list from the first process, so a file added by the save
  // would be noticed as well as a changed one.
  EXPECT_EQ(storedTree(folder), stored);
}

}  // namespace

// The check of a whole feed lets HTML's entities, a bare "&" and blanks before the
// declaration pass, as the scan reads them; a channel without items is taken by a channel
// that has none yet. Each is stored as it came once its save ends, and the channel without
// items is read back so after a restart.
TEST_F(FeedFetch, aWholeFeedWithHtmlEntitiesOrNoItemsYetIsTaken) {
  const QString restartedFolder = "/Music/Quillstone/Podcasts/C - 2";
  // The same test runs in two processes. The first one fetches, saves and then starts this test
  // again by name; the second enters this branch, checks what it reads and returns before any
  // fetch. The text between entries must be the same here and where the list is written.
  if (InFreshProcess()) {
    const QString home = qEnvironmentVariable("QS_RESTARTED_HOME");
    QFile list(home + "/stored.txt");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QStringList stored = QString::fromUtf8(list.readAll()).split("\n---\n");
    expectChannelWithoutItemsRead(home + restartedFolder, stored);
    return;
  }
  // XML itself defines neither &nbsp; nor &eacute;, and a bare "&" is not well-formed, so a strict
  // reader would refuse this feed. The later variant also puts blanks before the declaration,
  // which XML does not permit either.
  const QByteArray entities =
      "<rss><channel><title>A&nbsp;B & C &eacute;</title><item><title>One</title></item>"
      "</channel></rss>";
  const QByteArray blanksFirst = "\n \n<?xml version=\"1.0\"?>\n" + entities;
  // Saved as File > Save and quitting save them.
  PodcastModule::RegisterStore();
  int serial = 0;
  // The order matters: the feed without items comes second, gets serial 2 and so lands in "C - 2",
  // the folder named at the top.
  for (const QByteArray& body : {entities, kNoItemsYet, blanksFirst}) {
    const QString name = QString("good%1.xml").arg(++serial);
    server_->put(name, body);
    const PodcastChannel channel =
        addChannel("C", QString::number(serial), server_->plainAddress("/" + name));
    channel->GetFeed(false);
    ASSERT_TRUE(settle(channel));
    EXPECT_EQ(channel->RAWfeed, body);
    ASSERT_TRUE(store::SaveStores({PodcastModule::kStoreName}));
    const QString folder = PodcastModule::PodcastsFolder() + "/" + channel->FolderName;
    EXPECT_EQ(readFile(folder + "/feed.xml"), body) << name.toStdString();
  }
  EXPECT_EQ(errorLog(), "");

  // The channel without items: its feed and its settings, and no episode list.
  const QString folder = home() + restartedFolder;
  ASSERT_EQ(PodcastModule::PodcastsFolder() + "/C - 2", folder);
  const QStringList stored = storedTree(folder);
  // Two entries only, the feed and the settings: with no episodes, no list file is written. The
  // size is asserted because both are read by index below.
  ASSERT_EQ(stored.size(), 2) << stored.join("\n").toStdString();
  EXPECT_EQ(stored[0], "feed.xml: " + QString::fromUtf8(kNoItemsYet));
  const QString settings = stored[1];
  const QStringList lines = {"Serial=2", "Name=C", "URL=" + server_->plainAddress("/good2.xml"),
                             "FeedLastChecked=2026-03-09 14:05:06"};
  for (const QString& line : lines)
    EXPECT_TRUE(settings.contains(line + "\n")) << line.toStdString() << settings.toStdString();
  // Written before the restart, since the second process has no other way to learn what the first
  // one stored. The name in the next line must match this test, or the restarted process would run
  // something else.
  ASSERT_TRUE(writeFile(home() + "/stored.txt", stored.join("\n---\n").toUtf8()));
  ExpectPassesRestartedOn(home(), "FeedFetch.aWholeFeedWithHtmlEntitiesOrNoItemsYetIsTaken");
}

/*
 * Runs HTTP transfers through the event loop against a local server whose paths provoke redirects,
 * errors, stalls and slow bodies. One server serves the whole suite, so tests that look at its
 * request log clear it or count from a starting point. Most tests build a request with the
 * fixture's defaults, change the fields under test and let fetch serve events until the result
 * arrives. Those on cancelling and bursts connect to the finished signal themselves, because they
 * need several transfers under way at once.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "platform/Http.h"
#include "support/HttpsServer.h"
#include "support/QtPrinters.h"
#include "support/ServeUntil.h"

using platform::Http;
using platform::HttpRequest;
using platform::HttpResult;

namespace {

// The longest a fetch waits; after that it makes up a failed result, so a lost answer fails the
// test and does not hang it.
constexpr int kWaitMs = 30000;

// Gives the same bytes on each call, so expected bodies and lengths can be worked out again in the
// tables without keeping a copy.
QByteArray feedText() {
  QByteArray feed = "<?xml version=\"1.0\"?><rss><channel><title>Test</title>";
  for (int i = 0; i < 50; ++i)
    feed += "<item><title>Episode " + QByteArray::number(i) + "</title></item>";
  return feed + "</channel></rss>";
}

}  // namespace

// Requests against a real web server on 127.0.0.1 (https and plain http).
class HttpRequestTest : public ::testing::Test {
 protected:
  // A start failure is only kept as text here; SetUp then fails each test with that text before
  // its body uses the server.
  static void SetUpTestSuite() {
    server_ = new HttpsServer;
    QString error;
    if (!server_->start(&error)) {
      startError_ = error;
      return;
    }
    server_->put("feed.xml", feedText());
    server_->put("page.html", "<!DOCTYPE html><html><body><p>A web page</p></body></html>");
    server_->put("secret.txt", "local secret");
    // Two MiB of zeros shrink to very little under gzip, so the same file can break a 1 MiB limit
    // by its declared length or only once decoded.
    server_->put("zeros.bin", QByteArray(2 * 1024 * 1024, '\0'));
  }
  static void TearDownTestSuite() { delete server_; }
  void SetUp() override {
    if (!startError_.isEmpty()) GTEST_FAIL() << startError_.toStdString();
  }

  // A feed request as podcasts make it, with this test's certificate.
  static HttpRequest request(const QString& url) {
    HttpRequest request;
    request.url = url;
    request.caFile = server_->caFile();
    request.connectTimeoutMs = 10000;
    return request;
  }

  // Runs `request` on `http` to its end.
  static HttpResult fetch(const HttpRequest& request, Http& http) {
    // The id exists only after start returns, so the connection is made second. This relies on the
    // finished signal coming later from the event loop: one emitted inside start would be missed
    // and the fetch would run to its time limit.
    std::optional<HttpResult> result;
    const quint64 id = http.start(request);
    auto connection = QObject::connect(&http, &Http::finished, [&](const HttpResult& answer) {
      if (answer.id == id) result = answer;
    });
    serveUntil([&] { return result.has_value(); }, kWaitMs);
    // The lambda refers to locals of this call, while the Http object can live on and be used for
    // another fetch, as in the progress test.
    QObject::disconnect(connection);
    if (result) return *result;
    HttpResult none;
    none.url = request.url;
    none.error = "no answer in time";
    return none;
  }
  static HttpResult fetch(const HttpRequest& request) {
    Http http;
    return fetch(request, http);
  }

  static inline HttpsServer* server_ = nullptr;
  static inline QString startError_;
};

TEST_F(HttpRequestTest, answersComeBackAsTheServerSentThem) {
  struct Case {
    const char* what;
    QString url;
    int status;
    QByteArray body;
    QString effectiveUrl;
  };
  const QString secure = server_->address();
  const QString plain = server_->plainAddress();
  // The server's own 404 page is fetched first, since the 500 row expects the same page with the
  // number replaced.
  const QByteArray html404 = fetch(request(secure + "/status/404/")).body;
  const Case cases[] = {
      {"a file over https", secure + "/feed.xml", 200, feedText(), secure + "/feed.xml"},
      {"a file over http", plain + "/feed.xml", 200, feedText(), plain + "/feed.xml"},
      {"three 301s", secure + "/hop/301/3/feed.xml", 200, feedText(), secure + "/feed.xml"},
      {"ten 302s, the most followed", plain + "/hop/302/10/feed.xml", 200, feedText(),
       plain + "/feed.xml"},
      {"a redirect to the other port", secure + "/other/feed.xml", 200, feedText(),
       plain + "/feed.xml"},
      {"gzip, decoded", secure + "/gzip/feed.xml", 200, feedText(), secure + "/gzip/feed.xml"},
      {"an empty body", plain + "/empty", 200, "", plain + "/empty"},
      {"no length", secure + "/nolength/feed.xml", 200, feedText(), secure + "/nolength/feed.xml"},
      {"404 with a feed", plain + "/status/404/feed.xml", 404, feedText(),
       plain + "/status/404/feed.xml"},
      {"410 with HTML", plain + "/status/410/page.html", 410,
       "<!DOCTYPE html><html><body><p>A web page</p></body></html>",
       plain + "/status/410/page.html"},
      {"500 with HTML", secure + "/status/500/", 500, QByteArray(html404).replace("404", "500"),
       secure + "/status/500/"},
  };
  // An empty or failed answer here would make the 500 row compare against the wrong text, so the
  // page is checked before the table is used.
  ASSERT_TRUE(html404.startsWith("<!DOCTYPE html>")) << html404;
  for (const Case& c : cases) {
    HttpRequest r = request(c.url);
    r.headers = {{"Accept-Encoding", "gzip, deflate, br"}};
    const HttpResult result = fetch(r);
    EXPECT_EQ(result.error, "") << c.what;
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.body, c.body) << c.what;
    // The length counts decoded bytes: in the gzip row it equals the size of the feed, not that of
    // the compressed data on the wire.
    EXPECT_EQ(result.length, c.body.size()) << c.what;
    EXPECT_EQ(result.url, c.url) << c.what;
    EXPECT_EQ(result.effectiveUrl, c.effectiveUrl) << c.what;
    // An HTTP error status is no transfer error: the 404 row has an empty error and a full body,
    // yet succeeded() is false.
    EXPECT_EQ(result.succeeded(), c.status == 200) << c.what;
  }
}

TEST_F(HttpRequestTest, aTransferThatCannotEndWellFailsWithLibcurlsReason) {
  struct Case {
    const char* what;
    QString url;
    QString error;
    // Rows that give no limit get 32 MiB, far above their small bodies, so they fail for their own
    // reason and not for size.
    qint64 maxBytes = 32LL * 1024 * 1024;
    QByteArray protocols = "http,https";
  };
  const QString secure = server_->address();
  const QString plain = server_->plainAddress();
  const Case cases[] = {
      {"eleven redirects", plain + "/hop/302/11/feed.xml", "Maximum (10) redirects followed"},
      {"a redirect loop", secure + "/loop/x", "Maximum (10) redirects followed"},
      {"a redirect to file:", plain + "/tofile/secret.txt", "Protocol \"file\" not supported"},
      {"an ftp address", QString("ftp://127.0.0.1:%1/feed.xml").arg(server_->plainPort()),
       "Protocol \"ftp\" not supported"},
      {"a body short of its length", plain + "/short/feed.xml", "1000 bytes remaining"},
      {"gzip that does not decode", plain + "/badgzip", "unencoding"},
      {"a reset connection", plain + "/reset", "reset by peer"},
      {"a refused connection",
       QString("http://127.0.0.1:%1/feed.xml").arg(HttpsServer::closedPort()), "Couldn't connect"},
      {"an endless body over the cap", secure + "/endless", "the answer is larger than 1 MB",
       1024 * 1024},
      {"small on the wire, over the cap decoded", plain + "/gzip/zeros.bin",
       "the answer is larger than 1 MB", 1024 * 1024},
      {"a declared length over the cap", plain + "/zeros.bin", "the answer is larger than 1 MB",
       1024 * 1024},
      {"a redirect to a scheme the request leaves out", secure + "/other/feed.xml",
       "Protocol \"http\" not supported", 1024, "https"},
  };
  for (const Case& c : cases) {
    HttpRequest r = request(c.url);
    r.headers = {{"Accept-Encoding", "gzip, deflate"}};
    r.maxBytes = c.maxBytes;
    r.protocols = c.protocols;
    const HttpResult result = fetch(r);
    // Only a part of the message is compared, and in any case, because libcurl's wording carries
    // details such as byte counts around it.
    EXPECT_TRUE(result.error.contains(c.error, Qt::CaseInsensitive))
        << c.what << ": " << result.error;
    EXPECT_FALSE(result.succeeded()) << c.what;
    // The redirect to file: names a file with this text, so finding it in a body would mean that
    // the redirect had been followed to local content.
    EXPECT_FALSE(result.body.contains("local secret")) << c.what;
  }
}

TEST_F(HttpRequestTest, theServersCertificateIsVerifiedAgainstTheTrustedOnes) {
  // The same address succeeds with the test's certificate, so the refusals below come from the one
  // thing each of them changes.
  EXPECT_EQ(fetch(request(server_->address("/feed.xml"))).error, "");

  HttpRequest untrusted = request(server_->address("/feed.xml"));
  untrusted.caFile.clear();  // the system's certificates, which do not know this server
  const HttpResult refused = fetch(untrusted);
  EXPECT_TRUE(refused.error.contains("certificate", Qt::CaseInsensitive)) << refused.error;
  EXPECT_TRUE(refused.body.isEmpty());

  // Server and certificate file are those of the request that passed; only the host name differs,
  // so this fails on the name check and not on the issuer.
  HttpRequest otherName = request(QString("https://localhost:%1/feed.xml").arg(server_->port()));
  EXPECT_TRUE(fetch(otherName).error.contains("localhost")) << fetch(otherName).error;

  // The default every Http object takes.
  Http::setDefaultCaFile(server_->caFile());
  // The request still names no certificate file of its own, so it can only succeed through the
  // default just set.
  EXPECT_EQ(fetch(untrusted).error, "");
  // The default is shared by the whole process and would otherwise reach the tests that run after
  // this one.
  Http::setDefaultCaFile({});
}

// A transfer fails when it stays below lowSpeedBytes per second for lowSpeedSeconds, however long
// it takes in all. The steady body sends a byte every 20 ms, about 50 a second against a limit of
// 1, and passes although its 4 seconds exceed the 3 second window. The trickle sends a byte every
// 200 ms, about 5 a second against a limit of 100, and fails.
TEST_F(HttpRequestTest, onlyATransferWithoutProgressTimesOut) {
  struct Case {
    const char* what;
    QString path;
    int lowSpeedBytes;
    QString error;  // empty: it succeeds with `length` bytes
    qint64 length = 0;
  };
  const Case cases[] = {
      // 200 bytes over four seconds: longer than the window, never still for one.
      {"a slow steady body", "/trickle/20/200", 1, "", 200},
      {"a slow first byte", "/slow/1000/feed.xml", 1, "", feedText().size()},
      {"a trickle under the limit", "/trickle/200/100", 100, "too slow"},
      {"a stalled server", "/stall/feed.xml", 1, "too slow"},
  };
  for (const Case& c : cases) {
    HttpRequest r = request(server_->plainAddress(c.path));
    // Rows meant to fail get the shortest window so that they end quickly; the others get room for
    // a pause before the first byte.
    r.lowSpeedSeconds = c.error.isEmpty() ? 3 : 1;
    r.lowSpeedBytes = c.lowSpeedBytes;
    const HttpResult result = fetch(r);
    if (c.error.isEmpty()) {
      EXPECT_EQ(result.error, "") << c.what;
      EXPECT_EQ(result.status, 200) << c.what;
      EXPECT_EQ(result.length, c.length) << c.what;
    } else {
      EXPECT_TRUE(result.error.contains(c.error, Qt::CaseInsensitive))
          << c.what << ": " << result.error;
    }
  }
}

TEST_F(HttpRequestTest, aBodyStreamedToAFileIsWholeAndClosedWhenTheResultComes) {
  QTemporaryDir dir;
  struct Case {
    const char* what;
    QString path;
    QString target;
    qint64 length;
    QString error;
  };
  const Case cases[] = {
      {"16,384 bytes", "/mp3/16384", dir.filePath("a.mp3.download"), 16384, ""},
      {"16,385 bytes", "/mp3/16385", dir.filePath("b.mp3.download"), 16385, ""},
      {"cut short", "/short/feed.xml", dir.filePath("c.download"), feedText().size(),
       "1000 bytes remaining"},
      {"a full disk", "/mp3/100000", "/dev/full", 0, "the file could not be written"},
      {"no folder for it", "/mp3/100", dir.filePath("missing/d.download"), 0,
       "the file could not be written"},
  };
  for (const Case& c : cases) {
    HttpRequest r = request(server_->plainAddress(c.path));
    r.toFile = c.target;
    const HttpResult result = fetch(r);
    EXPECT_TRUE(c.error.isEmpty() ? result.error.isEmpty() : result.error.contains(c.error))
        << c.what << ": " << result.error;
    // With toFile set the bytes go to the file alone, also when the transfer fails.
    EXPECT_TRUE(result.body.isEmpty()) << c.what;
    // This device opens but refuses every write for lack of space, so there is no file content to
    // read back.
    if (c.target == "/dev/full") continue;
    // A transfer cut short still reports what arrived: the whole feed was written although the
    // server had announced 1000 bytes more.
    EXPECT_EQ(result.length, c.length) << c.what;
    // Length 0 marks the row whose file could not be made because its folder is missing.
    if (c.length == 0) continue;
    EXPECT_EQ(result.file, c.target) << c.what;
    QFile file(c.target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.what;
    // Read as soon as the result is there: bytes still held in an open file's buffer would be
    // missing from this size.
    const QByteArray written = file.readAll();
    EXPECT_EQ(written.size(), c.length) << c.what;
    if (c.error.isEmpty()) {
      // Only the complete downloads come from the mp3 path; the one cut short holds the feed.
      EXPECT_TRUE(written.startsWith("ID3")) << c.what;
    }
  }
}

TEST_F(HttpRequestTest, headersGoInTheirOrderWithTheEncodingsThisLibcurlDecodes) {
  // Whether br stays in the list depends on how libcurl was built, so both answers are accepted.
  const QByteArray encodings = Http::decodableEncodings("gzip, deflate, br");
  EXPECT_TRUE(encodings == "gzip, deflate, br" || encodings == "gzip, deflate") << encodings;
  // Names that cannot be decoded are dropped, while a kept one retains its quality value.
  EXPECT_EQ(Http::decodableEncodings("compress, gzip;q=1.0, x-unknown"), "gzip;q=1.0");

  // The log also holds the requests of earlier tests, and the count and positions below need just
  // these two.
  server_->forgetRequests();
  HttpRequest r = request(server_->plainAddress("/feed.xml?one"));
  r.headers = {{"Accept", "text/html"},
               {"Accept-Encoding", "gzip, deflate, br"},
               {"DNT", "1"},
               {"User-Agent", "Agent From Headers"}};
  // Both ways of naming the agent are used at once here: the explicit header must win, and only
  // one User-Agent may be sent.
  r.userAgent = "Agent From The Field";
  fetch(r);
  HttpRequest plainAgent = request(server_->plainAddress("/feed.xml?two"));
  plainAgent.userAgent = "Agent From The Field";
  fetch(plainAgent);

  const QList<HttpsServer::Request> seen = server_->requests();
  ASSERT_EQ(seen.size(), 2);
  QStringList names;
  // Host is left out because libcurl adds it by itself. Comparing the whole list then proves the
  // order and also that no other header slipped in.
  for (const auto& header : seen[0].headers)
    if (header.first != "Host") names.append(header.first);
  EXPECT_EQ(names, QStringList({"Accept", "Accept-Encoding", "DNT", "User-Agent"}));
  EXPECT_EQ(seen[0].header("Accept-Encoding"), QString::fromLatin1(encodings));
  EXPECT_EQ(seen[0].header("User-Agent"), "Agent From Headers");
  EXPECT_EQ(seen[1].header("User-Agent"), "Agent From The Field");
  EXPECT_EQ(seen[1].header("Accept-Encoding"), "");  // none asked, none announced
}

TEST_F(HttpRequestTest, aCancelledTransferEndsSoonAndTheOthersGoOn) {
  Http http;
  std::optional<HttpResult> stalled, other;
  // One connection serves both transfers and sorts the results by address, as only the first one's
  // contains "stall".
  QObject::connect(&http, &Http::finished, [&](const HttpResult& answer) {
    (answer.url.contains("stall") ? stalled : other) = answer;
  });
  HttpRequest slow = request(server_->plainAddress("/stall/feed.xml"));
  // The delay before this answer keeps the second transfer under way while the first is cancelled.
  HttpRequest file = request(server_->plainAddress("/slow/1000/feed.xml"));
  QTemporaryDir dir;
  slow.toFile = dir.filePath("stalled.download");
  const quint64 stalledId = http.start(slow);
  const quint64 otherId = http.start(file);
  EXPECT_NE(stalledId, otherId);
  EXPECT_TRUE(http.running(stalledId));
  // Waits until the server has seen the request, so that the cancel meets a running transfer and
  // not one yet to connect.
  ASSERT_TRUE(serveUntil([&] { return server_->requestedPaths().contains("/stall/feed.xml"); }));

  http.cancel(stalledId);
  http.cancel(stalledId + 1000);  // unknown: ignored
  ASSERT_TRUE(serveUntil([&] { return stalled.has_value(); }, 5000));
  EXPECT_TRUE(stalled->cancelled);
  EXPECT_EQ(stalled->error, "cancelled");
  EXPECT_EQ(stalled->id, stalledId);
  EXPECT_FALSE(http.running(stalledId));
  // Its file is closed: it can go at once.
  EXPECT_TRUE(QFile::remove(dir.filePath("stalled.download")));

  ASSERT_TRUE(serveUntil([&] { return other.has_value(); }));
  EXPECT_FALSE(other->cancelled);
  EXPECT_EQ(other->body, feedText());
  http.cancel(otherId);  // ended already: nothing follows
  EXPECT_FALSE(serveUntil([&] { return !other->body.isEmpty() && other->cancelled; }, 300));
}

TEST_F(HttpRequestTest, aBurstOfTransfersRunsAllAtOnceAndEachEndsOnce) {
  // Twice: the second burst finds the threads the first one left.
  for (int round = 0; round < 2; ++round) {
    Http http;
    constexpr int kTransfers = 24;
    // Counts the results by id, so a transfer that ends twice shows as 2 and one that never ends
    // is absent.
    QHash<quint64, int> ended;
    QObject::connect(&http, &Http::finished, [&](const HttpResult& answer) {
      ++ended[answer.id];
      EXPECT_TRUE(answer.cancelled) << answer.url.toStdString();
    });
    // The round number in the query keeps the two bursts apart in the server's log, which lasts
    // across both rounds.
    const QString path = QStringLiteral("/stall/feed.xml?burst%1").arg(round);
    const auto asked = [&] { return server_->requestedPaths().count(path); };
    const qsizetype before = asked();
    QList<quint64> ids;
    for (int n = 0; n < kTransfers; ++n)
      ids.append(http.start(request(server_->plainAddress(path))));
    // Every one is under way together, none waits for another to end.
    ASSERT_TRUE(serveUntil([&] { return asked() - before == kTransfers; }))
        << asked() - before << " of " << kTransfers;
    for (const quint64 id : ids) http.cancel(id);
    ASSERT_TRUE(serveUntil([&] { return ended.size() == kTransfers; }, 10000)) << ended.size();
    // Serves events a little longer without a condition, to give a second result for the same id
    // time to arrive and be counted.
    serveUntil([] { return false; }, 200);
    for (const quint64 id : ids) {
      EXPECT_EQ(ended.value(id), 1) << id;
      EXPECT_FALSE(http.running(id));
    }
  }
}

TEST_F(HttpRequestTest, progressComesAtMostTenTimesASecondAndOnlyWhenAsked) {
  Http http;
  QList<std::pair<qint64, qint64>> reports;
  QElapsedTimer clock;
  QObject::connect(&http, &Http::progress, [&](quint64, qint64 received, qint64 total) {
    reports.append({received, total});
  });
  // 300 bytes, one every 5 ms: a change on nearly every call of libcurl's callback.
  HttpRequest r = request(server_->plainAddress("/trickle/5/300"));
  r.reportProgress = true;
  clock.start();
  const HttpResult result = fetch(r, http);
  const double seconds = clock.elapsed() / 1000.0;
  ASSERT_EQ(result.error, "");
  // With fewer than two reports the comparison loop below would check nothing.
  ASSERT_GE(reports.size(), 2);
  // The bound follows the time measured, plus one for a report at the very start: 300 bytes at 5
  // ms take about 1.5 s, which allows 16 reports.
  EXPECT_LE(reports.size(), 10 * seconds + 1) << reports.size() << " in " << seconds << " s";
  for (qsizetype i = 1; i < reports.size(); ++i) {
    // Strictly growing counts mean that no report repeats the one before it.
    EXPECT_GT(reports[i].first, reports[i - 1].first);
    EXPECT_EQ(reports[i].second, 300);
  }

  reports.clear();
  // The same object and address are used again, so only the switched-off flag can account for the
  // silence.
  r.reportProgress = false;
  fetch(r, http);
  EXPECT_TRUE(reports.isEmpty());
}

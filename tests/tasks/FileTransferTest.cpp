/*
 * Runs real transfers over HTTP, HTTPS, FTP and SFTP against servers started by the tests, and
 * compares status texts, files on both sides and the progress value with what is expected. Tests
 * build a request with download() or upload(), change single fields and pass it to transfer(),
 * which starts it on the fixture's thread, serves events until the end is signalled and then takes
 * the handed-over result. The fields caFile and knownHosts fill in what a request leaves empty, so
 * a test sets them once its server runs and before its first transfer. Rules that need no server,
 * such as URL encoding, are checked by calling the functions directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <functional>
#include <optional>

#include "support/Fifo.h"
#include "support/FileSizeLimit.h"
#include "support/FtpServer.h"
#include "support/HttpsServer.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/ServeUntil.h"
#include "support/SshServer.h"
#include "support/TestStation.h"
#include "tasks/ErrorCodes.h"
#include "tasks/FTCurl.h"
#include "tasks/FTThread.h"

using FTModule::TransferRequest;
using FTModule::TransferResult;

namespace {

// Gives 0 for a path that cannot be examined, so a missing file fails a comparison with 0600 or
// 0700 instead of needing its own check. The mask drops the file type bits that stat puts into the
// same number.
unsigned modeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

// Transfers on a transfer thread of the test's own, each waited for.
class FileTransfer : public TestStation {
 protected:
  // The base class goes first because local() builds on home(). The error table is filled before
  // any transfer, since the tests compare the texts it supplies.
  void SetUp() override {
    TestStation::SetUp();
    FTModule::SetupErrorCodes();
    ASSERT_TRUE(QDir().mkpath(local()));
  }
  QString local() const { return home() + "/local"; }
  QString localFile(const QString& name) const { return local() + "/" + name; }
  // Hidden files are listed too, so a partial download left behind under a dotted name would make
  // the comparisons fail. Folders are left out, and the order by name keeps the lists comparable.
  QStringList localNames() const {
    return QDir(local()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  // Runs the request to its end and gives the result; the hand-over for the tick got it too.
  TransferResult transfer(TransferRequest request,
                          const std::function<void(FTModule::FTThread&, quint64)>& meanwhile = {}) {
    // Only empty fields are filled, so a test can name another file for one request. Clearing
    // caFile means "no extra certificates" only while the fixture's own caFile is empty, as it is
    // in the FTP and SFTP tests.
    if (request.caFile.isEmpty()) request.caFile = caFile;
    if (request.knownHostsFile.isEmpty()) request.knownHostsFile = knownHosts;
    TransferResult result;
    bool ended = false;
    // The thread object is also the context, so Qt runs the lambda in the thread that this object
    // lives in. That is why the plain bool can be polled by the wait below without a lock.
    QObject::connect(&thread, &FTModule::FTThread::transferEnded, &thread,
                     [&](const TransferResult& r) {
                       result = r;
                       ended = true;
                     });
    const quint64 id = thread.Start(request);
    EXPECT_NE(id, 0u);
    // An id of 0 is taken as a transfer that never began. No end would be signalled for it, so
    // waiting would only use up the time limit.
    if (id == 0) return result;
    // Runs between the start and the wait, for tests that watch or cancel a running transfer. It
    // may serve events itself, so the end can already have arrived when it returns; the wait then
    // finds its condition met.
    if (meanwhile) meanwhile(thread, id);
    EXPECT_TRUE(serveUntil([&] { return ended; }, 60000));
    // The lambda refers to locals of this call while the thread lives on for the next one. Left
    // connected, it would write into a dead stack frame when a later transfer ends.
    QObject::disconnect(&thread, &FTModule::FTThread::transferEnded, &thread, nullptr);
    EXPECT_EQ(result.transferId, id);
    // Taking the results also has to empty the store: with two transfers in one test, the second
    // call would otherwise find 2 here instead of 1.
    const QList<TransferResult> handed = FTModule::TakeResults();
    EXPECT_EQ(handed.size(), 1);
    return result;
  }
  // The target may be a file or an existing folder. For a folder the file name comes from the last
  // part of the URL.
  static TransferRequest download(const QString& url, const QString& to) {
    TransferRequest request;
    request.serverURL = url;
    request.localFile = to;
    request.taskName = "Fetch";
    return request;
  }
  // The same two fields serve both directions: localFile is now the source and serverURL the
  // target, and only the flag tells them apart.
  static TransferRequest upload(const QString& url, const QString& from) {
    TransferRequest request = download(url, from);
    request.Upload = true;
    return request;
  }

  // Shared by all transfers of one test, which run one after the other. The id returned by Start
  // tells their results apart.
  FTModule::FTThread thread;
  // Stays empty unless a test or a derived SetUp sets it, and is then used for each request that
  // names no CA file.
  QString caFile;
  QString knownHosts;
};

// Gives each test its own running HTTP and HTTPS server, since the test framework builds a new
// fixture object for every test.
class HttpTransfer : public FileTransfer {
 protected:
  void SetUp() override {
    FileTransfer::SetUp();
    QString error;
    ASSERT_TRUE(server.start(&error)) << error;
    // From here on, requests without a CA file of their own accept this server's certificate. A
    // test that wants a refusal has to name a different file in the request.
    caFile = server.caFile();
  }
  // As a member of the derived class it is destroyed before the transfer thread in the base class.
  HttpsServer server;
};

}  // namespace

TEST(TransferRules, progressUrlsAndRedirectSchemes) {
  struct Progress {
    qint64 dlTotal, dlNow, ulTotal, ulNow;
    int percent;
  };
  // A download total above 0 decides, otherwise the upload counts. So 400/100 with 200/200 gives
  // 25 although the upload is complete, and 0/0 with 200/50 gives 25 from the upload. Fractions
  // are cut, not rounded: 999 of 1000 is 99, which keeps 100 for a finished transfer. With both
  // totals 0 the result is 0 and nothing is divided.
  for (const Progress& p : std::vector<Progress>{{1000, 999, 0, 0, 99},
                                                 {0, 0, 200, 50, 25},
                                                 {400, 100, 200, 200, 25},
                                                 {0, 0, 0, 0, 0},
                                                 {0, 5, 0, 7, 0},
                                                 {10, 10, 0, 0, 100}})
    EXPECT_EQ(FTModule::ProgressPercent(p.dlTotal, p.dlNow, p.ulTotal, p.ulNow), p.percent)
        << p.dlTotal << " " << p.dlNow << " " << p.ulTotal << " " << p.ulNow;

  EXPECT_EQ(FTModule::TransferURL("sftp://host/My Files/News 1.mp3"),
            "sftp://host/My%20Files/News%201.mp3");
  // An escape that is already there must not be encoded again; "%20" would turn into "%2520" and
  // name another file.
  EXPECT_EQ(FTModule::TransferURL("ftp://host/a%20b"), "ftp://host/a%20b");
  // In a file name "#" and "?" are ordinary characters, but in a URL they would start a fragment
  // or a query and cut the name short. They become %23 and %3F.
  EXPECT_EQ(FTModule::TransferURL("ftp://host/in", "Top #1?.mp3"),
            "ftp://host/in/Top%20%231%3F.mp3");
  // The scheme is compared without regard to case. A transfer begun on https may be redirected to
  // https only, while one begun on http may also move up to https.
  EXPECT_EQ(FTModule::RedirectProtocols("HTTPS://host/x"), "https");
  EXPECT_EQ(FTModule::RedirectProtocols("http://host/x"), "http,https");
}

TEST_F(HttpTransfer, aDownloadIntoAFolderTakesTheLastNameAndASecondRunReplacesIt) {
  ASSERT_TRUE(server.put("files/HourlyNews.mp3", "first news"));
  // The target is the folder itself, so the name HourlyNews.mp3 has to come from the URL.
  TransferResult result = transfer(download(server.address("/files/HourlyNews.mp3"), local()));
  EXPECT_EQ(result.status, "Success!");
  EXPECT_TRUE(result.detail.isEmpty());
  EXPECT_EQ(readFile(localFile("HourlyNews.mp3")), "first news");
  ASSERT_TRUE(server.put("files/HourlyNews.mp3", "second news"));
  EXPECT_EQ(transfer(download(server.address("/files/HourlyNews.mp3"), local())).status,
            "Success!");
  EXPECT_EQ(readFile(localFile("HourlyNews.mp3")), "second news");
  // One name after two runs: the second download took the place of the first and left no numbered
  // copy or temporary file beside it.
  EXPECT_EQ(localNames(), QStringList{"HourlyNews.mp3"});
  // Plain http into a named file, redirects followed.
  EXPECT_EQ(transfer(download(server.plainAddress("/hop/301/3/files/HourlyNews.mp3"),
                              localFile("named.mp3")))
                .status,
            "Success!");
  EXPECT_EQ(readFile(localFile("named.mp3")), "second news");
}

TEST_F(HttpTransfer, anUploadGoesToTheFolderUrlUnderItsOwnEncodedName) {
  ASSERT_TRUE(writeFile(localFile("Now Playing #1.html"), "<p>on air</p>"));
  TransferRequest request =
      upload(server.address("/auth/dj:Secret-1/pages"), localFile("Now Playing #1.html"));
  // The login travels in its own fields. The same words in the URL are merely part of the path
  // that this test server is asked for.
  request.username = "dj";
  request.password = "Secret-1";
  EXPECT_EQ(transfer(request).status, "Success!");
  EXPECT_EQ(readFile(server.root() + "/pages/Now Playing #1.html"), "<p>on air</p>");
  // The request carries the encoded name, while the file on the server has the plain one. An
  // unencoded "#" would have ended the path after "Now Playing ".
  EXPECT_EQ(server.requestedPaths().last(), "/auth/dj:Secret-1/pages/Now%20Playing%20%231.html");
  // A refused PUT and a wrong login are HTTP errors, not successes.
  request.password = "wrong";
  TransferResult result = transfer(request);
  EXPECT_EQ(result.status, "HTTP error (22)");
  // The detail is meant to be shown or logged, so the password that was tried must not appear in
  // it.
  EXPECT_FALSE(result.detail.contains("wrong"));
  EXPECT_EQ(
      transfer(upload(server.address("/status/500"), localFile("Now Playing #1.html"))).status,
      "HTTP error (22)");
}

// Every row downloads onto an existing file and has to fail with its own status. The old content
// must survive, which rules out writing into the target before the transfer has succeeded.
TEST_F(HttpTransfer, aFailedDownloadLeavesTheOldFileAsItWas) {
  const QByteArray yesterday = "yesterday's good news";
  ASSERT_TRUE(writeFile(localFile("News.mp3"), yesterday));
  struct Case {
    QString url;
    const char* status;
    // Seconds of too little data before the transfer gives up. The stalled row uses 2 so that it
    // ends quickly; the others have 60, so that their own error comes first.
    int lowSpeedSecs;
  };
  const std::vector<Case> cases = {
      {server.address("/files/News.mp3"), "HTTP error (22)", 60},  // 404
      {server.address("/status/500/News.mp3"), "HTTP error (22)", 60},
      {QString("http://127.0.0.1:%1/News.mp3").arg(HttpsServer::closedPort()),
       "Couldn't connect (7)", 60},
      {server.address("/stall/News.mp3"), "Timeout (28)", 2},
      {server.address("/other/News.mp3"), "Unsupported protocol (1)", 60},  // https to http
      {server.address("/toftp/21/News.mp3"), "Unsupported protocol (1)", 60},
      {server.address("/loop/News.mp3"), "Too many redirects (47)", 60},
      {"file://" + localFile("News.mp3"), "Unsupported protocol (1)", 60},
  };
  for (const Case& c : cases) {
    // The target is the folder, and every URL in the table ends in News.mp3. Each download
    // therefore aims at the old file; a URL with another last name would leave it alone for the
    // wrong reason.
    TransferRequest request = download(c.url, local());
    request.lowSpeedSecs = c.lowSpeedSecs;
    const TransferResult result = transfer(request);
    EXPECT_EQ(result.status, c.status) << c.url;
    EXPECT_FALSE(result.detail.isEmpty()) << c.url;
    EXPECT_EQ(readFile(localFile("News.mp3")), yesterday) << c.url;
    // The old file has to be the only one, so whatever a broken download had received by then is
    // gone.
    EXPECT_EQ(localNames(), QStringList{"News.mp3"}) << c.url;
  }
  // A disk that fills up during the download.
  {
    // The limit lives only as long as this block. The files written further down, among them the
    // new certificate, need it lifted.
    const FileSizeLimit full(4096);
    const TransferResult result =
        transfer(download(server.address("/mp3/50000"), localFile("News.mp3")));
    EXPECT_EQ(result.status, "Local write error (23)");
  }
  EXPECT_EQ(readFile(localFile("News.mp3")), yesterday);
  EXPECT_EQ(localNames(), QStringList{"News.mp3"});
  // A server whose certificate is not the one trusted.
  ASSERT_TRUE(server.put("files/News.mp3", "not from our server"));
  TransferRequest request = download(server.address("/files/News.mp3"), local());
  // A non-empty value keeps transfer() from filling in the server's own certificate. The file is a
  // valid certificate, just not the one this server presents, so the check itself has to refuse
  // it.
  request.caFile = home() + "/other.pem";
  ASSERT_TRUE(HttpsServer::makeCertificate(request.caFile, home() + "/other-key.pem"));
  EXPECT_EQ(transfer(request).status, "Unverified certificate (60)");
  EXPECT_EQ(readFile(localFile("News.mp3")), yesterday);
}

// These statuses carry no number in brackets because the local file is looked at before libcurl is
// involved.
TEST_F(HttpTransfer, localSidesThatCannotServeAreRefusedBeforeAnythingIsSent) {
  ASSERT_TRUE(server.put("files/x.mp3", "x"));
  struct Case {
    TransferRequest request;
    const char* status;
  };
  // The URLs ending in ".." and "/" give no usable file name inside the target folder. The row
  // with the missing folder shows that a download does not create its parent folder.
  const std::vector<Case> cases = {
      {upload(server.address("/in"), local()), "Local file is a folder"},
      {upload(server.address("/in"), localFile("removed.mp3")), "Couldn't open local file"},
      {download(server.address("/files/.."), local()), "Couldn't create local file"},
      {download(server.address("/files/"), local()), "Couldn't create local file"},
      {download(server.address("/files/x.mp3"), home() + "/missing/x.mp3"),
       "Couldn't create local file"},
  };
  // A file that cannot be read (root reads every file).
  std::vector<Case> all = cases;
  if (::geteuid() != 0) {
    ASSERT_TRUE(writeFile(localFile("locked.mp3"), "x"));
    // An empty permission set leaves nobody the right to read, so opening the file fails although
    // it exists.
    QFile::setPermissions(localFile("locked.mp3"), QFileDevice::Permissions());
    all.push_back(
        {upload(server.address("/in"), localFile("locked.mp3")), "Couldn't open local file"});
  }
  // Clears the list of paths, so that the check for emptiness below speaks only for the transfers
  // in this loop.
  server.forgetRequests();
  for (const Case& c : all) EXPECT_EQ(transfer(c.request).status, c.status) << c.request.serverURL;
  EXPECT_TRUE(server.requestedPaths().isEmpty());
  // The locked file is there only when the test does not run as root; nothing else may have been
  // created.
  EXPECT_TRUE(localNames().isEmpty() || localNames() == QStringList{"locked.mp3"});
  EXPECT_FALSE(QFileInfo::exists(server.root() + "/in"));
}

TEST_F(HttpTransfer, cancelStopsTheTransferAndClearsItsProgress) {
  int progressAtCancel = 0;
  const TransferResult result =
      transfer(download(server.address("/trickle/20/400"), localFile("slow.txt")),
               [&progressAtCancel](FTModule::FTThread& t, quint64 id) {
                 // Waits for a value above 0, so that the cancel meets a transfer that has already
                 // received data. While there is no value yet it counts as 0 and the wait goes on.
                 serveUntil([] { return FTModule::CurrentProgress().value_or(0) > 0; });
                 progressAtCancel = FTModule::CurrentProgress().value_or(0);
                 t.Cancel(id + 1);  // another id: ignored
                 t.Cancel(id);
               });
  EXPECT_EQ(result.status, "Aborted by callback (42)");
  EXPECT_GT(progressAtCancel, 0);
  EXPECT_FALSE(FTModule::CurrentProgress().has_value());
  // The part received before the cancel is thrown away, under its final name as well as under any
  // temporary one.
  EXPECT_TRUE(localNames().isEmpty());
}

// The bar's value, as the housekeeping tick reads it: none before a transfer, 0 from its
// start while the server has sent nothing, none again once the transfer thread has ended
// it, whether it ended with its last byte or by a cancel.
TEST_F(HttpTransfer, progressExistsOnlyWhileATransferObjectDoes) {
  EXPECT_FALSE(FTModule::CurrentProgress().has_value());
  // Optional, because "no transfer" and "transfer at 0 percent" are different answers and this
  // test has to tell them apart.
  std::optional<int> whileStalled;
  const TransferResult stalled =
      transfer(download(server.address("/stall/News.mp3"), localFile("stalled.mp3")),
               [&whileStalled](FTModule::FTThread& t, quint64 id) {
                 // Waits for a value to exist, not for one above 0: the stalled server sends
                 // nothing, so the progress would never rise.
                 serveUntil([] { return FTModule::CurrentProgress().has_value(); });
                 whileStalled = FTModule::CurrentProgress();
                 t.Cancel(id);
               });
  // An empty optional is not equal to one holding 0, so this fails if no value was seen during the
  // stall.
  EXPECT_EQ(whileStalled, std::optional<int>(0));
  EXPECT_EQ(stalled.status, "Aborted by callback (42)");
  EXPECT_FALSE(FTModule::CurrentProgress().has_value());

  QList<int> seen;
  const TransferResult whole =
      transfer(download(server.address("/trickle/5/200"), localFile("whole.txt")),
               [&seen](FTModule::FTThread&, quint64) {
                 // The condition doubles as the recorder: each time it is asked it stores the
                 // current percentage, zeros included, and it stops at the first value above 0.
                 // The rest of the transfer is left to the wait in transfer().
                 serveUntil([&seen] {
                   if (const std::optional<int> p = FTModule::CurrentProgress()) seen << *p;
                   return !seen.isEmpty() && seen.last() > 0;
                 });
               });
  EXPECT_EQ(whole.status, "Success!");
  ASSERT_FALSE(seen.isEmpty());
  for (const int percent : seen) EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
  EXPECT_FALSE(FTModule::CurrentProgress().has_value());
  EXPECT_EQ(readFile(localFile("whole.txt")), QByteArray(200, 'x'));
}

TEST_F(HttpTransfer, anOptionLibcurlRefusesEndsTheTransferWithItsCode) {
  TransferRequest request = download(server.address("/files/x.mp3"), local());
  // libcurl turns down a negative timeout when the option is set, with code 43. The transfer must
  // end there; going on without the option would quietly run it with a different timeout.
  request.connectTimeoutSecs = -1;
  const TransferResult result = transfer(request);
  EXPECT_EQ(result.status, "Internal error (43)");
  EXPECT_TRUE(result.detail.contains("CURLOPT_CONNECTTIMEOUT")) << result.detail;
  // The refusal comes before any connection, so the server has seen no request.
  EXPECT_TRUE(server.requestedPaths().isEmpty());
}

TEST_F(FileTransfer, ftpWithALoginAnonymousAndImplicitTls) {
  FtpServer ftp;
  QString error;
  ASSERT_TRUE(ftp.start(&error)) << error;
  ASSERT_TRUE(ftp.put("news/Hourly.mp3", "ftp news"));
  TransferRequest request = download(ftp.address("/news/Hourly.mp3"), local());
  request.username = FtpServer::user();
  request.password = FtpServer::password();
  EXPECT_EQ(transfer(request).status, "Success!");
  EXPECT_EQ(readFile(localFile("Hourly.mp3")), "ftp news");
  // No user name: the anonymous login, not an empty user.
  request.username.clear();
  EXPECT_EQ(transfer(download(ftp.address("/news/Hourly.mp3"), localFile("anon.mp3"))).status,
            "Success!");
  // The user name only in the URL: the password goes with it.
  TransferRequest urlUser = download(
      QString("ftp://%1@127.0.0.1:%2/news/Hourly.mp3").arg(FtpServer::user()).arg(ftp.port()),
      localFile("url-user.mp3"));
  urlUser.password = FtpServer::password();
  const TransferResult byUrlUser = transfer(urlUser);
  EXPECT_EQ(byUrlUser.status, "Success!") << byUrlUser.detail;
  EXPECT_EQ(readFile(localFile("url-user.mp3")), "ftp news");
  // An upload into a folder; then a wrong password.
  ASSERT_TRUE(writeFile(localFile("Log Sheet.txt"), "played"));
  TransferRequest up = upload(ftp.address("/news"), localFile("Log Sheet.txt"));
  up.username = FtpServer::user();
  up.password = FtpServer::password();
  EXPECT_EQ(transfer(up).status, "Success!");
  EXPECT_EQ(readFile(ftp.root() + "/news/Log Sheet.txt"), "played");
  up.password = "not-it";
  const TransferResult denied = transfer(up);
  EXPECT_EQ(denied.status, "Login denied (67)");
  // Neither half of the login may show up in the detail, even though the server's answer to a
  // failed login could repeat the user name.
  EXPECT_FALSE(denied.detail.contains("not-it"));
  EXPECT_FALSE(denied.detail.contains(FtpServer::user()));

  FtpServer ftps(true);
  ASSERT_TRUE(ftps.start(&error)) << error;
  ASSERT_TRUE(ftps.put("news/Hourly.mp3", "secure news"));
  TransferRequest secure = download(ftps.address("/news/Hourly.mp3"), localFile("secure.mp3"));
  secure.username = FtpServer::user();
  secure.password = FtpServer::password();
  // Set on the request, not in the fixture, so the certificate applies to this server alone.
  secure.caFile = ftps.caFile();
  EXPECT_EQ(transfer(secure).status, "Success!");
  EXPECT_EQ(readFile(localFile("secure.mp3")), "secure news");
  secure.caFile.clear();  // the system's certificates only
  // Removes the file from the successful run; otherwise the last check could not show that the
  // refused download creates nothing.
  QFile::remove(localFile("secure.mp3"));
  EXPECT_EQ(transfer(secure).status, "Unverified certificate (60)");
  EXPECT_FALSE(QFileInfo::exists(localFile("secure.mp3")));
}

TEST_F(FileTransfer, sftpTrustsOnlyKnownHostKeys) {
  SshServer ssh;
  QString error;
  ASSERT_TRUE(ssh.start(&error)) << error;
  // The request holds a user name but no password, so the login depends on keys found below HOME.
  // The variable is put back when the test ends.
  const ScopedEnv homeForKeys("HOME", QFile::encodeName(ssh.clientHome()));
  knownHosts = ssh.knownHosts();
  ASSERT_TRUE(ssh.put("news/Hourly.mp3", "sftp news"));
  TransferRequest request = download(ssh.address("/news/Hourly.mp3"), local());
  request.username = SshServer::user();

  // Unknown: refused, nothing written, the key offered with its fingerprint.
  TransferResult result = transfer(request);
  // A host key that is not known shares its status text with an unverified TLS certificate.
  // Callers tell the two apart by unknownHostKey, which is filled only in the first case.
  EXPECT_EQ(result.status, "Unverified certificate (60)");
  EXPECT_TRUE(localNames().isEmpty());
  ASSERT_FALSE(result.unknownHostKey.isEmpty());
  EXPECT_EQ(result.unknownHostKey.port, ssh.port());
  EXPECT_EQ(result.unknownHostKey.typeName(), "ssh-ed25519");
  QProcess keygen;
  // An independent calculation of the fingerprint: ssh-keygen reads the public key from standard
  // input and prints its SHA-256 form. The output also holds the key size and a comment, hence the
  // search for the fingerprint within it.
  keygen.start("ssh-keygen", {"-l", "-E", "sha256", "-f", "-"});
  keygen.write(ssh.hostKeyLine() + "\n");
  keygen.closeWriteChannel();
  ASSERT_TRUE(keygen.waitForFinished(20000));
  EXPECT_TRUE(keygen.readAll().contains(result.unknownHostKey.fingerprint().toUtf8()));

  // Trusted: one line appended; the transfer goes.
  ASSERT_TRUE(writeFile(knownHosts, "# the user's own line\n"));
  ASSERT_TRUE(FTModule::TrustHostKey(result.unknownHostKey, knownHosts, &error)) << error;
  EXPECT_EQ(readFile(knownHosts),
            "# the user's own line\n" + result.unknownHostKey.knownHostsLine().toUtf8() + "\n");
  // OpenSSH writes a host on a port other than 22 as "[host]:port". Without the brackets and the
  // port the line would not match this server.
  EXPECT_TRUE(result.unknownHostKey.knownHostsLine().startsWith(
      QString("[127.0.0.1]:%1 ssh-ed25519 ").arg(ssh.port())));
  EXPECT_EQ(transfer(request).status, "Success!");
  EXPECT_EQ(readFile(localFile("Hourly.mp3")), "sftp news");
  ASSERT_TRUE(writeFile(localFile("Up.txt"), "up"));
  TransferRequest up = upload(ssh.address("/news"), localFile("Up.txt"));
  up.username = SshServer::user();
  EXPECT_EQ(transfer(up).status, "Success!");
  EXPECT_EQ(readFile(ssh.root() + "/news/Up.txt"), "up");

  // A password against a server that takes keys only.
  request.password = "pw-not-taken";
  // The host key is trusted by now, so the refusal comes from the login step and has the login
  // status.
  EXPECT_EQ(transfer(request).status, "Login denied (67)");
  request.password.clear();

  // A changed key is refused and never offered; the key the server sent is told.
  const FTModule::HostKey trusted = result.unknownHostKey;
  FTModule::HostKey other = result.unknownHostKey;
  // Changes only the last byte, and surely so since the mask is not 0. Type and length stay the
  // same, so the stored line is still well formed and merely names a different key.
  other.key[other.key.size() - 1] = char(other.key.back() ^ 0x55);
  ASSERT_TRUE(writeFile(knownHosts, other.knownHostsLine().toUtf8() + "\n"));
  // This request has no user name and needs none: SSH checks the host key before any login.
  result = transfer(download(ssh.address("/news/Hourly.mp3"), localFile("again.mp3")));
  EXPECT_EQ(result.status, "Unverified certificate (60)");
  // Without an unknown key the caller has nothing to hand to TrustHostKey, so a changed key cannot
  // be accepted by the same question as a new one.
  EXPECT_TRUE(result.unknownHostKey.isEmpty());
  EXPECT_EQ(result.changedHostKey.key, trusted.key);
  EXPECT_TRUE(result.detail.contains("has changed") && result.detail.contains("attack"))
      << result.detail;
  EXPECT_FALSE(QFileInfo::exists(localFile("again.mp3")));
}

// Each host key type is trusted under its own OpenSSH name, as the server's .pub file has
// it, and the line written lets the next transfer through.
TEST_F(FileTransfer, everyHostKeyTypeIsTrustedUnderItsOwnName) {
  struct Case {
    const char* type;
    int bits;
    const char* name;
    // libssh2 1.10 shifts its RSA method list with an overlapping memcpy once known_hosts
    // holds an RSA key, which AddressSanitizer stops: that row checks the line only.
    bool transferOnceTrusted = true;
  };
  // The ed25519 row has 0 bits because that type has one fixed size. Each ECDSA size is a type of
  // its own with its own name, so a single "ecdsa" name would not do.
  for (const Case& c : std::vector<Case>{{"ed25519", 0, "ssh-ed25519"},
                                         {"ecdsa", 256, "ecdsa-sha2-nistp256"},
                                         {"ecdsa", 384, "ecdsa-sha2-nistp384"},
                                         {"ecdsa", 521, "ecdsa-sha2-nistp521"},
                                         {"rsa", 2048, "ssh-rsa", false}}) {
    SCOPED_TRACE(c.name);
    // A new server with its own key and known_hosts for every row, so that each key starts out
    // unknown.
    SshServer ssh(c.type, c.bits);
    QString error;
    ASSERT_TRUE(ssh.start(&error)) << error;
    const ScopedEnv homeForKeys("HOME", QFile::encodeName(ssh.clientHome()));
    knownHosts = ssh.knownHosts();
    ASSERT_TRUE(ssh.put("news/Hourly.mp3", "sftp news"));
    TransferRequest request = download(ssh.address("/news/Hourly.mp3"), local());
    request.username = SshServer::user();
    const TransferResult unknown = transfer(request);
    ASSERT_EQ(unknown.status, "Unverified certificate (60)") << unknown.detail;
    EXPECT_EQ(unknown.unknownHostKey.typeName(), c.name);
    const QList<QByteArray> pub = ssh.hostKeyLine().split(' ');
    ASSERT_GE(pub.size(), 2);
    // A .pub line consists of type, key and comment. Only the first two go into known_hosts,
    // behind the host, and the comment is dropped.
    EXPECT_EQ(unknown.unknownHostKey.knownHostsLine(),
              QString("[127.0.0.1]:%1 ").arg(ssh.port()) + pub[0] + " " + pub[1]);
    ASSERT_TRUE(FTModule::TrustHostKey(unknown.unknownHostKey, knownHosts, &error)) << error;
    if (!c.transferOnceTrusted) continue;
    EXPECT_EQ(transfer(request).status, "Success!");
    EXPECT_EQ(readFile(localFile("Hourly.mp3")), "sftp news");
    // The next row checks the same file name and must not pass on this row's download.
    QFile::remove(localFile("Hourly.mp3"));
  }
}

TEST_F(FileTransfer, trustingAKeyMakesTheSshFolderAndFileOwnerOnly) {
  // A made-up key is enough, as no server is contacted and only the writing of the line is
  // checked. The expected text shows that type 5 is written as ssh-ed25519.
  FTModule::HostKey key;
  key.host = "news.example";
  key.type = 5;
  key.key = QByteArray(51, 'k');
  const QString file = home() + "/fresh/.ssh/known_hosts";
  // Creates the parent only. The .ssh folder is left to TrustHostKey, whose choice of permissions
  // is checked below.
  ASSERT_TRUE(QDir().mkpath(home() + "/fresh"));
  QString error;
  ASSERT_TRUE(FTModule::TrustHostKey(key, file, &error)) << error;
  EXPECT_EQ(readFile(file), "news.example ssh-ed25519 " + key.key.toBase64() + "\n");
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(home() + "/fresh/.ssh"), 0700u);

  // A last line without its end gets one before the new line.
  ASSERT_TRUE(writeFile(file, "# own line"));
  // Appended directly, the key would become part of the comment line "# own line" and never be
  // read as a key.
  ASSERT_TRUE(FTModule::TrustHostKey(key, file, &error)) << error;
  EXPECT_EQ(readFile(file), "# own line\nnews.example ssh-ed25519 " + key.key.toBase64() + "\n");

  // A FIFO in the file's place is refused at once, never waited on.
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(makeFifo(file));
  // Starts as true, so that only a call which really returned false passes the check below.
  bool trusted = true;
  // Opening a FIFO normally blocks until the other end is opened too, so the call runs under a
  // watch that reports whether it came back by itself.
  EXPECT_TRUE(runBesideFifo(file, [&] { trusted = FTModule::TrustHostKey(key, file, &error); }))
      << "the trust waited on the FIFO";
  EXPECT_FALSE(trusted);
  EXPECT_TRUE(error.contains("not a file")) << error;
}

/*
 * Starts playlists over D-Bus on small test player processes and checks both the reported outcome
 * and the calls each player logged. A TestPlayer launches the process, learns its bus name from
 * its first line of output and reads the log back as stamped calls. Tests point the shared
 * MusicApp at that name, start a playlist and serve the event loop until the callback has set the
 * outcome. The name is cleared after each test, because it would otherwise carry over to the next.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

#include "platform/MusicApp.h"

using platform::MusicApp;
using platform::MusicAppKind;
using platform::StartOutcome;

namespace {

// One mpris_test_player process, with the calls it logged.
class TestPlayer {
 public:
  // Waits for a line "ready <bus name>" on the player's output, so the player is on the bus once
  // this returns. When it does not start or announce itself, the bus name stays empty, which the
  // tests check before going on.
  explicit TestPlayer(const QStringList& arguments) {
    logPath_ = dir_.filePath("calls.log");
    process_.start(QStringLiteral(QS_MPRIS_TEST_PLAYER),
                   QStringList{"--log", logPath_} + arguments);
    if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(5000)) return;
    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
    if (line.startsWith("ready ")) busName_ = line.mid(6);
  }
  ~TestPlayer() { stop(); }
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    // Killed outright, so the player gets no chance to finish or answer a call. The destructor may
    // stop it again, which then does nothing.
    process_.kill();
    process_.waitForFinished(5000);
  }
  const QString& busName() const { return busName_; }
  // The calls, each as its stamp in ms and its text.
  QList<std::pair<qint64, QString>> calls() const {
    // The log is read afresh on each call, so it can be followed while the player runs. A line "12
    // Stop" becomes the pair 12 and "Stop"; lines without a stamp before the first space, such as
    // the empty piece after the last line break, are passed over.
    QList<std::pair<qint64, QString>> calls;
    QFile file(logPath_);
    if (!file.open(QIODevice::ReadOnly)) return calls;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const qsizetype space = line.indexOf(' ');
      if (space > 0)
        calls.append({line.left(space).toLongLong(), QString::fromUtf8(line.mid(space + 1))});
    }
    return calls;
  }
  QStringList callTexts() const {
    QStringList texts;
    for (const auto& call : calls()) texts.append(call.second);
    return texts;
  }

 private:
  QTemporaryDir dir_;
  QString logPath_;
  QProcess process_;
  QString busName_;
};

// Starts a playlist and serves the event loop until the start has ended.
std::optional<StartOutcome> startAndWait(const QString& name, bool fade, int ms = 15000) {
  std::optional<StartOutcome> outcome;
  MusicApp::instance().startPlaylist(name, MusicAppKind::Music, fade,
                                     [&](const StartOutcome& o) { outcome = o; });
  QDeadlineTimer deadline(ms);
  // The outcome arrives through the event loop, so blocking here would keep the start from ever
  // ending. An empty result means that the time ran out.
  while (!outcome && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return outcome;
}

class MusicAppStart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
  }
  void TearDown() override { MusicApp::setPlayerBusName({}); }
};

}  // namespace

TEST_F(MusicAppStart, fadesInTwentyStepsStopsRestoresAndActivatesTheNamedPlaylist) {
  // Quotes and a backslash show that the name reaches the player and the message unchanged. It is
  // the second playlist, hence the 2 in the path expected below.
  const QString name = "Evening \"Jazz\" 2\\";
  TestPlayer player({"--volume", "0.8", "Evening Jazz 1", name});
  ASSERT_FALSE(player.busName().isEmpty());
  MusicApp::setPlayerBusName(player.busName());

  std::optional<StartOutcome> outcome;
  MusicApp::instance().startPlaylist(name, MusicAppKind::Music, true,
                                     [&](const StartOutcome& o) { outcome = o; });
  EXPECT_TRUE(MusicApp::instance().startInProgress());
  QDeadlineTimer deadline(15000);
  while (!outcome && !deadline.hasExpired()) {
    // The callback runs inside processEvents, so whenever this line is reached the start must
    // still be in progress.
    EXPECT_TRUE(MusicApp::instance().startInProgress());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(MusicApp::instance().startInProgress());
  EXPECT_TRUE(outcome->started) << outcome->message.toStdString();
  EXPECT_EQ(outcome->message, "Started playlist \"" + name + "\" on " + player.busName());

  const auto calls = player.calls();
  // One volume query, twenty fade steps, the stop, the restored volume, then the playlist query
  // and its activation: 25 calls in all.
  ASSERT_EQ(calls.size(), 1 + 20 + 1 + 1 + 2);
  EXPECT_EQ(calls[0].second, "GetVolume 0.8");
  double last = 0.8;
  for (int step = 1; step <= 20; ++step) {
    const QString& text = calls[step].second;
    ASSERT_TRUE(text.startsWith("SetVolume ")) << text.toStdString();
    const double volume = text.mid(10).toDouble();
    // The volume falls in equal parts of the starting one: step 5 of 20 gives 0.8 * 15 / 20 = 0.6,
    // and step 20 gives 0.
    EXPECT_NEAR(volume, 0.8 * (20 - step) / 20, 1e-9);
    EXPECT_LT(volume, last);
    last = volume;
    // The stamps are in ms, so the 19 gaps checked add up to at least 4.56 s of fading.
    if (step > 1) EXPECT_GE(calls[step].first - calls[step - 1].first, 240) << step;
  }
  EXPECT_EQ(calls[20].second, "SetVolume 0");
  EXPECT_EQ(calls[21].second, "Stop");
  // The old volume returns only after the stop, so the old music is not heard again, and before
  // the activation, so the new playlist does not begin silent.
  EXPECT_EQ(calls[22].second, "SetVolume 0.8");
  EXPECT_TRUE(calls[23].second.startsWith("GetPlaylists 0 "));
  EXPECT_EQ(calls[24].second, "ActivatePlaylist /org/qstest/playlist/2 " + name);
}

TEST_F(MusicAppStart, takesTheExactNameFirstThenOneInAnyCase) {
  TestPlayer player({"top hits", "Top Hits", "Gold"});
  ASSERT_FALSE(player.busName().isEmpty());
  MusicApp::setPlayerBusName(player.busName());
  // The first playlist in the list matches too when case is ignored, so activating number 2 shows
  // that an exact match goes before list order.
  auto outcome = startAndWait("Top Hits", false);
  ASSERT_TRUE(outcome && outcome->started);
  // No playlist is spelt this way, so only the comparison without case can find Gold.
  outcome = startAndWait("GOLD", false);
  ASSERT_TRUE(outcome && outcome->started);
  EXPECT_EQ(player.callTexts().filter("Activate"),
            QStringList({"ActivatePlaylist /org/qstest/playlist/2 Top Hits",
                         "ActivatePlaylist /org/qstest/playlist/3 Gold"}));
  // Without the fade nothing else is asked.
  EXPECT_TRUE(player.callTexts().filter("Volume").isEmpty());
}

TEST_F(MusicAppStart, whatCannotStartSaysWhy) {
  TestPlayer player({"Gold"});
  TestPlayer bare({"--no-playlists"});
  ASSERT_FALSE(player.busName().isEmpty());
  ASSERT_FALSE(bare.busName().isEmpty());
  const struct {
    QString busName;
    QString playlist;
    QString why;
  } cases[] = {
      {player.busName(), "Silver", "the player " + player.busName() + " has no such playlist"},
      {bare.busName(), "Gold", "the player " + bare.busName() + " has no playlists"},
      {"org.mpris.MediaPlayer2.qstestgone", "Gold",
       "the player org.mpris.MediaPlayer2.qstestgone is not on the session bus"},
  };
  for (const auto& c : cases) {
    MusicApp::setPlayerBusName(c.busName);
    const auto outcome = startAndWait(c.playlist, false);
    ASSERT_TRUE(outcome) << c.why.toStdString();
    EXPECT_FALSE(outcome->started);
    // The reasons name the player asked, so each row builds its text from the bus name it sets.
    EXPECT_EQ(outcome->message, "Playlist \"" + c.playlist + "\" not started: " + c.why);
    EXPECT_FALSE(MusicApp::instance().startInProgress());
  }
  // The failed search for Silver must not have set off some other playlist.
  EXPECT_TRUE(player.callTexts().filter("Activate").isEmpty());
}

TEST_F(MusicAppStart, aPlayerGoneMidFadeEndsTheStart) {
  TestPlayer player({"Gold"});
  ASSERT_FALSE(player.busName().isEmpty());
  MusicApp::setPlayerBusName(player.busName());
  std::optional<StartOutcome> outcome;
  MusicApp::instance().startPlaylist("Gold", MusicAppKind::Music, true,
                                     [&](const StartOutcome& o) { outcome = o; });
  QDeadlineTimer deadline(10000);
  // Four calls are the volume query and three of the twenty steps, so the player is stopped well
  // inside the fade.
  while (player.callTexts().size() < 4 && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  player.stop();
  // The wait for the outcome gets its full time, whatever the wait for the fade used up.
  deadline.setRemainingTime(10000);
  while (!outcome && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->started);
  EXPECT_TRUE(
      outcome->message.startsWith("Playlist \"Gold\" not started: setting the volume failed"))
      << outcome->message.toStdString();
  EXPECT_FALSE(MusicApp::instance().startInProgress());
}

// With no player named, the first MPRIS name in sorted order is used, and with none on
// the bus the start says so. Other players may live on a shared bus, so this case runs
// again in a private bus of its own.
TEST_F(MusicAppStart, withoutANamedPlayerTheFirstOnTheBusIsUsed) {
  // In the first run the variable is unset, and the test starts its own program again under
  // dbus-run-session, limited to this one test. The variable set for that child sends it past this
  // branch, which keeps it from starting yet another.
  if (qEnvironmentVariableIsEmpty("QS_PRIVATE_BUS")) {
    const QString runner = QStandardPaths::findExecutable("dbus-run-session");
    if (runner.isEmpty()) GTEST_SKIP() << "no dbus-run-session";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QS_PRIVATE_BUS", "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(runner, {"--", QCoreApplication::applicationFilePath(),
                         "--gtest_filter=MusicAppStart.withoutANamedPlayerTheFirstOnTheBusIsUsed"});
    ASSERT_TRUE(child.waitForFinished(60000));
    // A Google Test program exits with a code other than 0 when a test fails, so this carries the
    // child's verdict over; its output is forwarded to show the details.
    EXPECT_EQ(child.exitCode(), 0);
    return;
  }
  MusicApp::setPlayerBusName({});
  auto outcome = startAndWait("Gold", false);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->message,
            "Playlist \"Gold\" not started: there is no MPRIS player on the session bus");

  TestPlayer first({"Gold"});
  TestPlayer second({"Gold"});
  ASSERT_FALSE(first.busName().isEmpty());
  ASSERT_FALSE(second.busName().isEmpty());
  // Either process may hold the lower name, so the expected player is worked out from the names
  // and not from the order of starting.
  const QString expected = std::min(first.busName(), second.busName());
  outcome = startAndWait("Gold", false);
  ASSERT_TRUE(outcome && outcome->started);
  EXPECT_EQ(outcome->message, "Started playlist \"Gold\" on " + expected);
  const TestPlayer& used = expected == first.busName() ? first : second;
  const TestPlayer& unused = expected == first.busName() ? second : first;
  EXPECT_EQ(used.callTexts().filter("Activate").size(), 1);
  // The other player must not receive even a query, which shows that the choice rests on the names
  // alone.
  EXPECT_TRUE(unused.callTexts().isEmpty());
}

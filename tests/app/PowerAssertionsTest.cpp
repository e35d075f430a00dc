#include <QProcess>
#include <memory>

#include "app/PowerAssertions.h"
#include "engine/builder/Builder.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "support/PrivateBus.h"
#include "support/TestStation.h"

// The power assertions against a stand-in login manager on a private bus that stands in
// for the system bus: what each lock asks for, and when its descriptor is closed.
namespace {

// Expected in the request when WakeForActivity gets true, or WakeHold::Manual through the hook.
const QString kManualReason =
    "Quillstone Scheduler is manually scheduling an audio file program for Quillstone DJ";
const QString kAutomaticReason =
    "Quillstone Scheduler is automatically scheduling an audio file program for Quillstone DJ";

class PowerOnBus : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    ASSERT_FALSE(bus_.address().isEmpty()) << "no dbus-daemon";
    systemBus_ = std::make_unique<ScopedEnvironment>("DBUS_SYSTEM_BUS_ADDRESS", bus_.address());
  }
  void TearDown() override {
    // The hook is cleared first: a test's PowerAssertions is a local of its body and is already
    // gone, so nothing may reach it through the engine any more.
    engine::SetWakeForActivityHook({});
    if (logind_.state() != QProcess::NotRunning) {
      logind_.kill();
      logind_.waitForFinished(5000);
    }
    // The bus address is put back before the base class tears the station down.
    systemBus_.reset();
    TestStation::TearDown();
  }

  // Not part of SetUp, because the extra arguments differ by test and one case runs with no login
  // manager at all.
  void startLogind(const QStringList& more = {}) {
    logind_.start(QStringLiteral(QS_LOGIND_STAND_IN),
                  QStringList{"--address", bus_.address(), "--log", home() + "/logind.log"} + more);
    ASSERT_TRUE(logind_.waitForStarted(5000));
    ASSERT_TRUE(logind_.waitForReadyRead(5000));
    ASSERT_EQ(logind_.readLine().trimmed(), "ready");
  }
  QStringList logindLines() const {
    return QString::fromUtf8(readFile(home() + "/logind.log")).split('\n', Qt::SkipEmptyParts);
  }
  bool logindSaid(const QString& line) {
    // Events must be served while polling, or this process would neither send its requests nor
    // handle the answers.
    return ServeEventsUntil([&] { return logindLines().contains(line); });
  }
  QStringList errorLines() const {
    return QString::fromUtf8(readFile(Logging::ErrorLogPath())).split('\n', Qt::SkipEmptyParts);
  }

  PrivateBus bus_;
  std::unique_ptr<ScopedEnvironment> systemBus_;
  QProcess logind_;
};

TEST_F(PowerOnBus, eachAssertionAsksForItsLockAndReplacingOneClosesIt) {
  startLogind();
  app::PowerAssertions power;
  power.TakeRunLongAssertions();
  ASSERT_TRUE(
      logindSaid("inhibit 1 idle|Quillstone Scheduler No Idle Sleep|Quillstone "
                 "Scheduler is keeping system from sleeping when user idle|block"));
  // The log line shows only that the request arrived; held() turns true once the answer is back
  // here, so it needs a wait of its own.
  ASSERT_TRUE(ServeEventsUntil([&] { return power.IOPMNoSleep->held(); }));
  // The disks have no lock here: nothing asked, one line says so.
  EXPECT_EQ(power.IOPMNoDiskSleep, nullptr);
  EXPECT_EQ(Logging::OnScreen().text().count("The disks are not kept from sleeping"), 1);

  power.WakeForActivity(true);
  ASSERT_TRUE(
      logindSaid("inhibit 2 sleep:idle|QuillstoneSchedulerScheduling|" + kManualReason + "|block"));
  ASSERT_TRUE(ServeEventsUntil([&] { return power.IOPMActivity->held(); }));
  // A second build's lock replaces the first, which is let go.
  power.WakeForActivity(false);
  // Request 3 is the replacement, and the lock to be closed is number 2.
  ASSERT_TRUE(logindSaid("inhibit 3 sleep:idle|QuillstoneSchedulerScheduling|" + kAutomaticReason +
                         "|block"));
  EXPECT_TRUE(logindSaid("closed 2"));
  ASSERT_TRUE(ServeEventsUntil([&] { return power.IOPMActivity->held(); }));
  power.BuildDone();
  EXPECT_TRUE(logindSaid("closed 3"));
  // The run-long lock stays.
  EXPECT_FALSE(logindLines().contains("closed 1"));
  // BuildDone ends only the build's lock; the idle lock taken as request 1 must outlast it.
  EXPECT_TRUE(power.IOPMNoSleep->held());
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join('\n').toStdString();
}

TEST_F(PowerOnBus, theBuilderReachesTheBuildLockThroughItsHook) {
  startLogind();
  app::PowerAssertions power;
  power.InstallBuildHook();
  // The engine knows only the hook: Manual and Automatic must end in the same requests as
  // WakeForActivity(true) and WakeForActivity(false), and Release must drop the lock.
  engine::WakeForActivity(engine::WakeHold::Manual);
  ASSERT_TRUE(
      logindSaid("inhibit 1 sleep:idle|QuillstoneSchedulerScheduling|" + kManualReason + "|block"));
  engine::WakeForActivity(engine::WakeHold::Automatic);
  ASSERT_TRUE(logindSaid("inhibit 2 sleep:idle|QuillstoneSchedulerScheduling|" + kAutomaticReason +
                         "|block"));
  // Let go before its answer came, the first lock is closed as soon as the answer comes.
  EXPECT_TRUE(logindSaid("closed 1"));
  // The pointer is tested as well, since IOPMActivity is null when there is no build lock, as the
  // end of this test shows.
  ASSERT_TRUE(ServeEventsUntil([&] { return power.IOPMActivity && power.IOPMActivity->held(); }));
  engine::WakeForActivity(engine::WakeHold::Release);
  EXPECT_TRUE(logindSaid("closed 2"));
  EXPECT_EQ(power.IOPMActivity, nullptr);
}

TEST_F(PowerOnBus, aBuildLockIsLetGoAtItsTimeOutWhileTheBuildRunsOn) {
  startLogind();
  // A short time-out, so that the lock lapses during the test without a call to BuildDone.
  app::PowerAssertions power(300);
  power.WakeForActivity(true);
  ASSERT_TRUE(ServeEventsUntil([&] { return power.IOPMActivity->held(); }));
  EXPECT_TRUE(logindSaid("closed 1"));
  // After the time-out the object is still there and only its lock is gone, unlike a release,
  // which leaves a null pointer.
  EXPECT_FALSE(power.IOPMActivity->held());
  power.BuildDone();
  // BuildDone after the time-out must not close the same lock a second time.
  EXPECT_EQ(logindLines().count("closed 1"), 1);
}

TEST_F(PowerOnBus, aRequestThatIsNotAnsweredFailsAloneAndTheNextStillAsks) {
  startLogind({"--silent", "1"});
  app::PowerAssertions power;
  power.TakeRunLongAssertions();
  ASSERT_TRUE(
      logindSaid("inhibit 1 idle|Quillstone Scheduler No Idle Sleep|Quillstone "
                 "Scheduler is keeping system from sleeping when user idle|block"));
  // The call waits out its own time-out.
  ASSERT_TRUE(ServeEventsUntil([&] { return !errorLines().isEmpty(); }, 15000));
  EXPECT_FALSE(power.IOPMNoSleep->held());
  power.WakeForActivity(true);
  ASSERT_TRUE(
      logindSaid("inhibit 2 sleep:idle|QuillstoneSchedulerScheduling|" + kManualReason + "|block"));
  ASSERT_TRUE(ServeEventsUntil([&] { return power.IOPMActivity->held(); }));
  // Still one line: an unanswered request costs only its own lock. A refusal, tested below, turns
  // off the later ones too.
  ASSERT_EQ(errorLines().size(), 1) << errorLines().join('\n').toStdString();
  EXPECT_TRUE(errorLines()[0].contains(
      "A power assertion was not taken: the login manager did not answer the request for the "
      "\"idle\" lock (org.freedesktop.DBus.Error.NoReply"))
      << errorLines()[0].toStdString();
}

TEST_F(PowerOnBus, aRefusalOrNoBusIsLoggedOnceAndLaterAssertionsAreNoOps) {
  struct Case {
    const char* name;
    bool refusing;
    const char* says;
  } const cases[] = {
      {"refused", true,
       "the login manager refused the \"idle\" lock "
       "(org.freedesktop.DBus.Error.AccessDenied: Permission denied)"},
      {"no bus", false, "there is no system bus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both logs are removed for each case, so the counts of one line below belong to that case
    // alone.
    QFile::remove(Logging::ErrorLogPath());
    QFile::remove(home() + "/logind.log");
    // Declared outside the inner block so that the false address outlasts the PowerAssertions made
    // there; it is undone at the end of the pass.
    std::unique_ptr<ScopedEnvironment> nowhere;
    if (c.refusing) {
      startLogind({"--refuse"});
    } else {
      nowhere = std::make_unique<ScopedEnvironment>("DBUS_SYSTEM_BUS_ADDRESS",
                                                    "unix:path=" + home() + "/no-such-bus");
    }
    {
      // The block destroys power before the error lines are counted, so a line written by its
      // destructor would be caught too.
      app::PowerAssertions power;
      power.TakeRunLongAssertions();
      // The first failure must be in before the next calls, which are to find the assertions
      // already off.
      ASSERT_TRUE(ServeEventsUntil([&] { return !errorLines().isEmpty(); }));
      power.WakeForActivity(true);
      power.WakeForActivity(false);
      power.BuildDone();
      // The condition is never true, so events are served for the whole time and a late second
      // error or request has a chance to show.
      ServeEventsUntil([] { return false; }, 300);
      EXPECT_FALSE(power.IOPMNoSleep->held());
    }
    ASSERT_EQ(errorLines().size(), 1) << errorLines().join('\n').toStdString();
    EXPECT_TRUE(errorLines()[0].contains("Power assertions are off for this run: "));
    EXPECT_TRUE(errorLines()[0].contains(c.says)) << errorLines()[0].toStdString();
    // Only the first request reached the login manager.
    if (c.refusing) EXPECT_EQ(logindLines().size(), 1) << logindLines().join('\n').toStdString();
    logind_.kill();
    logind_.waitForFinished(5000);
  }
}

}  // namespace

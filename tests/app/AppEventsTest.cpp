/*
 * Tests the event service from both ends: AppEvents runs in this process on a private D-Bus
 * session bus, and a child process sends it an event and reports the answer through its exit code
 * and output. The fixture puts the private bus's address in the environment, where the children
 * inherit it. As the service answers from this process's event loop, waits go through
 * ServeEventsUntil(); a plain blocking wait would leave the child unanswered. Some tests run real
 * builds, others record the requests through recordBuilds(), and a few call AppEvents::handle()
 * directly and need no child.
 */
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/AppEvents.h"
#include "app/InstanceLock.h"
#include "clock/BuildStarter.h"
#include "engine/builder/BuildStation.h"
#include "engine/builder/Builder.h"
#include "engine/output/ItemLine.h"
#include "engine/timing/TrackProperties.h"
#include "library/MenuLists.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/Fifo.h"
#include "support/PrivateBus.h"
#include "trackprep/TrackPrepRun.h"

// The application's events on a private session bus: the service runs in this process
// on a station of sox tones, and the real `quillstone-scheduler --send` is the sender.
namespace {

// An exitCode of -1 means that the child did not end in time or did not exit normally.
struct SendRun {
  int exitCode = -1;
  QString out, err;
};

// One `quillstone-scheduler` run; the test's event loop is served while it runs, as the
// service that answers it lives in this process.
class Sender {
 public:
  // Starts the child at once; result() collects it later, so a test can act while the child still
  // waits for its answer. asUser runs inside the child before the program is loaded.
  explicit Sender(const QStringList& arguments, std::function<void()> asUser = {},
                  const QString& program = QStringLiteral(QS_SCHEDULER)) {
    // Has to come before start(), which is what creates the child.
    if (asUser) process_.setChildProcessModifier(std::move(asUser));
    process_.start(program, arguments);
  }
  // Ends a child that is still running, for instance after a timeout or a failed assertion, so
  // that none outlives its test.
  ~Sender() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }
  bool finished() const { return process_.state() == QProcess::NotRunning; }
  SendRun result(int milliseconds = 60000) {
    ServeEventsUntil([this] { return finished(); }, milliseconds);
    SendRun run;
    // On a timeout the result keeps its defaults, -1 and empty texts, and the child is left to the
    // destructor.
    if (!finished()) return run;
    // After a crash QProcess's exit code means nothing, so it is replaced by -1.
    run.exitCode = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    run.out = QString::fromUtf8(process_.readAllStandardOutput());
    run.err = QString::fromUtf8(process_.readAllStandardError());
    return run;
  }

 private:
  QProcess process_;
};

// The temporary Sender lives until result() has returned, so this call waits for the child to end.
SendRun send(const QStringList& arguments) { return Sender(arguments).result(); }

struct StartedBuild {
  int program, slot;
  bool manual;
};

// The common ground of the tests: a library of three tracks and two programs, Overnight as program
// 0 and Morning Show as program 1. A test calls recordBuilds() if it wants no real builds, then
// startEvents(), unless it is about a service that is not running.
class EventsOnBus : public BuildStation {
 protected:
  void SetUp() override {
    BuildStation::SetUp();
    // A fatal failure in SetUp() keeps the test body from running, so a machine without the daemon
    // gives one clear message.
    ASSERT_FALSE(bus_->address().isEmpty()) << "no dbus-daemon";
    // Set before any child is started, as a child takes its environment from this process.
    sessionBus_ = std::make_unique<ScopedEnvironment>("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    writeLibrary(3);
    addProgram("Overnight", {scriptLine({"pick", "", "", "", "u", "Hits"})}, 0);
    // Two starts, at slots 12 and 36. An event counts them from 1, so "Morning Show|2" means slot
    // 36.
    addProgram("Morning Show", {scriptLine({"pick", "", "", "", "u", "Hits"})}, 12).starttime =
        "12/36";
  }
  void TearDown() override {
    // The service goes first, while the bus address and the objects its callbacks use still exist.
    // The build starter is put back next, since the recorder captures this fixture.
    events_.reset();
    Module1::ResetBuildStarter();
    // A test that held a build may leave the flag set, and it would then look like a running build
    // to the next test in this process.
    Module1::Scheduling = false;
    sessionBus_.reset();
    BuildStation::TearDown();
  }

  // Showing the window is just counted, and the opening query answers with a flag that the test
  // sets.
  void startEvents() {
    events_ = std::make_unique<app::AppEvents>();
    events_->setShowWindow([this] { ++windowShown; });
    events_->setOpeningQuery([this] { return opening; });
    ASSERT_TRUE(events_->start()) << errorLog().toStdString();
  }
  // Builds are recorded, not run; each ends when the test says.
  void recordBuilds() {
    Module1::SetBuildStarter(
        [this](int program, int slot, bool manual, const Module1::BuildDone& done) {
          // Program and slot are indexes counted from 0, as the build starter receives them, not
          // the position counted from 1 that the event carries.
          builds.push_back({program, slot, manual});
          // The flag is set as for a real build, so that a request arriving while the build is
          // held finds one running.
          Module1::Scheduling = true;
          // A held build stays open: done is stored, and the test later clears the flag and calls
          // it.
          if (holdBuilds) {
            heldBuild = done;
            return;
          }
          // Cleared before done() is called, so whoever acts on the answer finds no build running.
          Module1::Scheduling = false;
          done(true);
        });
  }

  // Made with the fixture, before SetUp() runs, so that a derived fixture can replace it before
  // its address is read.
  std::unique_ptr<PrivateBus> bus_ = std::make_unique<PrivateBus>();
  std::unique_ptr<ScopedEnvironment> sessionBus_;
  std::unique_ptr<app::AppEvents> events_;
  int windowShown = 0;
  bool opening = false;
  std::vector<StartedBuild> builds;
  bool holdBuilds = false;
  Module1::BuildDone heldBuild;
};

TEST_F(EventsOnBus, buildProgramBuildsTheNamedStartAndAnswersOnceTheBuildHasEnded) {
  startEvents();
  const SendRun run = send({"--send", "Bpgm", "Morning Show|2"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString() << log().toStdString();
  EXPECT_EQ(run.out, "true\n");
  // The answer came after the build: its hand-off is there, for the second start.
  EXPECT_EQ(engine::LastBuildOutcome().end, engine::builder::BuildEnd::Completed);
  // The hand-off file separates its items with carriage returns.
  const QStringList items =
      QString::fromUtf8(readFile(handOffPath())).split('\r', Qt::SkipEmptyParts);
  ASSERT_FALSE(items.isEmpty()) << log().toStdString();
  // HourArray[36] is the hour of the second start; the first start would give HourArray[12].
  EXPECT_EQ(ItemLine::field(items[0], 14), "Morning Show " + Module1::HourArray[36]);
  EXPECT_EQ(Module1::programnumber, 1);
  EXPECT_TRUE(Module1::FormatSet[1]->ManualBuild);
  EXPECT_TRUE(log().contains("Build Program event: building \"Morning Show\" for start time 2."));
}

// A caller that sends each build when the last one was answered is never told "Busy".
TEST_F(EventsOnBus, buildRequestsSentEachOnTheLastOnesAnswerAreAllTaken) {
  startEvents();
  // Every request is sent after the previous child has ended, so four builds follow one another
  // with no pause added between them.
  for (const char* request : {"Morning Show|1", "Overnight", "Morning Show|2", "Overnight"}) {
    const SendRun run = send({"--send", "Bpgm", request});
    EXPECT_EQ(run.out, "true\n") << request << ": " << run.err.toStdString();
  }
  EXPECT_FALSE(errorLog().contains("Build Program event refused")) << errorLog().toStdString();
}

// The clock's own build (the start-up build, say) has ended but the build watcher has not
// ticked since: a request then is taken, as no build runs.
TEST_F(EventsOnBus, aRequestRightAfterAnotherBuildEndedIsTakenBeforeTheWatcherTicks) {
  startEvents();
  // Started directly and not by an event, so the service has no request of its own waiting for
  // this build's end.
  Module1::StartBuild(0, 0, false);
  // stopScheduling tells that the build has ended, while Scheduling still says that one runs. The
  // request below has to arrive in this gap.
  ASSERT_TRUE(ServeEventsUntil([] { return Module1::stopScheduling; }, 60000));
  ASSERT_TRUE(Module1::Scheduling);  // its end not yet recorded
  const SendRun run = send({"--send", "Bpgm", "Morning Show|1"});
  EXPECT_EQ(run.out, "true\n") << run.err.toStdString();
  EXPECT_FALSE(errorLog().contains("Build Program event refused")) << errorLog().toStdString();
  // The new build was taken and its end recorded too, so the flag is down when the sender has its
  // answer.
  EXPECT_FALSE(Module1::Scheduling);
}

TEST_F(EventsOnBus, buildProgramFindsTheStartOrRefusesWithTheReason) {
  recordBuilds();
  startEvents();
  // The cases cover a name in other letter case, a position past the last start, an empty name, an
  // unknown name, and a parameter of 1001 characters, one over the limit of 1000.
  const struct {
    QString parameter;
    int slot;  // -1: nothing built
    QString out, err;
  } cases[] = {
      {"morning show|1", 12, "true\n", ""},
      {"Morning Show|3", -1, "",
       "program \"Morning Show\" has no start time 3 (it has 2) "
       "(org.quillstone.Scheduler.Error.NoSuchStartTime)"},
      {"|0", -1, "", "no program is named \"\" (org.quillstone.Scheduler.Error.NoSuchProgram)"},
      {"Evening News|1", -1, "",
       "no program is named \"Evening News\" (org.quillstone.Scheduler.Error.NoSuchProgram)"},
      {QString(1001, 'M'), -1, "",
       "the parameter is longer than 1000 characters (org.freedesktop.DBus.Error.InvalidArgs)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter.left(40).toStdString());
    // Emptied for each case, so a build left from the case before cannot satisfy the size check.
    builds.clear();
    // The event's name is sent in lower case here and is still taken as "Bpgm", the form the log
    // uses below.
    const SendRun run = send({"--send", "bpgm", c.parameter});
    // A refusal ends the sender with 1 and puts the reason on its error output; an answered event
    // ends with 0.
    EXPECT_EQ(run.exitCode, c.slot < 0 ? 1 : 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err.trimmed().toStdString(), c.err.toStdString());
    ASSERT_EQ(builds.size(), c.slot < 0 ? 0u : 1u);
    if (c.slot >= 0) {
      // Index 1 is Morning Show, as the fixture adds Overnight first.
      EXPECT_EQ(builds[0].program, 1);
      EXPECT_EQ(builds[0].slot, c.slot);
      EXPECT_TRUE(builds[0].manual);
    }
  }
  // Its line comes within a second of the other refusal of its kind.
  EXPECT_TRUE(ServeEventsUntil([this] {
    return errorLog().contains(
        "Build Program event refused: no program is named \"Evening "
        "News\"");
  }));
  EXPECT_TRUE(errorLog().contains("Event \"Bpgm\" refused: its parameter of 1001 characters"));
}

TEST_F(EventsOnBus, aNameWithControlCharactersIsLoggedWithThemVisible) {
  recordBuilds();
  startEvents();
  // A line break, a carriage return, an escape sequence and a right-to-left override. Written raw,
  // the text after the line break would start a line of its own that looks like a log entry with a
  // time.
  const QString name = QStringLiteral("Evil\n12:00:00 FORGED\r\x1b[31m\u202Eodd");
  const SendRun run = send({"--send", "Bpgm", name});
  EXPECT_EQ(run.exitCode, 1);
  // Each control character is expected as readable text: the line break, for example, becomes a
  // backslash and the letter n.
  const QString visible = QStringLiteral("Evil\\n12:00:00 FORGED\\r\\e[31m\\u202Eodd");
  // The refusal appears in both logs, so the escaping is checked in each.
  for (const QString& text : {errorLog(), log()}) {
    EXPECT_TRUE(text.contains("no program is named \"" + visible + '"')) << text.toStdString();
    EXPECT_FALSE(text.contains(u'\x1b'));
    EXPECT_FALSE(text.contains(QChar(0x202E)));
    EXPECT_FALSE(text.contains("FORGED\r"));
    EXPECT_FALSE(text.contains("\n12:00:00 FORGED"));
  }
}

// A flood of one refusal is one line a second; the calls left out are counted.
TEST_F(EventsOnBus, aFloodOfOneRefusalIsLoggedOnceASecondWithACount) {
  recordBuilds();
  startEvents();
  // These calls go out without waiting for answers, so hundreds can be pending together; --send
  // would wait for each one. The connection's name is needed again to close it at the end.
  QDBusConnection caller = QDBusConnection::connectToBus(bus_->address(), "flood");
  ASSERT_TRUE(caller.isConnected());
  constexpr int kCalls = 500;
  std::vector<QDBusPendingCall> calls;
  for (int i = 0; i < kCalls; ++i) {
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.quillstone.Scheduler", "/org/quillstone/Scheduler",
                                       "org.quillstone.Scheduler", "Bpgm");
    call << QStringLiteral("Nobody");
    calls.push_back(caller.asyncCall(call, 60000));
  }
  // The loop has to run for the service to answer and also for the caller to receive the answers.
  ASSERT_TRUE(ServeEventsUntil(
      [&] {
        return std::all_of(calls.begin(), calls.end(),
                           [](const QDBusPendingCall& c) { return c.isFinished(); });
      },
      60000));
  for (const QDBusPendingCall& c : calls) EXPECT_TRUE(c.isError());
  // The count in front is optional, because a refusal that is logged at once has none.
  const QRegularExpression line(
      "(?:Refused (\\d+) more times within a second: )?Build Program event refused: no "
      "program is named \"Nobody\"");
  // Adds up the refusals that the log accounts for: a line without a count stands for one call, a
  // line with a count for that many. A first line and then "Refused 499 more times" make 500 calls
  // in two lines.
  const auto counted = [&] {
    int total = 0, lines = 0;
    for (auto m = line.globalMatch(errorLog()); m.hasNext(); ++lines) {
      const auto match = m.next();
      total += match.captured(1).isEmpty() ? 1 : match.captured(1).toInt();
    }
    return std::pair{total, lines};
  };
  // The last count may be written after the last call was answered, so the log gets up to ten
  // seconds to reach the total.
  ServeEventsUntil([&] { return counted().first >= kCalls; }, 10000);
  const auto [total, lines] = counted();
  // Equality shows that no call is lost from the count and none is counted twice.
  EXPECT_EQ(total, kCalls) << errorLog().toStdString();
  // The bound leaves room for a slow run that spreads over many seconds, yet is far below one line
  // a call.
  EXPECT_LE(lines, 40);
  QDBusConnection::disconnectFromBus("flood");
}

TEST_F(EventsOnBus, buildProgramReadsThePositionAsTheNumberItStartsWith) {
  recordBuilds();
  startEvents();
  // What follows the first bar is read as a leading number. "2nd" and " 2|9" both give 2 and so
  // slot 36, while a missing, zero, negative or unreadable number gives the first start, slot 12.
  const struct {
    QString parameter;
    int slot;
  } cases[] = {
      {"Morning Show", 12},      {"Morning Show|", 12},    {"Morning Show|0", 12},
      {"Morning Show|-4", 12},   {"Morning Show|abc", 12}, {"Morning Show|2nd", 36},
      {"Morning Show| 2|9", 36}, {"MORNING SHOW|2", 36},
  };
  for (const auto& c : cases) {
    builds.clear();
    std::optional<platform::EventReply> reply;
    // Called without the bus. The recorder ends its build at once, so the reply must be there when
    // handle() returns.
    events_->handle("Bpgm", c.parameter, [&](const platform::EventReply& r) { reply = r; });
    ASSERT_TRUE(reply) << c.parameter.toStdString();
    EXPECT_EQ(reply->kind, platform::EventReply::Kind::Boolean) << c.parameter.toStdString();
    ASSERT_EQ(builds.size(), 1u) << c.parameter.toStdString();
    EXPECT_EQ(builds[0].slot, c.slot) << c.parameter.toStdString();
  }
  // A start entry that is no slot is no start time either; an empty one still counts
  // its place, as the clock's walk counts it.
  const struct {
    // In "12//36" the empty entry is position 2, so 36 is reached as position 3. In "/36" the
    // first entry is empty, so a request without a position finds no start. 99 is no slot.
    QString starttime, parameter;
    int slot;  // -1: no such start time
  } entries[] = {
      {"12/99", "Morning Show|2", -1},
      {"12//36", "Morning Show|2", -1},
      {"12//36", "Morning Show|3", 36},
      {"/36", "Morning Show", -1},
  };
  for (const auto& c : entries) {
    SCOPED_TRACE((c.starttime + " " + c.parameter).toStdString());
    // The program's starts are replaced in place, so the next request is looked up in the new
    // list.
    Module1::FormatSet[1]->starttime = c.starttime;
    builds.clear();
    std::optional<platform::EventReply> reply;
    events_->handle("Bpgm", c.parameter, [&](const platform::EventReply& r) { reply = r; });
    ASSERT_TRUE(reply);
    if (c.slot < 0) {
      EXPECT_EQ(reply->errorName, "org.quillstone.Scheduler.Error.NoSuchStartTime");
      EXPECT_TRUE(builds.empty());
    } else {
      ASSERT_EQ(builds.size(), 1u);
      EXPECT_EQ(builds[0].slot, c.slot);
    }
  }
}

TEST_F(EventsOnBus, aBuildRequestDuringABuildIsBusyAndTheFirstIsAnsweredWhenItEnds) {
  recordBuilds();
  holdBuilds = true;
  startEvents();
  // A Sender object and not send(), which would wait for an answer that cannot come while the
  // build is held.
  Sender first({"--send", "Bpgm", "Morning Show|2"});
  // The second request must not leave before the first build is recorded, or it might be the one
  // that is taken.
  ASSERT_TRUE(ServeEventsUntil([&] { return !builds.empty(); }));

  const SendRun second = send({"--send", "Bpgm", "Overnight"});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_TRUE(second.err.contains("org.quillstone.Scheduler.Error.Busy"))
      << second.err.toStdString();
  // Still the first build alone: the refused request is not queued for later.
  EXPECT_EQ(builds.size(), 1u);
  // Other events are answered while the build runs.
  EXPECT_EQ(send({"--send", "rapp"}).out, "true\n");
  // The first caller has had no answer yet, neither from the refusal nor from the window event.
  EXPECT_FALSE(first.finished());

  // Ends the held build in the recorder's own order, first the flag and then the callback, which
  // releases the first answer.
  Module1::Scheduling = false;
  heldBuild(true);
  const SendRun run = first.result();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "true\n");
  EXPECT_TRUE(errorLog().contains("Build Program event refused: a build is running"));

  // While a quit waits for a build, no other is started either.
  Module1::SetQuitPending(true);
  std::optional<platform::EventReply> reply;
  events_->handle("Bpgm", "Overnight", [&](const platform::EventReply& r) { reply = r; });
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->errorName, "org.quillstone.Scheduler.Error.Busy");
  EXPECT_EQ(builds.size(), 1u);
}

TEST_F(EventsOnBus, aCallOfTheWrongShapeIsAnErrorAndBuildsNothing) {
  recordBuilds();
  startEvents();
  // A number in place of the text, two arguments, none at all, a method that the interface lacks,
  // and a foreign interface. --send cannot make such calls, so dbus-send does.
  const struct {
    QStringList call;
    QString error;
  } cases[] = {
      {{"org.quillstone.Scheduler.Bpgm", "int32:2"}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {{"org.quillstone.Scheduler.Bpgm", "string:Morning Show", "string:2"},
       "org.freedesktop.DBus.Error.InvalidArgs"},
      {{"org.quillstone.Scheduler.Bpgm"}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {{"org.quillstone.Scheduler.quit"}, "org.freedesktop.DBus.Error.UnknownMethod"},
      {{"org.example.Other.Bpgm", "string:Morning Show"},
       "org.freedesktop.DBus.Error.UnknownInterface"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call.join(' ').toStdString());
    // With --print-reply, dbus-send waits for the reply and reports an error reply; without it,
    // the call would end before any error was seen.
    Sender dbusSend(QStringList{"--session", "--print-reply", "--dest=org.quillstone.Scheduler",
                                "/org/quillstone/Scheduler"} +
                        c.call,
                    {}, "dbus-send");
    const SendRun run = dbusSend.result();
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
  }
  // Checked after all the cases, since none of them may have reached the build starter.
  EXPECT_TRUE(builds.empty());
  // What the service offers is described to whoever asks.
  Sender introspect({"--session", "--print-reply", "--dest=org.quillstone.Scheduler",
                     "/org/quillstone/Scheduler", "org.freedesktop.DBus.Introspectable.Introspect"},
                    {}, "dbus-send");
  const QString xml = introspect.result().out;
  EXPECT_TRUE(xml.contains("<method name=\"Bpgm\">")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<method name=\"cssm\">"));
}

TEST_F(EventsOnBus, aBuildThatIsRefusedAnswersFalse) {
  // This starter declines the build by calling done(false) at once.
  Module1::SetBuildStarter([](int, int, bool, const Module1::BuildDone& done) { done(false); });
  startEvents();
  const SendRun run = send({"--send", "Bpgm", "Morning Show|1"});
  // A build that was not made is still an answered event: the output says "false" and the exit
  // code stays 0, unlike an error reply.
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "false\n");
}

TEST_F(EventsOnBus, aBuildLockThatCannotBeTakenAnswersWithTheReason) {
  const QString lock = supportFolder() + "/Build.lock";
  // A folder in the lock's place cannot be locked, which is a different failure from a lock that
  // is held.
  ASSERT_TRUE(QDir().mkpath(lock));
  startEvents();
  const SendRun run = send({"--send", "Bpgm", "Morning Show|1"});
  EXPECT_EQ(run.exitCode, 1);
  const QString reason = "the build lock " + lock + " is a folder";
  EXPECT_EQ(run.err, reason + " (org.quillstone.Scheduler.Error.CannotBuild)\n")
      << run.err.toStdString();
  EXPECT_TRUE(log().contains("Build Program event refused: " + reason)) << log().toStdString();

  // A lock that another build holds is no fault of the station: the answer stays false.
  ASSERT_TRUE(QDir(lock).removeRecursively());
  // The test itself holds the lock as another build would. tryLock(0) does not wait, as nobody
  // should have it now.
  QLockFile otherBuild(lock);
  ASSERT_TRUE(otherBuild.tryLock(0));
  const SendRun held = send({"--send", "Bpgm", "Morning Show|1"});
  EXPECT_EQ(held.out, "false\n") << held.err.toStdString();
}

TEST_F(EventsOnBus, showWindowSilenceMessageAndTrackPrepAnswer) {
  startEvents();
  // While the opening query says true, the event is answered with true but the window is not
  // shown; the same event shows it once the flag is down.
  opening = true;
  SendRun run = send({"--send", "RAPP"});
  EXPECT_EQ(run.out, "true\n");
  EXPECT_EQ(windowShown, 0);
  opening = false;
  run = send({"--send", "rapp"});
  EXPECT_EQ(run.out, "true\n");
  EXPECT_EQ(windowShown, 1);

  // No silence message is set yet, so the answer is an empty text and the output is just its line
  // end.
  run = send({"--send", "cssm"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "\n");
  events_->setSilenceMessage([] { return QString("12/17/2026 6:00:00 AM Silence on Studio A"); });
  EXPECT_EQ(send({"--send", "cssm"}).out, "12/17/2026 6:00:00 AM Silence on Studio A\n");

  // Without a track-prep handler the event exists but cannot be served, which is an error and not
  // "false".
  run = send({"--send", "tprp", "Loud"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("org.quillstone.Scheduler.Error.NotAvailable"));
  QStringList asked;
  // The handler gets the parameter whole, with playlist and preset not yet split, and its own
  // answer decides between "true" and "false".
  events_->setTrackPrep([&](const QString& parameter, const std::function<void(bool)>& reply) {
    asked << parameter;
    reply(parameter.startsWith("Loud"));
  });
  EXPECT_EQ(send({"--send", "tprp", "Loud:Jazz"}).out, "true\n");
  EXPECT_EQ(send({"--send", "tprp", "Soft"}).out, "false\n");
  EXPECT_EQ(asked, QStringList({"Loud:Jazz", "Soft"}));

  run = send({"--send", "quit"});
  // An unknown event name ends with 2, so a script can tell it from a refusal, which ends with 1.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains("Unknown event \"quit\""));
}

// "tprp" prepares the named playlist with the named preset and answers once the run has
// ended; an unknown preset answers false and prepares nothing.
TEST_F(EventsOnBus, trackPrepEventPreparesThePlaylistThenAnswers) {
  writeLibrary(3, {"Rock"});
  // The two lists run in parallel: the row with the track count and the plain name share an index,
  // 3 for Rock, after two empty rows.
  Module1::ITPlaylists = {"", "", "Hits [3]", "Rock [3]"};
  Module1::ExistingPlaylists = {"", "", "Hits", "Rock"};
  startEvents();
  // The real track-prep queue is used here, so the run writes to the tone files.
  events_->setTrackPrep(&ProcessOverlaps::QueuePresetRun);
  const QString track = home() + "/Audio/track2.wav";

  SendRun run = send({"--send", "tprp", "Nothing Like It:Rock"});
  // The part before the colon names the preset. None has this name, and the read below shows that
  // the track was left without stored properties.
  EXPECT_EQ(run.out, "false\n") << run.err.toStdString();
  TrackProperties values;
  EXPECT_EQ(SaveRestoreResources::ReadProperties(track, values),
            SaveRestoreResources::TrailerStatus::NotFound);

  run = send({"--send", "tprp", "Heavy Overlap:Rock"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, "true\n");
  ASSERT_EQ(SaveRestoreResources::ReadProperties(track, values),
            SaveRestoreResources::TrailerStatus::Found)
      << errorLog().toStdString();
  // The values stored in the track show that the run reached the file.
  EXPECT_EQ(values.process, "180:-3:50:36:20");
  // With no job pending right after the answer, the reply cannot have been sent when the run was
  // merely queued.
  EXPECT_FALSE(trackprep::JobsPending()) << "the answer came after the run";
}

TEST_F(EventsOnBus, withoutARunningCopyOrABusSendSaysSoAndEndsWithOne) {
  // startEvents() is not called in this test, so the bus is there but nothing owns the service's
  // name.
  SendRun run = send({"--send", "rapp"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.trimmed(),
            "Quillstone Scheduler is not running (nothing owns org.quillstone.Scheduler on the "
            "session bus).");
  {
    // A socket path where no bus listens. The block limits the changed address to this one send.
    ScopedEnvironment nowhere("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home() + "/no-bus");
    run = send({"--send", "Bpgm", "Morning Show"});
  }
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.startsWith("The event was not sent: there is no session bus"))
      << run.err.toStdString();
}

TEST_F(EventsOnBus, withoutABusOrWithTheNameTakenEventsAreOffAndSaidOnce) {
  startEvents();
  // Runs on the same bus as the first copy, where the service name already has an owner.
  app::AppEvents second;
  EXPECT_FALSE(second.start());
  {
    ScopedEnvironment nowhere("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home() + "/no-bus");
    app::AppEvents third;
    EXPECT_FALSE(third.start());
  }
  EXPECT_TRUE(
      errorLog().contains("Events from other programs are off: the name "
                          "org.quillstone.Scheduler is taken"));
  EXPECT_EQ(errorLog().count("Events from other programs are off: there is no session bus"), 1);
  // The first copy still answers.
  EXPECT_EQ(send({"--send", "rapp"}).out, "true\n");
}

// A named instance adds its name to the service name. Characters other than letters, digits and
// underscores become underscores, and a leading digit gets one in front, as a part of a bus name
// may not start with a digit: "2" becomes "_2".
TEST_F(EventsOnBus, anExtraInstanceAnswersOnItsOwnName) {
  EXPECT_EQ(platform::EventBus::serviceName(""), "org.quillstone.Scheduler");
  EXPECT_EQ(platform::EventBus::serviceName("North"), "org.quillstone.Scheduler.North");
  EXPECT_EQ(platform::EventBus::serviceName("north-2 b"), "org.quillstone.Scheduler.north_2_b");
  EXPECT_EQ(platform::EventBus::serviceName("2"), "org.quillstone.Scheduler._2");
  // The part after "--" is the instance's name, read when the events start. The display name is
  // then set back, and the service keeps the name it took.
  Module1::KVDisplayName = "Quillstone Scheduler--North";
  startEvents();
  Module1::KVDisplayName = "Quillstone Scheduler";
  // The default instance's sender finds no default instance.
  EXPECT_EQ(send({"--send", "rapp"}).exitCode, 1);
  // The sender waits in an event loop of its own, which the service here answers in.
  const platform::EventReply reply = platform::EventBus::send("North", "rapp", {}, 5000);
  EXPECT_EQ(reply.kind, platform::EventReply::Kind::Boolean);
  EXPECT_EQ(windowShown, 1);
}

TEST_F(EventsOnBus, aSecondCopyShowsTheFirstsWindowAndCommandLineBuildsAreRefused) {
  startEvents();
  app::InstanceLock lock;
  ASSERT_TRUE(lock.acquire());
  EXPECT_TRUE(app::InstanceLock::heldByAnother());
  app::InstanceLock secondCopy;
  // Being in the same process does not help: a second lock object is refused while the first holds
  // the file.
  EXPECT_FALSE(secondCopy.acquire());
  // A result of 0 means that the running copy was asked to show its window, which the count below
  // confirms.
  EXPECT_EQ(app::InstanceLock::RefuseStart(), 0);
  EXPECT_EQ(windowShown, 1);

  const SendRun build = send({"--build", "Morning Show"});
  // Exit code 3 marks a build refused because of a running copy; the missing hand-off file shows
  // that nothing was built.
  EXPECT_EQ(build.exitCode, 3);
  EXPECT_TRUE(
      build.err.contains("Quillstone Scheduler is running for this station; ask it to "
                         "build with --send Bpgm \"Morning Show|N\""))
      << build.err.toStdString();
  EXPECT_FALSE(QFile::exists(handOffPath()));
}

TEST_F(EventsOnBus, aLockLeftByAProcessThatHasEndedIsTakenOver) {
  // The first line of the lock file is the owner's process id. The test relies on no running
  // process having 999999.
  ASSERT_TRUE(writeFile(app::InstanceLock::path(), "999999\nquillstone-scheduler\n\n"));
  EXPECT_FALSE(app::InstanceLock::heldByAnother());
  app::InstanceLock lock;
  EXPECT_TRUE(lock.acquire());
}

TEST_F(EventsOnBus, somethingElseInPlaceOfTheLockIsNamedAndNoRunningCopyIsAsked) {
  // The service runs so that a wrongly sent request to show the window would be counted in
  // windowShown.
  startEvents();
  const QString path = app::InstanceLock::path();
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  // The order of the cases matters, as each arrange step removes what the one before left at the
  // path: a folder, then a FIFO, then an ordinary file.
  const struct {
    std::function<void()> arrange;
    QString what;
  } cases[] = {
      {[&] { ASSERT_TRUE(QDir().mkpath(path)); }, "a folder"},
      {[&] {
         ASSERT_TRUE(QDir(path).removeRecursively());
         ASSERT_TRUE(makeFifo(path));
       },
       "a FIFO, device or socket"},
      {[&] {
         ASSERT_TRUE(QFile::remove(path));
         ASSERT_TRUE(writeFile(path, "notes of another program\n"));
       },
       "a file that is not a lock file"},
  };
  for (const auto& c : cases) {
    c.arrange();
    app::InstanceLock lock;
    // Set to the opposite of what is expected, so calls that never ran cannot pass the checks.
    bool acquired = true, held = true;
    int exitCode = -1;
    testing::internal::CaptureStderr();
    // Opening a FIFO can block until its other end is opened, so the three calls run inside a
    // helper made for that, and its result is checked as well.
    EXPECT_TRUE(runBesideFifo(path, [&] {
      acquired = lock.acquire();
      held = app::InstanceLock::heldByAnother();
      exitCode = app::InstanceLock::RefuseStart();
    })) << c.what.toStdString();
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_FALSE(acquired) << c.what.toStdString();
    EXPECT_FALSE(held) << c.what.toStdString();
    // Not 0 as with a running copy: the start fails, and the message names the path and what was
    // found there.
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(said, "Quillstone Scheduler cannot start: " + path + " is " + c.what +
                        ", not the lock of a running copy; remove it to start\n");
  }
  EXPECT_EQ(windowShown, 0);
}

// Another user of the machine may reach the bus, but not the events.
class EventsOnSharedBus : public EventsOnBus {
 protected:
  void SetUp() override {
    // Changing to another user in the child needs root, so without it the test is skipped, not
    // failed.
    if (::getuid() != 0) GTEST_SKIP() << "a second user needs root";
    // Replaced before the base SetUp(), which reads the bus's address. With true, the bus lets
    // other users connect, so the refusal has to come from the service itself.
    bus_ = std::make_unique<PrivateBus>(true);
    EventsOnBus::SetUp();
  }
};

TEST_F(EventsOnSharedBus, aCallerOfAnotherUserIsDenied) {
  recordBuilds();
  startEvents();
  Sender nobody({"--send", "Bpgm", "Morning Show|1"}, [] {
    // The group is changed first, since after setuid() the process may no longer change it. Exit
    // code 99 keeps a failed change apart from the expected 1, and _exit() skips the exit handlers
    // copied from the test process.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
  });
  const SendRun run = nobody.result();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.trimmed(),
            "only processes of this user may send events "
            "(org.freedesktop.DBus.Error.AccessDenied)");
  EXPECT_TRUE(builds.empty());
  // The colon begins the caller's unique bus name, which differs from run to run, so just the
  // parts around it are compared.
  EXPECT_TRUE(errorLog().contains("Event \"Bpgm\" from :") &&
              errorLog().contains("(user 65534) refused: not our user"))
      << errorLog().toStdString();
  // Our own user is answered on the same bus.
  EXPECT_EQ(send({"--send", "rapp"}).out, "true\n");
}

}  // namespace

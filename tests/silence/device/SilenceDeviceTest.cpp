// The silence sensor on real inputs: a PulseAudio server of the test's own, started as a
// child before the application object (Qt reaches the sound server once per process),
// with two pipe sources named alike, fed in real time by the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cmath>
#include <thread>

#include "log/Logging.h"
#include "platform/AudioInput.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"
#include "support/FreshProcess.h"
#include "support/RecordingSilenceDisplay.h"
#include "support/TestEnvironment.h"
#include "support/TestStation.h"

namespace {

QTemporaryDir* serverDir = nullptr;
// The server's folder: its socket, its FIFOs, the HOME it runs with.
QString serverRoot;
QProcess* server = nullptr;

QString socketPath() { return serverRoot + "/native"; }
QString fifoPath(const QString& source) { return serverRoot + "/" + source; }

QString pipeSourceArgs(const QString& name) {
  return QString(
             "source_name=%1 file=%2 format=s16le rate=48000 channels=2 "
             "source_properties=device.description=Studio")
      .arg(name, fifoPath(name));
}

QProcessEnvironment serverEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", serverRoot);
  env.insert("XDG_RUNTIME_DIR", serverRoot + "/run");
  env.insert("PULSE_SERVER", "unix:" + socketPath());
  return env;
}

// Starts the server in serverRoot (made when there is none), as a start or a restart.
bool startServer() {
  if (!serverDir) {
    serverDir = new QTemporaryDir;
    serverRoot = serverDir->path();
  }
  QDir().mkpath(serverRoot + "/run");
  delete server;
  server = new QProcess;
  // Off the session bus, so servers of tests running side by side do not see each other.
  QProcessEnvironment env = serverEnvironment();
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  server->setProcessEnvironment(env);
  server->setProcessChannelMode(QProcess::MergedChannels);
  server->setStandardOutputFile(serverRoot + "/server.log");
  server->start("pulseaudio",
                {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-L",
                 "module-native-protocol-unix auth-anonymous=1 socket=" + socketPath(), "-L",
                 "module-pipe-source " + pipeSourceArgs("in1"), "-L",
                 "module-pipe-source " + pipeSourceArgs("in2"), "-L", "module-null-sink"});
  if (!server->waitForStarted(30000)) return false;
  QDeadlineTimer deadline(60000);
  while (!deadline.hasExpired()) {
    if (QFileInfo::exists(socketPath()) && QFileInfo::exists(fifoPath("in2"))) return true;
    if (server->state() == QProcess::NotRunning) return false;
    QThread::msleep(50);
  }
  return false;
}

// Stops the server; its folder stays for a restart.
void stopServerProcess() {
  if (server && server->state() != QProcess::NotRunning) {
    ::kill(pid_t(server->processId()), SIGTERM);
    if (!server->waitForFinished(20000)) server->kill();
    server->waitForFinished(5000);
  }
}

void stopServer() {
  stopServerProcess();
  delete server;
  delete serverDir;
}

int pactl(const QStringList& arguments, QString* out = nullptr) {
  QProcess p;
  p.setProcessEnvironment(serverEnvironment());
  p.start("pactl", arguments);
  p.waitForFinished(60000);
  if (out) *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Feeds a pipe source 10 ms chunks in real time: a 1 kHz sine of `peak`, stereo s16le.
class Feeder {
 public:
  Feeder(const QString& fifo, double peak) {
    thread_ = std::thread([this, path = QFile::encodeName(fifo), peak] {
      const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) return;
      std::vector<qint16> chunk(480 * 2);
      qint64 frame = 0;
      auto next = std::chrono::steady_clock::now();
      while (!stop_) {
        for (int i = 0; i < 480; ++i, ++frame) {
          const auto v = qint16(std::lround(peak * 32767.0 * std::sin(2 * M_PI * frame / 48.0)));
          chunk[2 * i] = chunk[2 * i + 1] = v;
        }
        [[maybe_unused]] const auto written = ::write(fd, chunk.data(), chunk.size() * 2);
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
      }
      ::close(fd);
    });
  }
  ~Feeder() { close(); }
  void close() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void serveFor(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

// Reads the input every 75 ms for `ms`, returning the last reading that had channels.
platform::AudioReading readFor(platform::AudioInput& input, int ms) {
  platform::AudioReading last;
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    serveFor(75);
    platform::AudioReading r = input.reading();
    if (!r.channelDb.empty() && r.frames > 0) last = r;
  }
  return last;
}

QByteArray idOf(const QList<platform::AudioInputDevice>& devices, const QString& source) {
  for (const auto& d : devices)
    if (d.id == source.toUtf8()) return d.id;
  return {};
}

// A source loaded while the process runs is listed once the server's news arrives.
bool waitUntilListed(platform::AudioInput& input, const QString& source) {
  QDeadlineTimer deadline(20000);
  while (idOf(input.devices(), source).isEmpty() && !deadline.hasExpired()) serveFor(50);
  return !idOf(input.devices(), source).isEmpty();
}

class SilenceDevice : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    SilenceSense::SetDisplay(&display);
  }
  friend QStringList stopTheServerUnderAWatchingSensor(SilenceDevice& test, int volume);
  QStringList logMessages() const {
    QStringList out;
    const QString text = QString::fromUtf8(readFile(Logging::SilenceLogPath()));
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) out << line.mid(20);
    return out;
  }
  RecordingSilenceDisplay display;
};

TEST_F(SilenceDevice, twoInputsOfOneNameAreListedApartAndTheToneReads) {
  auto input = platform::AudioInput::create();
  const auto devices = input->devices();
  int studios = 0;
  for (const auto& d : devices) studios += d.name == "Studio";
  EXPECT_EQ(studios, 2);
  const QByteArray in1 = idOf(devices, "in1");
  const QByteArray in2 = idOf(devices, "in2");
  ASSERT_FALSE(in1.isEmpty());
  ASSERT_FALSE(in2.isEmpty());
  EXPECT_NE(in1, in2);

  Feeder feed(fifoPath("in1"), 0.1);
  ASSERT_TRUE(input->start(in1)) << input->failure().toStdString();
  const platform::AudioReading reading = readFor(*input, 1500);
  ASSERT_EQ(reading.channelDb.size(), 2u);
  EXPECT_NEAR(reading.channelDb[0], -23.01, 0.1);
  EXPECT_NEAR(reading.channelDb[1], -23.01, 0.1);
  EXPECT_EQ(input->failure(), "");
  // The writer gone: no fragment for three seconds is a stall, with no channel.
  feed.close();
  readFor(*input, 4000);
  EXPECT_TRUE(input->reading().channelDb.empty());
  EXPECT_EQ(input->failure(), "stalled");
  input->stop();
}

TEST_F(SilenceDevice, silenceAlarmsOnTheRealTimerAndAStallIsLoggedFirst) {
  SilenceSense::Init();
  auto p = std::make_shared<SilenceProfileClass>();
  p->Name = "Studio";
  p->InputName = "Studio";
  p->InputDevice = "in1";
  p->ThresholdDuration = 0;
  SilenceSense::Profiles.push_back(p);
  {
    Feeder feed(fifoPath("in1"), 0.0);
    SilenceSense::Start(p, "test");
    serveFor(7000);
    EXPECT_EQ(logMessages(),
              (QStringList{"Profile Studio On (from test)",
                           "!!! Audio low for profile Studio below -30.0dB for 5 seconds"}));
  }
  serveFor(4000);
  EXPECT_EQ(logMessages().value(2), "Input \"Studio\" gives no sound for profile Studio: stalled");
  SilenceSense::Stop("test");
  SilenceSense::ResetState();
}

TEST_F(SilenceDevice, anUnloadedSourceIsNotConnectedAndNoOtherSourceIsRead) {
  QString module;
  ASSERT_EQ(pactl({"load-module", "module-pipe-source", pipeSourceArgs("in3")}, &module), 0);
  Feeder feed3(fifoPath("in3"), 0.1);
  Feeder feed2(fifoPath("in2"), 0.1);
  auto input = platform::AudioInput::create();
  ASSERT_TRUE(waitUntilListed(*input, "in3"));
  ASSERT_TRUE(input->start("in3")) << input->failure().toStdString();
  ASSERT_EQ(readFor(*input, 1000).channelDb.size(), 2u);
  ASSERT_EQ(pactl({"unload-module", module}), 0);
  feed3.close();
  // Gone from the list within a second; PulseAudio would move the stream to in2.
  QDeadlineTimer deadline(5000);
  bool levelAfter = false;
  while (input->failure() != "not connected" && !deadline.hasExpired()) {
    serveFor(75);
    levelAfter = levelAfter || !input->reading().channelDb.empty();
  }
  EXPECT_EQ(input->failure(), "not connected");
  for (int i = 0; i < 20; ++i) {
    serveFor(75);
    EXPECT_TRUE(input->reading().channelDb.empty()) << "no level from in2";
  }
  EXPECT_FALSE(input->running());
}

// The server's own sine source, as steady as an input gets, watched for a minute: no
// failure line, in the silence log or the error log.
TEST_F(SilenceDevice, aHealthySineSourceIsNeverLoggedAsFailing) {
  QString module;
  ASSERT_EQ(
      pactl({"load-module", "module-sine-source", "source_name=sine rate=48000 frequency=440"},
            &module),
      0);
  SilenceSense::Init();
  ASSERT_TRUE(waitUntilListed(*SilenceSense::input(), "sine"));
  SilenceSense::UpdateAudioInDevices();
  auto p = std::make_shared<SilenceProfileClass>();
  p->Name = "Studio";
  p->InputName = "Sine";
  p->InputDevice = "sine";
  SilenceSense::Profiles.push_back(p);
  SilenceSense::SelectedSilenceProfile = p;
  SilenceSense::Start(p, "test");
  serveFor(60000);
  EXPECT_EQ(logMessages(), QStringList{"Profile Studio On (from test)"});
  EXPECT_FALSE(QString::fromUtf8(readFile(Logging::ErrorLogPath())).contains("gives no sound"));
  EXPECT_GT(display.meter, 0) << "the tone was read";
  SilenceSense::Stop("test");
  SilenceSense::ResetState();
  pactl({"unload-module", module});
}

// The level in dB of what the null sink plays during `ms` while the input is read, as
// `parec` records it from the sink's monitor (its second half: the recorder's start is
// not part of it).
double sinkLevelDb(platform::AudioInput& input, int ms) {
  QProcess parec;
  parec.setProcessEnvironment(serverEnvironment());
  parec.start("parec", {"-d", "null.monitor", "--format=s16le", "--rate=48000", "--channels=2",
                        "--raw", "--latency-msec=50"});
  if (!parec.waitForStarted(10000)) return 1.0;
  QByteArray recorded;
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    serveFor(75);
    input.reading();
    recorded += parec.readAllStandardOutput();
  }
  parec.kill();
  parec.waitForFinished(5000);
  recorded += parec.readAllStandardOutput();
  const qsizetype samples = recorded.size() / 2;
  double sum = 0;
  qsizetype counted = 0;
  for (qsizetype i = samples / 2; i < samples; ++i) {
    qint16 v;
    memcpy(&v, recorded.constData() + 2 * i, 2);
    sum += double(v) * v / (32768.0 * 32768.0);
    ++counted;
  }
  return counted > 0 && sum > 0 ? 10 * std::log10(sum / double(counted))
                                : platform::kSilenceFloorDb;
}

// Playthrough plays the input on the default output (the null sink), scaled by the
// volume: about 6 dB under the tone at volume 0.5, nothing at volume 0, and again once
// turned up.
TEST_F(SilenceDevice, playthroughPlaysTheInputOnTheDefaultOutputAtItsVolume) {
  Feeder feed(fifoPath("in1"), 0.1);
  auto input = platform::AudioInput::create();
  ASSERT_TRUE(input->start("in1")) << input->failure().toStdString();
  input->setPlaythroughVolume(0.5);
  // The output buffers before it plays.
  readFor(*input, 3000);
  EXPECT_NEAR(sinkLevelDb(*input, 3000), -23.01 - 6.02, 1.0);
  EXPECT_EQ(input->takeNote(), "");
  input->setPlaythroughVolume(0.0);
  readFor(*input, 1000);
  EXPECT_LT(sinkLevelDb(*input, 2000), -80.0);
  input->setPlaythroughVolume(0.5);
  readFor(*input, 3000);
  EXPECT_NEAR(sinkLevelDb(*input, 3000), -23.01 - 6.02, 1.0) << "a closed output opens again";
  input->stop();
}

// The sound server stops under a watching sensor (its playthrough at `volume`): one
// failure line and the alarm, never the end of the process. The lines written.
QStringList stopTheServerUnderAWatchingSensor(SilenceDevice& test, int volume) {
  SilenceSense::Init();
  auto p = std::make_shared<SilenceProfileClass>();
  p->Name = "Studio";
  p->InputName = "Studio";
  p->InputDevice = "in1";
  p->ThresholdDuration = 0;
  p->PlaythroughVolume = volume;
  SilenceSense::Profiles.push_back(p);
  {
    Feeder feed(fifoPath("in1"), 0.1);
    SilenceSense::Start(p, "test");
    serveFor(1500);
    stopServerProcess();
    serveFor(8000);
  }
  const QStringList lines = test.logMessages();
  EXPECT_EQ(lines.size(), 3) << lines.join("\n").toStdString();
  EXPECT_EQ(lines.value(0), "Profile Studio On (from test)");
  EXPECT_TRUE(lines.value(1).startsWith("Input \"Studio\" gives no sound for profile Studio: "))
      << lines.value(1).toStdString();
  EXPECT_EQ(lines.value(2), "!!! Audio low for profile Studio below -30.0dB for 5 seconds");
  return lines;
}

TEST_F(SilenceDevice, theSoundServerStoppingIsOneFailureLineThenTheAlarm) {
  const QStringList lines = stopTheServerUnderAWatchingSensor(*this, 0);
  ASSERT_EQ(lines.size(), 3);

  // The sensor goes on trying the input once a second; the retries add no line. (Qt's
  // sound-server connection of this process does not come back after a restart.)
  ASSERT_TRUE(startServer());
  serveFor(4000);
  EXPECT_EQ(logMessages(), lines);
  SilenceSense::Stop("test");
  SilenceSense::ResetState();
}

// The same with the playthrough playing on its own thread; in a process of its own (with
// a server of its own), as Qt never reaches a stopped server again.
TEST_F(SilenceDevice, theSoundServerStoppingUnderPlaythroughIsOneFailureLineThenTheAlarm) {
  if (!InFreshProcess()) {
    ExpectPassesInFreshProcess(
        "SilenceDevice.theSoundServerStoppingUnderPlaythroughIsOneFailureLineThenTheAlarm");
    return;
  }
  stopTheServerUnderAWatchingSensor(*this, 50);
  EXPECT_EQ(SilenceSense::input()->takeNote(), "");
  SilenceSense::Stop("test");
  SilenceSense::ResetState();
}

// One unplug in a child process: its own source, captured, unloaded, the capture ended.
int unplugChild(const QString& name) {
  QString module;
  if (pactl({"load-module", "module-pipe-source", pipeSourceArgs(name)}, &module) != 0) return 3;
  Feeder feed(fifoPath(name), 0.1);
  auto input = platform::AudioInput::create();
  if (!waitUntilListed(*input, name) || !input->start(name.toUtf8())) return 4;
  readFor(*input, 300);
  if (pactl({"unload-module", module}) != 0) return 5;
  QDeadlineTimer deadline(5000);
  while (input->failure() != "not connected" && !deadline.hasExpired()) {
    serveFor(75);
    input->reading();
  }
  const bool gone = input->failure() == "not connected";
  input.reset();
  serveFor(500);
  return gone ? 0 : 6;
}

TEST(SilenceDeviceUnplug, twentyUnplugsInChildProcessesNoneAborts) {
  for (int round = 0; round < 5; ++round) {
    std::vector<std::unique_ptr<QProcess>> children;
    for (int k = 0; k < 4; ++k) {
      auto child = std::make_unique<QProcess>();
      QProcessEnvironment env = serverEnvironment();
      env.insert("QS_UNPLUG_CHILD", QString("u%1").arg(round * 4 + k));
      env.insert("QS_UNPLUG_DIR", serverRoot);
      child->setProcessEnvironment(env);
      child->setProcessChannelMode(QProcess::ForwardedChannels);
      child->start(QCoreApplication::applicationFilePath(), {});
      children.push_back(std::move(child));
    }
    for (auto& child : children) {
      ASSERT_TRUE(child->waitForFinished(120000));
      EXPECT_EQ(child->exitStatus(), QProcess::NormalExit) << "aborted";
      EXPECT_EQ(child->exitCode(), 0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  pinTestEnvironment();
  ::signal(SIGPIPE, SIG_IGN);
  const QByteArray child = qgetenv("QS_UNPLUG_CHILD");
  if (!child.isEmpty()) {
    serverRoot = QString::fromUtf8(qgetenv("QS_UNPLUG_DIR"));
    QCoreApplication app(argc, argv);
    const int code = unplugChild(QString::fromUtf8(child));
    // Only the unplug is checked here: libpulse's own teardown at exit (its main loop
    // freed with the application object) is not part of it.
    fflush(nullptr);
    _exit(code);
  }
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    listing = listing || QByteArray(argv[i]).startsWith("--gtest_list");
  if (!listing) {
    if (!startServer()) {
      fprintf(stderr, "pulseaudio did not start\n");
      stopServer();
      return 1;
    }
    qputenv("PULSE_SERVER", ("unix:" + socketPath()).toUtf8());
  }
  int result = 0;
  {
    QCoreApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (!listing) stopServer();
  return result;
}

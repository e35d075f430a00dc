#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "BenchTiming.h"
#include "support/FtpServer.h"
#include "support/HttpsServer.h"
#include "support/SshServer.h"
#include "tasks/ErrorCodes.h"
#include "tasks/FTThread.h"

// The file transfers of timed tasks, release build, each as a whole process beside curl on
// the same address, file and login (median of 3): a 100 MB download over plain http, its
// upload by FTP and its download by SFTP, on servers on 127.0.0.1 (python3's http.server,
// pyftpdlib, OpenSSH's sshd). Our side is this program run as a driver (--one): one
// FTThread transfer with its progress reports, the way a task run starts it. Printed: MB/s
// of both, the ratio (target 0.8 or more each) and the driver's resident memory growth
// over the transfer (target 16 MB: no whole-file buffer). A missed target does not fail.
namespace {

using bench::median;
using bench::msSince;

constexpr qint64 kFileBytes = 100LL * 1024 * 1024;
constexpr int kRuns = 3;
constexpr double kRatioTarget = 0.8;
constexpr double kGrowthTargetMb = 16;

qint64 statusKb(const char* field) {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

// The driver: one transfer, then "STATUS<TAB>growth KB" on standard output.
int runOne(const QStringList& a) {
  FTModule::SetupErrorCodes();
  FTModule::TransferRequest request;
  request.serverURL = a.value(0);
  request.localFile = a.value(1);
  request.Upload = a.value(2) == "1";
  request.username = a.value(3);
  request.password = a.value(4);
  request.caFile = a.value(5);
  request.knownHostsFile = a.value(6);
  request.taskName = "bench";
  const qint64 before = statusKb("VmRSS:");
  FTModule::FTThread thread;
  QString status;
  QObject::connect(&thread, &FTModule::FTThread::transferEnded, &thread,
                   [&status](const FTModule::TransferResult& r) {
                     status = r.status + (r.detail.isEmpty() ? QString() : " " + r.detail);
                     QCoreApplication::exit(0);
                   });
  if (thread.Start(request) == 0) return 1;
  QCoreApplication::exec();
  const qint64 growth = statusKb("VmHWM:") - before;
  std::printf("%s\t%lld\n", status.toUtf8().constData(), (long long)growth);
  return status == "Success!" ? 0 : 1;
}

struct Side {
  std::vector<double> ms;
  qint64 worstGrowthKb = 0;
  bool failed = false;
};

double timedProcess(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& env, QByteArray* out) {
  QProcess process;
  process.setProcessEnvironment(env);
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  if (!process.waitForFinished(600000) || process.exitCode() != 0) {
    std::printf("    %s failed: %s %s\n", qPrintable(program),
                process.readAllStandardOutput().constData(),
                process.readAllStandardError().constData());
    return -1;
  }
  const double ms = msSince(timer);
  if (out) *out = process.readAllStandardOutput();
  return ms;
}

void report(const char* what, const Side& ours, const Side& curl, const Side& synced) {
  if (ours.failed || curl.failed) {
    std::printf("  %-15s could not be measured\n", what);
    return;
  }
  const double mb = double(kFileBytes) / (1024.0 * 1024.0);
  const double oursRate = mb / (median(ours.ms) / 1000.0);
  const double curlRate = mb / (median(curl.ms) / 1000.0);
  const double ratio = oursRate / curlRate;
  const double growthMb = double(ours.worstGrowthKb) / 1024.0;
  std::printf(
      "  %-15s ours %7.1f MB/s, curl %7.1f MB/s, ratio %.2f  target %.1f: %s;"
      "  memory growth %.1f MB  target %.0f MB: %s\n",
      what, oursRate, curlRate, ratio, kRatioTarget, ratio >= kRatioTarget ? "met" : "MISSED",
      growthMb, kGrowthTargetMb, bench::verdict(growthMb, kGrowthTargetMb));
  // A download is written to disk before it replaces the old file; curl does not wait.
  if (!synced.ms.empty() && !synced.failed)
    std::printf("  %-15s curl then sync of its file %7.1f MB/s, ratio to ours %.2f\n", "",
                mb / (median(synced.ms) / 1000.0), oursRate / (mb / (median(synced.ms) / 1000.0)));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.value(1) == "--one") return runOne(arguments.mid(2));

  QTemporaryDir work;
  const QString big = work.path() + "/big.bin";
  {
    QFile file(big);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    for (qint64 done = 0; done < kFileBytes; done += chunk.size()) {
      QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()),
                                            chunk.size() / 4);
      file.write(chunk);
    }
  }
  HttpsServer web;
  FtpServer ftp;
  SshServer ssh;
  QString error;
  if (!web.start(&error) || !ftp.start(&error) || !ssh.start(&error)) {
    std::printf("task_transfer: a server did not start: %s\n", qPrintable(error));
    return 1;
  }
  QFile::link(big, web.root() + "/big.bin");
  QFile::link(big, ssh.root() + "/big.bin");
  QDir().mkpath(ftp.root() + "/up");
  // Both clients trust the SSH server's key and take the same client key.
  {
    QFile known(ssh.knownHosts());
    known.open(QIODevice::WriteOnly | QIODevice::Truncate);
    known.write(QString("[127.0.0.1]:%1 ").arg(ssh.port()).toUtf8() + ssh.hostKeyLine() + "\n");
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment sshEnv = env;
  sshEnv.insert("HOME", ssh.clientHome());
  const QString self = QCoreApplication::applicationFilePath();
  const QString into = work.path() + "/in";
  QDir().mkpath(into);

  struct Case {
    const char* what;
    QStringList ours;  // after --one
    QStringList curl;
    QProcessEnvironment env;
  };
  const QString user = FtpServer::user() + ":" + FtpServer::password();
  const std::vector<Case> cases = {
      {"HTTP download",
       {web.plainAddress("/big.bin"), into + "/ours.bin", "0", "", "", "", ""},
       {"-s", "-o", into + "/curl.bin", web.plainAddress("/big.bin")},
       env},
      {"FTP upload",
       {ftp.address("/up"), big, "1", FtpServer::user(), FtpServer::password(), "", ""},
       {"-s", "-T", big, "-u", user, ftp.address("/up/curl.bin")},
       env},
      {"SFTP download",
       {ssh.address("/big.bin"), into + "/ours-sftp.bin", "0", SshServer::user(), "", "",
        ssh.knownHosts()},
       {"-s", "-o", into + "/curl-sftp.bin", "-u", SshServer::user() + ":",
        ssh.address("/big.bin")},
       sshEnv},
  };
  std::printf("task_transfer: a %lld MB file, median of %d, each side a whole process\n",
              (long long)(kFileBytes >> 20), kRuns);
  for (const Case& c : cases) {
    Side ours, curl, synced;
    for (int run = 0; run < kRuns; ++run) {
      QByteArray out;
      const double oursMs = timedProcess(self, QStringList{"--one"} + c.ours, c.env, &out);
      if (oursMs < 0) ours.failed = true;
      ours.ms.push_back(oursMs);
      ours.worstGrowthKb =
          std::max(ours.worstGrowthKb, out.trimmed().split('\t').value(1).toLongLong());
      const double curlMs = timedProcess("curl", c.curl, c.env, nullptr);
      if (curlMs < 0) curl.failed = true;
      curl.ms.push_back(curlMs);
      if (c.curl.value(1) == "-o") {
        const QString command = "curl " + c.curl.join(' ') + " && sync " + c.curl.value(2);
        const double syncedMs = timedProcess("/bin/sh", {"-c", command}, c.env, nullptr);
        if (syncedMs < 0) synced.failed = true;
        synced.ms.push_back(syncedMs);
      }
    }
    report(c.what, ours, curl, synced);
  }
  return 0;
}

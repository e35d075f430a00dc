#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <utility>

// The demo's stand-in Quillstone DJ.
inline QString DemoDJPath() { return qEnvironmentVariable("QS_SCRIPTS_DIR") + "/demo-dj"; }

// Starts the application as ./run does: the shell starts the stand-in DJ, which follows
// the shell, then becomes the application.
inline bool StartLikeRun(QProcess& app, const QProcessEnvironment& env) {
  app.setProcessEnvironment(env);
  app.setProcessChannelMode(QProcess::MergedChannels);
  app.start("/bin/sh", {"-c", "\"$0\" --follow $$ >/dev/null 2>&1 </dev/null & exec \"$1\"",
                        DemoDJPath(), QStringLiteral(QS_SCHEDULER)});
  return app.waitForStarted();
}

// What /proc says of a process: its state letter ('Z' for a zombie) and its parent.
struct ProcessState {
  char state = 0;  // 0: gone
  qint64 parent = 0;
};

inline ProcessState stateOf(qint64 pid) {
  QFile file(QString("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray stat = file.readAll();
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 2 || fields[0].isEmpty()) return {};
  return {fields[0][0], fields[1].toLongLong()};
}

// A variable of the environment the process started with.
inline QString environmentValue(qint64 pid, const QByteArray& name) {
  QFile file(QString("/proc/%1/environ").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& entry : file.readAll().split('\0'))
    if (entry.startsWith(name + '=')) return QString::fromUtf8(entry.mid(name.size() + 1));
  return {};
}

// A live stand-in DJ: its pid and its station.
using StandIn = std::pair<qint64, QString>;

// The live stand-in DJs whose QUILLSTONE_HOME is one of `stations`, by /proc.
inline QList<StandIn> standIns(const QStringList& stations) {
  QList<StandIn> found;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number || stateOf(pid).state == 'Z') continue;
    QFile cmdline("/proc/" + entry + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains("/demo-dj")) continue;
    const QString station = environmentValue(pid, "QUILLSTONE_HOME");
    if (stations.contains(station)) found.append({pid, station});
  }
  return found;
}

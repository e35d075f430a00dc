#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// Our own process and other programs by executable name.
class Processes {
 public:
  // An 8-byte block that names this process: its pid as a 64-bit little-endian value.
  static QByteArray currentProcessSerial();

  // The window registers how it brings itself to the front (raise and activate).
  using FrontHandler = std::function<void()>;
  static void setFrontHandler(FrontHandler handler);

  // Brings the process of `serial` to the front. Only our own process can be raised;
  // false for another block or when no handler is registered.
  static bool setFrontProcess(const QByteArray& serial);

  // True when a process of id `pid` exists (of any user); false for ids of 0 and less.
  static bool isAlive(qint64 pid);

  // True when a live process of this user runs the executable `executableName` (its
  // comm or the file name of its argv[0]).
  static bool isRunning(const QString& executableName);

  // What a scan sees of one live process: its id, its comm (cut to 15 bytes by the
  // kernel) and its argument vector, argv[0] first.
  struct Entry {
    qint64 pid = 0;
    QString comm;
    QStringList arguments;
  };
  // True when `match` holds for a live process of this user (the owner of its /proc
  // entry is our uid); the scan stops at the first one. Zombies and kernel threads (no
  // command line) are not offered.
  static bool anyProcess(const std::function<bool(const Entry&)>& match);
  // The same test for the one process `pid`: false when it is gone, another user's, a
  // zombie or a kernel thread, or does not match.
  static bool processMatches(qint64 pid, const std::function<bool(const Entry&)>& match);

  // One variable of the environment a process of this user started with; an unset one
  // reads as empty.
  struct Variable {
    bool readable = false;  // false: gone, another user's, or keeps its environment closed
    QString value;
  };
  static Variable environmentVariable(qint64 pid, const QByteArray& name);

  // Waits for `pid` when it is a child of this process that has ended (a program the
  // shell started before it became this process through `exec`), so it leaves no zombie.
  // Nothing happens for a running process or another process's child.
  static void reapEnded(qint64 pid);

  // Starts a program detached, with an argument vector and /dev/null as its standard
  // input, output and error; true when it started.
  static bool launch(const QString& command, const QStringList& arguments = {});
};

}  // namespace platform

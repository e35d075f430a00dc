#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Hands files and addresses to the desktop: the file manager and the default browser.
class Desktop {
 public:
  // Asks the file manager (org.freedesktop.FileManager1) to show the file selected and
  // returns without waiting for its answer; when it refuses or does not answer within
  // 3 s, the file's folder is opened with xdg-open. False when the path does not exist,
  // or when without a session bus xdg-open could not be started.
  static bool reveal(const QString& path);

  // Opens a web address or file URL with xdg-open; true when it was handed on.
  static bool openUrl(const QString& url);

  // Opens a file in an application, without a shell and without waiting for it: an
  // absolute `app` is run with the file as its one argument; otherwise "<app>.desktop"
  // of the applications folders is run by its Exec line; otherwise the program `app` on
  // PATH. False when none of them could be started.
  static bool openWith(const QString& app, const QString& path);

  // The argument vector of a desktop entry's Exec value opening `path`: the value's
  // escapes undone, split at blanks outside double quotes, %f and %F the path, %u and %U
  // its file URL, "%%" a "%", other field codes dropped; the path added at the end when
  // the value names no file. Empty when the value is malformed (an open quote).
  static QStringList execArguments(const QString& exec, const QString& path);
};

}  // namespace platform

#pragma once

#include <QString>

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
};

}  // namespace platform

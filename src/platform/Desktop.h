#pragma once

#include <QString>

namespace platform {

// Hands files and addresses to the desktop: the file manager and the default browser.
class Desktop {
 public:
  // Shows the file selected in the file manager (org.freedesktop.FileManager1), else
  // opens its folder with xdg-open. False when the path does not exist or nothing
  // took it.
  static bool reveal(const QString& path);

  // Opens a web address or file URL with xdg-open; true when it was handed on.
  static bool openUrl(const QString& url);
};

}  // namespace platform

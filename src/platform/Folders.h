#pragma once

#include <QString>

namespace platform {

// The four special folders that the data folders live in.
enum class SpecialFolder { Music, Preferences, ApplicationSupport, Logs };

// Where the special folders are. With QUILLSTONE_HOME set, all four sit under it
// (tests and the demo station use this); otherwise the XDG locations. They depend only on
// the environment, so each is worked out once and kept for the run; code that changes
// QUILLSTONE_HOME, HOME or the XDG variables afterwards (tests between cases) calls
// forgetKept() so that the next call works them out again.
class Folders {
 public:
  static QString special(SpecialFolder which);
  // special(which) / dataFolderName, e.g. ~/Music/Quillstone.
  static QString data(SpecialFolder which, const QString& dataFolderName);
  static void forgetKept();
  // Creates the folder and its missing parents; true when it exists afterwards.
  static bool ensure(const QString& path);
  // The application's resources: "Resources" beside the executable's folder
  // (<executable folder>/../Resources), or beside the working folder with no application
  // object; resource(name) is a file or folder in it.
  static QString resources();
  static QString resource(const QString& name);
};

}  // namespace platform

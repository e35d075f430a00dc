#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Colour labels of files (0 none, 1 grey, 2 green, 3 purple, 4 blue, 5 yellow, 6 red,
// 7 orange), kept in the extended attribute "user.quillstone.label" and, as a colour
// name, in "user.xdg.tags" where file managers show it.
class FileLabels {
 public:
  // False when the file system refused; callers go on without the label.
  static bool setLabel(const QString& path, int label);
  // The label stored on the file; 0 when none.
  static int label(const QString& path);
  // The eight labels' names by number: "None", then the colour names written into
  // "user.xdg.tags".
  static QStringList labelNames();
};

}  // namespace platform

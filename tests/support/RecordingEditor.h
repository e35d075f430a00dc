#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "support/ServeUntil.h"
#include "support/TestStation.h"

// A script editor command that writes the arguments it was started with, one a line, into
// a file: the tests of Edit… and New… read what the editor was given.
namespace recording_editor {

// The command (a script in `folder`, named with blanks, and one argument of its own) that
// records into `out`.
inline QString command(const QString& folder, const QString& out) {
  const QString dir = folder + "/rec dir";
  const QString path = dir + "/record editor.sh";
  QDir().mkpath(dir);
  TestStation::writeFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                   out.toUtf8() + ".part\"\nmv \"" + out.toUtf8() + ".part\" \"" +
                                   out.toUtf8() + "\"\n");
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return "\"" + path + "\" --new-window";
}

// The arguments recorded into `out` (the file is removed after); "<nothing>" when the
// editor did not run.
inline QStringList arguments(const QString& out) {
  // The editor command runs as a child process, slow to start on a loaded machine.
  if (!serveUntil([&] { return QFile::exists(out); }, 60000)) return {"<nothing>"};
  QStringList lines = QString::fromUtf8(TestStation::readFile(out)).split('\n');
  lines.removeAll(QString());
  QFile::remove(out);
  return lines;
}

}  // namespace recording_editor

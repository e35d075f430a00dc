#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

// The fields of a program definition file that the tests vary; the rest keep the
// editor's defaults (all days, 60 minutes, no dates, enabled).
struct ProgramFileFields {
  QString startSlots = QStringLiteral("12");  // slots separated by "/"
  QString masks = QStringLiteral("SMTWTFS");  // one day mask per slot, separated by "/"
  int lengthMins = 60;
  int artistSeparation = 60;
  QString preferenceSet;
  QString rotatedPlaylist = QStringLiteral("\tFalse");  // the playlist line: name TAB global
  bool playRotated = false;
  QString preScript, postScript;
  QStringList script;  // script lines, joined by CR
};

// A fresh data root for one test: QUILLSTONE_HOME points at a temporary folder, the
// module state of every subsystem linked in is reset (store::ResetAllState) before and
// after the test, and everything is removed when the test ends.
class TestStation : public ::testing::Test {
 public:
  static bool writeFile(const QString& path, const QByteArray& content);
  static QByteArray readFile(const QString& path);

 protected:
  void SetUp() override;
  void TearDown() override;

  QString home() const { return dir_.path(); }
  // The data folder of the station under one of the special folders.
  QString musicFolder() const;        // …/Music/Quillstone
  QString preferencesFolder() const;  // …/Preferences/Quillstone
  QString supportFolder() const;      // …/Application Support/Quillstone
  QString logsFolder() const;         // …/Logs/Quillstone

  // Schedule/NNN - name, the program definition file of a program number.
  QString programFilePath(int number, const QString& name) const;
  // Writes that file as the program editor does.
  bool writeProgramFile(int number, const QString& name, const ProgramFileFields& fields) const;
  // The text of a program definition file with these fields.
  static QByteArray programFileText(const ProgramFileFields& fields);
  // Makes the demo station of ./run in home() with scripts/demo-station; the error text
  // (empty when it was made). Several tests make it at once on a loaded machine, where one
  // run can take minutes, so the wait is long.
  QString makeDemoStation() const;

 private:
  QTemporaryDir dir_;
  QByteArray previousHome_;
};

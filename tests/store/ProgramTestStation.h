#pragma once

#include <QDir>
#include <QStringList>

#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/ProgramFile.h"
#include "support/TestStation.h"

// The smallest program file a station reads: every day, 60 minutes, the preference set.
inline QByteArray minimalProgramFile(const QString& preferenceSet) {
  return ("Quillstone Schedule Segment\nSMTWTFS\n60\n" + preferenceSet + "\nProgramTo=0\n")
      .toUtf8();
}

// A station whose scheduler and error log lines are collected, with helpers for the
// Schedule folder.
class ProgramTestStation : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    LogHook::Install([this](const QString& m) { logLines << m; },
                     [this](const QString& m) { errorLines << m; });
  }
  void TearDown() override {
    LogHook::Install({}, {});
    TestStation::TearDown();
  }

  QString schedule() const { return musicFolder() + "/Schedule"; }
  QString scheduleFile(const QString& fileName) const { return schedule() + "/" + fileName; }
  void writeProgramFile(const QString& fileName, const QByteArray& content) const {
    ASSERT_TRUE(writeFile(scheduleFile(fileName), content));
  }
  // The names in a folder, sorted; hidden ones too.
  static QStringList listing(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
  static std::shared_ptr<FormatSegment> program(const QString& name) {
    auto p = std::make_shared<FormatSegment>();
    p->name = name;
    return p;
  }

  QStringList logLines, errorLines;
};

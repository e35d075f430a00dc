#pragma once

#include <memory>

#include "engine/SelectionStation.h"
#include "engine/builder/BuildPhases.h"
#include "platform/Calendar.h"
#include "store/Module1.h"
#include "traffic/TrafficModule.h"

// Whole script runs on a real scheduling database: tracks t1..t4 of 180 s by the
// artists a1..a4 in "Hits", and a playlist "Empty" that no track is in.
class ScriptStation : public SelectionStation {
 protected:
  void SetUp() override {
    SelectionStation::SetUp();
    TrafficModule::ResetState();
    program->TOTP = platform::LocalSeconds::from(QDate(2024, 3, 5), QTime(6, 0));
    program->preferenceset = "Set A";
    for (int i = 1; i <= 4; ++i)
      add({QString("t%1").arg(i),
           QString("a%1").arg(i),
           QString("Title %1").arg(i),
           180,
           {"Hits"}});
  }
  void TearDown() override {
    TrafficModule::ResetState();
    SelectionStation::TearDown();
  }

  // A script line from its first fields; the rest are empty.
  static QString scriptLine(QStringList fields) {
    while (fields.size() < 13) fields << QString();
    return fields.join('\t') + '\t';
  }
  static QString pickLine(const QString& letters = {}, const QString& playlist = "Hits") {
    return scriptLine({"pick", "", "", "", letters, playlist});
  }

  engine::builder::BuildRun& start(const QStringList& lines) {
    program->segs = lines;
    run_ = std::make_unique<engine::builder::BuildRun>(*program);
    run_->startDate = program->TOTP;
    return *run_;
  }
  engine::builder::BuildRun& run(const QStringList& lines) {
    start(lines);
    engine::builder::RunInterpreter(*run_);
    return *run_;
  }
  int items() const { return int(program->outprogram.count('\r')); }
  QStringList logLines() const { return log().split('\r', Qt::SkipEmptyParts); }

  std::unique_ptr<engine::builder::BuildRun> run_;
};

#pragma once

#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "support/ScopedEnv.h"
#include "support/TestStation.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficViews.h"

// The flights list as a plain table of rows, as the Traffic page keeps it.
class RecordingFlightsList : public TrafficModule::FlightsListView {
 public:
  std::vector<QStringList> rows;
  int selected = 0;

  void AddRow(const QStringList& cells) override { rows.push_back(cells); }
  void MarkEvaluating(const QString& serial) override {
    if (QStringList* row = find(serial); row && !(*row)[3].endsWith(QChar(0x2026)))
      (*row)[3] += QChar(0x2026);
  }
  void SetRunsCell(const QString& serial, const QString& text) override {
    if (QStringList* row = find(serial)) (*row)[3] = text;
  }
  int SelectedRowCount() const override { return selected; }
  QString SerialOfRow(int row) const override {
    return row >= 0 && static_cast<size_t>(row) < rows.size() ? rows[row][6] : QString();
  }
  QString runsOf(const QString& serial) {
    QStringList* row = find(serial);
    return row ? (*row)[3] : QString();
  }

 private:
  QStringList* find(const QString& serial) {
    for (QStringList& row : rows)
      if (row.size() > 6 && row[6] == serial) return &row;
    return nullptr;
  }
};

class FixedTrafficPage : public TrafficModule::TrafficPage {
 public:
  bool shown = true;
  bool TrafficPageShown() const override { return shown; }
};

// A fresh station with the traffic model reset, the weekday names built, a recording
// flights list and Traffic page registered, and the log lines collected.
class TrafficStation : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    TrafficModule::ResetState();
    Module1::BuildTimeArrays();
    Module1::SpotCategories[0] = QStringLiteral("Default");
    TrafficModule::SetFlightsListView(&list);
    TrafficModule::SetTrafficPage(&page);
    LogHook::Install([this](const QString& m) { logLines << m; },
                     [this](const QString& m) { errorLines << m; });
  }
  void TearDown() override {
    LogHook::Install({}, {});
    TrafficModule::ResetState();
    TestStation::TearDown();
  }

  static double at(int year, int month, int day, int hour = 0, int minute = 0) {
    return platform::LocalSeconds::from(QDate(year, month, day), QTime(hour, minute));
  }

  // A program that places spots ("spot" line) at the given start slots and day masks.
  static std::shared_ptr<FormatSegment> addProgram(const QString& name, const QString& starts,
                                                   const QString& masks, int minutes = 60) {
    auto program = std::make_shared<FormatSegment>();
    program->name = name;
    program->starttime = starts;
    program->daysoftheweek = masks;
    program->Lengthmins = minutes;
    program->Script = QStringLiteral("spot\t0\t0\t0\t2\t\t\r");
    Module1::FormatSet.push_back(program);
    return program;
  }

  static std::shared_ptr<TrafficFlight> addFlight(const QString& serial, double start, double stop,
                                                  const QStringList& keys, qint64 category = 0) {
    auto flight = std::make_shared<TrafficFlight>();
    flight->Serial = serial;
    flight->AccountName = QStringLiteral("Acme");
    flight->Start = start;
    flight->Stop = stop;
    flight->FlightTimes = keys;
    flight->AudioFile = QStringLiteral("/spots/acme.mp3");
    flight->category = category;
    TrafficModule::Flight.push_back(flight);
    return flight;
  }

  // The error-log lines that contain every one of the texts.
  QStringList errorsWith(const QStringList& texts) const {
    QStringList found;
    for (const QString& line : errorLines)
      if (std::all_of(texts.begin(), texts.end(),
                      [&line](const QString& t) { return line.contains(t); }))
        found << line;
    return found;
  }

  // The editor's date captions in the form the tests write, whatever the machine's locale.
  ScopedEnv locale_{"QUILLSTONE_LOCALE", "en_US"};
  RecordingFlightsList list;
  FixedTrafficPage page;
  QStringList logLines, errorLines;
};

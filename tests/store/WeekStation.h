#pragma once

#include <QDate>
#include <memory>

#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "support/TestStation.h"

// A station for the week view's tests: US English time texts, the store's log lines
// captured, and a week whose Sunday is the 14th.
class WeekStation : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    qputenv("QUILLSTONE_LOCALE", "en_US");
    Module1::BuildTimeArrays();
    LogHook::Install([this](const QString& m) { logLines << m; },
                     [this](const QString& m) { logLines << m; });
  }
  void TearDown() override {
    LogHook::Install({}, {});
    TestStation::TearDown();
  }

  // A program with these start slots, day masks, length and colour; the rest as a new one.
  static std::shared_ptr<FormatSegment> program(const QString& name, const QString& starts,
                                                const QString& masks, int length,
                                                RGBColor colour = {200, 10, 10}) {
    auto p = std::make_shared<FormatSegment>();
    p->name = name;
    p->starttime = starts;
    p->daysoftheweek = masks;
    p->Lengthmins = length;
    p->colorLabel = colour;
    return p;
  }

  const double june14 = platform::LocalSeconds::from(QDate(2026, 6, 14));
  QStringList logLines;
};

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "platform/Calendar.h"
#include "support/ScopedEnv.h"
#include "support/TestStation.h"

namespace {

// What every test may take for granted, whatever the machine's locale and zone.
void expectThePinnedEnvironment() {
  EXPECT_EQ(QLocale().name(), "en_US");
  EXPECT_EQ(platform::shortTimeText(QTime(22, 5)), "10:05 PM");
  EXPECT_EQ(QString::number(1.5), "1.5");
  EXPECT_EQ(QLocale().toString(1.5), "1.5");
  // The C library's numbers too (a child's or a library's printf).
  char number[16];
  std::snprintf(number, sizeof number, "%.1f", 1.5);
  EXPECT_STREQ(number, "1.5");
  // New York: five hours behind UTC in January, four in July.
  EXPECT_EQ(QDateTime(QDate(2026, 1, 15), QTime(12, 0)).offsetFromUtc(), -5 * 3600);
  EXPECT_EQ(QDateTime(QDate(2026, 7, 15), QTime(12, 0)).offsetFromUtc(), -4 * 3600);
  EXPECT_TRUE(QFileInfo(qEnvironmentVariable("QS_SCRIPTS_DIR") + "/demo-station").isExecutable())
      << qEnvironmentVariable("QS_SCRIPTS_DIR").toStdString();
}

TEST(TestEnvironment, isTheSameUnderAnyLocaleZoneAndFolder) {
  if (qEnvironmentVariableIsSet("QS_ENVIRONMENT_CHILD")) {
    expectThePinnedEnvironment();
    return;
  }
  // This test again in a child started as on another machine: a German locale, a zone
  // whose clock changes by half an hour, no scripts folder named, another working folder;
  // then a machine whose C library knows no locale but C.UTF-8 (an empty LOCPATH).
  QTemporaryDir elsewhere;
  QTemporaryDir noLocales;
  ASSERT_TRUE(elsewhere.isValid() && noLocales.isValid());
  const struct {
    const char* locale;
    const char* zone;
    bool onlyCUtf8;
  } others[] = {{"de_DE.UTF-8", "Australia/Lord_Howe", false},
                {"C.UTF-8", "Asia/Kolkata", false},
                {"de_DE.UTF-8", "Australia/Lord_Howe", true}};
  for (const auto& other : others) {
    SCOPED_TRACE(std::string(other.locale) + (other.onlyCUtf8 ? ", only C.UTF-8" : ""));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LANG", other.locale);
    env.insert("LC_ALL", other.locale);
    env.insert("TZ", other.zone);
    if (other.onlyCUtf8) env.insert("LOCPATH", noLocales.path());
    env.remove("QS_SCRIPTS_DIR");
    env.remove("QUILLSTONE_LOCALE");
    env.insert("QS_ENVIRONMENT_CHILD", "1");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(elsewhere.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=TestEnvironment.isTheSameUnderAnyLocaleZoneAndFolder"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
  }
  expectThePinnedEnvironment();
}

class DemoStationScript : public TestStation {};

TEST_F(DemoStationScript, aMissingScriptIsReportedAsMissing) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  const ScopedEnv scripts("QS_SCRIPTS_DIR", QFile::encodeName(empty.path()));
  const QString error = makeDemoStation();
  EXPECT_TRUE(error.startsWith("scripts/demo-station is missing: ")) << error.toStdString();
  EXPECT_TRUE(error.endsWith(empty.path() + "/demo-station")) << error.toStdString();
}

}  // namespace

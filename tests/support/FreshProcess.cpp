/*
 * Starts the running test program again for one test, with an environment variable that tells the
 * child not to start another.
 */
#include "support/FreshProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "support/QtPrinters.h"

bool InFreshProcess() { return qEnvironmentVariableIsSet("QS_FRESH_PROCESS"); }

void ExpectPassesInFreshProcess(const char* name) {
  QProcess fresh;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QS_FRESH_PROCESS", "1");
  fresh.setProcessEnvironment(environment);
  fresh.setProcessChannelMode(QProcess::MergedChannels);
  fresh.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=") + QString::fromUtf8(name)});
  ASSERT_TRUE(fresh.waitForFinished(60000));
  const QString output = QString::fromUtf8(fresh.readAll());
  EXPECT_EQ(fresh.exitCode(), 0) << output;
  // A filter that matches no test can also exit with 0, so the passed count is checked too.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output;
}

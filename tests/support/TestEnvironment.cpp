#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QString>
#include <clocale>
#include <ctime>

namespace {

// True when the C library can load the locale.
bool cLibraryHas(const char* name) {
  const locale_t loaded = newlocale(LC_ALL_MASK, name, locale_t(nullptr));
  if (loaded == locale_t(nullptr)) return false;
  freelocale(loaded);
  return true;
}

}  // namespace

void pinTestEnvironment() {
  // Qt reads its system locale from these names; the C library (numbers that printf writes,
  // a child's messages) falls back to C.UTF-8 rather than to plain C where en_US is missing.
  const QByteArray cLocale = cLibraryHas("en_US.UTF-8") ? "en_US.UTF-8" : "C.UTF-8";
  qunsetenv("LANGUAGE");
  qputenv("LANG", cLocale);
  qputenv("LC_ALL", cLocale);
  // The application's texts follow this name over the system's, also in child processes.
  qputenv("QUILLSTONE_LOCALE", "en_US");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  qputenv("TZ", "America/New_York");
  tzset();
  // The scripts are found from the sources the tests were built from, so a test runs
  // the same from any folder; a QS_SCRIPTS_DIR that names a folder names another copy.
  if (qEnvironmentVariableIsEmpty("QS_SCRIPTS_DIR"))
    qputenv("QS_SCRIPTS_DIR", QFile::encodeName(QStringLiteral(QS_SOURCE_SCRIPTS)));
}

#include "support/TestStation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/Module1.h"

void TestStation::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  previousHome_ = qgetenv("QUILLSTONE_HOME");
  qputenv("QUILLSTONE_HOME", dir_.path().toUtf8());
  Module1::ResetState();
}

void TestStation::TearDown() {
  Module1::ResetState();
  if (previousHome_.isEmpty()) qunsetenv("QUILLSTONE_HOME");
  else qputenv("QUILLSTONE_HOME", previousHome_);
}

QString TestStation::musicFolder() const { return home() + "/Music/" + Module1::KVFolder; }
QString TestStation::preferencesFolder() const {
  return home() + "/Preferences/" + Module1::KVFolder;
}
QString TestStation::supportFolder() const {
  return home() + "/Application Support/" + Module1::KVFolder;
}
QString TestStation::logsFolder() const { return home() + "/Logs/" + Module1::KVFolder; }

bool TestStation::writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(content) == content.size();
}

QByteArray TestStation::readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

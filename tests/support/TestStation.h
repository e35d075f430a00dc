#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

// A fresh data root for one test: QUILLSTONE_HOME points at a temporary folder, the
// shared module state is reset, and everything is removed when the test ends.
class TestStation : public ::testing::Test {
 public:
  static bool writeFile(const QString& path, const QByteArray& content);
  static QByteArray readFile(const QString& path);

 protected:
  void SetUp() override;
  void TearDown() override;

  QString home() const { return dir_.path(); }
  // The data folder of the station under one of the special folders.
  QString musicFolder() const;          // …/Music/Quillstone
  QString preferencesFolder() const;    // …/Preferences/Quillstone
  QString supportFolder() const;        // …/Application Support/Quillstone
  QString logsFolder() const;           // …/Logs/Quillstone

 private:
  QTemporaryDir dir_;
  QByteArray previousHome_;
};

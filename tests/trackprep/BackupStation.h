#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sys/xattr.h>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <vector>

#include "engine/timing/TrackProperties.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/ResourceFork.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"
#include "support/TestStation.h"
#include "trackprep/BackupDisplay.h"

// Cancels the run when the report gets its first location line.
class CancellingDisplay : public SaveRestoreResources::RecordingBackupDisplay {
 public:
  void AppendReport(const QString& line) override {
    RecordingBackupDisplay::AppendReport(line);
    if (line.startsWith("file:")) SaveRestoreResources::cancelling = true;
  }
};

// A station with audio files, a library XML that lists them and the logs installed, for
// snapshots and restores.
class BackupStation : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    Logging::Install();
    audioFolder = home() + "/Music/Audio Files";
    QDir().mkpath(audioFolder);
  }

  // One track entry of the library XML.
  struct Entry {
    QString location;  // as the URL text in the file; empty: no Location key
    QString kind = QStringLiteral("WAV audio file");
    bool isProtected = false;
  };

  static QString urlOf(const QString& path) {
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
  }
  // The text iTunes writes: "&", "<" and ">" as character references.
  static QString encoded(QString text) {
    return text.replace("&", "&#38;").replace("<", "&#60;").replace(">", "&#62;");
  }

  // A library XML as iTunes writes it (keys and values on one line); with `playlists`
  // false it ends before its "Playlists" key.
  QString writeLibrary(const std::vector<Entry>& entries, bool playlists = true) {
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>Major Version</key><integer>1</integer>\n\t<key>Tracks</key>\n\t<dict>\n";
    int id = 100;
    for (const Entry& entry : entries) {
      ++id;
      xml += "\t\t<key>" + QByteArray::number(id) + "</key>\n\t\t<dict>\n";
      xml += "\t\t\t<key>Track ID</key><integer>" + QByteArray::number(id) + "</integer>\n";
      xml += "\t\t\t<key>Kind</key><string>" + encoded(entry.kind).toUtf8() + "</string>\n";
      if (entry.isProtected) xml += "\t\t\t<key>Protected</key><true/>\n";
      xml += "\t\t\t<key>Persistent ID</key><string>ABCDEF00000" + QByteArray::number(id) +
             "</string>\n";
      if (!entry.location.isEmpty())
        xml +=
            "\t\t\t<key>Location</key><string>" + encoded(entry.location).toUtf8() + "</string>\n";
      xml += "\t\t</dict>\n";
    }
    xml += "\t</dict>\n";
    if (playlists)
      xml +=
          "\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n"
          "\t\t\t<key>Name</key><string>Library</string>\n"
          "\t\t\t<key>Master</key><true/>\n"
          "\t\t\t<key>Playlist ID</key><integer>9001</integer>\n"
          "\t\t</dict>\n\t</array>\n";
    xml += "</dict>\n</plist>\n";
    const QString path = home() + "/Music/iTunes/iTunes Library.xml";
    QDir().mkpath(home() + "/Music/iTunes");
    EXPECT_TRUE(writeFile(path, xml));
    Module1::iTunesXMLLocation = path;
    return path;
  }

  // A short WAV file in the audio folder; with `values` it carries them as its trailer.
  QString makeAudio(const QString& name, const TrackProperties* values = nullptr) {
    const QString path = audioFolder + "/" + name;
    EXPECT_TRUE(testaudio::makeTone(path, 4410)) << path.toStdString();
    if (values) EXPECT_TRUE(SaveRestoreResources::WriteProperties(path, *values));
    return path;
  }

  static TrackProperties properties(const char* chain, const char* badge = "",
                                    const char* process = "180:-3:50:36:20") {
    TrackProperties values;
    values.ramp = "125";
    values.start = "3";
    values.stop = "2400";
    values.fade = "20";
    values.chain = chain;
    values.fadein = "";
    values.endnote = "Cold";
    values.badge = badge;
    values.process = process;
    return values;
  }

  // The snapshot's rows in table order: the location, then the nine values.
  static std::vector<QStringList> rowsOf(const QString& snapshot) {
    SQLite::Database database(snapshot.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(database,
                            "SELECT filepath, ramp, start, stop, fadein, fade, chain, endnote, "
                            "badge, process FROM library ORDER BY rowid");
    std::vector<QStringList> rows;
    while (query.executeStep()) {
      QStringList row;
      for (int k = 0; k < 10; ++k) row << QString::fromUtf8(query.getColumn(k).getText());
      rows.push_back(row);
    }
    return rows;
  }

  // The old properties of tests/data/trackprep/nine-values.rsrc set as the file's fork;
  // false where the file system refuses user attributes.
  static bool setNineValueFork(const QString& path) {
    QFile data(QStringLiteral(QS_TEST_DATA "/trackprep/nine-values.rsrc"));
    if (!data.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = data.readAll();
    return ::setxattr(QFile::encodeName(path).constData(), platform::ResourceFork::kAttribute,
                      bytes.constData(), size_t(bytes.size()), 0) == 0;
  }
  static bool hasFork(const QString& path) {
    return ::getxattr(QFile::encodeName(path).constData(), platform::ResourceFork::kAttribute,
                      nullptr, 0) >= 0;
  }

  QString errorLog() const { return QString::fromUtf8(readFile(logsFolder() + "/Errors.log")); }
  static QString schedulerLog() { return Logging::OnScreen().text(); }

  QString audioFolder;
  SaveRestoreResources::RecordingBackupDisplay display;
};

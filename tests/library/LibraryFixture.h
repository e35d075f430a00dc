#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "support/TestStation.h"

class FormatSegment;

// One track entry of a hand-made library XML. Empty texts and zero numbers are left out
// of the entry.
struct XmlTrack {
  int trackId = 0;
  QString persistentId, name, artist, composer, album, genre, kind = "MPEG audio file", comments,
                                                              location;
  int year = 0, trackNumber = 0;
  qint64 totalTime = 0;
  bool isProtected = false;
};

struct XmlPlaylist {
  QString name;
  QList<int> trackIds;
  bool master = false, visible = true, hasItems = true;
  int distinguishedKind = 0;
};

// Writes a library XML in the layout of iTunes (keys and values on one line, tracks
// first, then playlists), with TAB or blank indentation and LF or CRLF line ends.
struct LibraryXml {
  std::vector<XmlTrack> tracks;
  std::vector<XmlPlaylist> playlists;
  QString indent = "\t";
  QString lineEnd = "\n";
  bool keysReversed = false;  // writes each dictionary's keys in reverse order
  QByteArray text() const;
};

// A temporary station whose scheduler and error log lines are captured, with the
// library subsystem reset around each test.
class LibraryStation : public TestStation {
 protected:
  void SetUp() override;
  void TearDown() override;

  // ~/Music/iTunes/iTunes Music Library.xml.
  QString defaultLibraryPath() const;
  void writeLibrary(const QByteArray& text, const QString& path = {});

  // A program whose script names the playlists (one line each, field 6).
  static std::shared_ptr<FormatSegment> programWith(const QStringList& playlists);

  // One load attempt: the load, then the check when the load returned true. Nothing is
  // cleaned up here, so what a failed load leaves behind is what the test sees.
  bool attempt(FormatSegment& program, bool frameworkRoad);
  // What the load itself returned in the last attempt.
  bool loaded = false;

  // The rows of the table `library` in insertion order, as column → text (NULL as
  // "<null>"); empty when there is no database file.
  std::vector<QMap<QString, QString>> rows() const;
  bool databaseExists() const;

  bool logged(const QString& line) const { return schedulerLog.contains(line); }
  bool errorLogged(const QString& line) const { return errorLog.contains(line); }

  QStringList schedulerLog, errorLog;
};

// The hand-made library of the tests: names with "&#38;", a stream, a PDF, a DRM track,
// a missing file, a track without a Persistent ID, duplicate and case-different
// playlist names, an empty playlist and a last playlist that ends at "</array>".
LibraryXml sampleLibrary(const QString& audioFolder);
QString pid(int trackId);  // the sample library's persistent ID of a track

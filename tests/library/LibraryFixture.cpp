/*
 * Makes library files for the tests and runs the loads on them. LibraryXml::text turns tracks and
 * playlists into a property list as iTunes writes it, and sampleLibrary fills one with the special
 * cases that the tests rely on. LibraryStation collects both logs in lists, writes the library to
 * disk and makes programs whose scripts pick given playlists. Its attempt runs one of the two
 * loads and then the integrity check, after which databaseExists and rows look at the file on disk
 * and not at the program's own handle.
 */
#include "LibraryFixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "library/LibraryLoad.h"
#include "platform/Folders.h"
#include "platform/MusicApp.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"

namespace {

// Text as iTunes writes it: "&", "<" and ">" as decimal character references.
QString encoded(const QString& text) {
  // "&" has to go first: done later, it would also hit the "&" of the references just written and
  // turn "&#60;" into "&#38;#60;". "Album <1>" becomes "Album &#60;1&#62;".
  QString out = text;
  out.replace("&", "&#38;").replace("<", "&#60;").replace(">", "&#62;");
  return out;
}

// Percent-encodes the path, so "one song.mp3" ends as "one%20song.mp3".
QString fileUrl(const QString& path) {
  return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

}  // namespace

QByteArray LibraryXml::text() const {
  QStringList lines;
  // `add` writes its line at once, while `keyed` and `flag` only return theirs, so that a
  // dictionary's keys can be gathered first and put in order by `block`.
  auto add = [&](int depth, const QString& line) { lines.append(indent.repeated(depth) + line); };
  auto keyed = [&](int depth, const QString& key, const QString& kind, const QString& value) {
    return indent.repeated(depth) + "<key>" + key + "</key><" + kind + ">" + value + "</" + kind +
           ">";
  };
  auto flag = [&](int depth, const QString& key, bool value) {
    return indent.repeated(depth) + "<key>" + key + "</key>" + (value ? "<true/>" : "<false/>");
  };
  // Each entry is one line with a key and its value, so reversing the list changes the order of
  // the keys without parting a key from its value. The list is taken by value, so the caller's
  // stays as it was.
  auto block = [&](QStringList keys) {
    if (keysReversed) std::reverse(keys.begin(), keys.end());
    lines.append(keys);
  };
  lines
      << R"(<?xml version="1.0" encoding="UTF-8"?>)"
      << R"(<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">)"
      << R"(<plist version="1.0">)"
      << "<dict>";
  lines << keyed(1, "Major Version", "integer", "1");
  lines << keyed(1, "Application Version", "string", "12.9.5.5");
  add(1, "<key>Tracks</key>");
  add(1, "<dict>");
  for (const XmlTrack& t : tracks) {
    add(2, "<key>" + QString::number(t.trackId) + "</key>");
    add(2, "<dict>");
    QStringList keys;
    keys << keyed(3, "Track ID", "integer", QString::number(t.trackId));
    // An empty text or a zero number leaves the whole key out, so a test gets a track without a
    // year by giving the year 0.
    auto text = [&](const char* key, const QString& value) {
      if (!value.isEmpty()) keys << keyed(3, key, "string", encoded(value));
    };
    auto number = [&](const char* key, qint64 value) {
      if (value) keys << keyed(3, key, "integer", QString::number(value));
    };
    text("Name", t.name);
    text("Artist", t.artist);
    text("Composer", t.composer);
    text("Album", t.album);
    text("Genre", t.genre);
    text("Kind", t.kind);
    number("Size", 4096);
    number("Total Time", t.totalTime);
    number("Track Number", t.trackNumber);
    number("Year", t.year);
    keys << keyed(3, "Date Added", "date", "2020-01-01T00:00:00Z");
    text("Comments", t.comments);
    if (t.isProtected) keys << flag(3, "Protected", true);
    text("Persistent ID", t.persistentId);
    // Anything that does not start with "http" counts as a file, an empty location too.
    text("Track Type", t.location.startsWith("http") ? "URL" : "File");
    text("Location", t.location);
    block(keys);
    add(2, "</dict>");
  }
  add(1, "</dict>");
  add(1, "<key>Playlists</key>");
  add(1, "<array>");
  int playlistId = 9000;
  for (const XmlPlaylist& p : playlists) {
    add(2, "<dict>");
    QStringList keys;
    keys << keyed(3, "Name", "string", encoded(p.name));
    if (p.master) keys << flag(3, "Master", true);
    keys << keyed(3, "Playlist ID", "integer", QString::number(++playlistId));
    // Padded to five digits, the first playlist's 9001 gives C0FFEE0000009001, 16 digits in all.
    // Playlists of the same name still get different IDs.
    keys << keyed(3, "Playlist Persistent ID", "string",
                  QString("C0FFEE00000%1").arg(playlistId, 5, 10, QChar('0')));
    if (p.distinguishedKind)
      keys << keyed(3, "Distinguished Kind", "integer", QString::number(p.distinguishedKind));
    if (!p.visible) keys << flag(3, "Visible", false);
    keys << flag(3, "All Items", true);
    block(keys);
    // Without items the key is missing altogether, which is not the same as an empty array. The
    // items are written after `block`, so they stay last even when the keys are reversed.
    if (p.hasItems) {
      add(3, "<key>Playlist Items</key>");
      add(3, "<array>");
      for (int id : p.trackIds) {
        add(4, "<dict>");
        add(5, "<key>Track ID</key><integer>" + QString::number(id) + "</integer>");
        add(4, "</dict>");
      }
      add(3, "</array>");
    }
    add(2, "</dict>");
  }
  add(1, "</array>");
  lines << "</dict>"
        << "</plist>";
  return (lines.join(lineEnd) + lineEnd).toUtf8();
}

// The number is padded to four digits to make 16 in all: track 101 gets AB12CD34EF560101.
QString pid(int trackId) { return QString("AB12CD34EF56%1").arg(trackId, 4, 10, QChar('0')); }

// Writes small files to `audioFolder` as well as building the library. Tests cut the text at known
// keys and count on certain IDs and names, so a change to the tracks or playlists or to their
// order can break them.
LibraryXml sampleLibrary(const QString& audioFolder) {
  QDir().mkpath(audioFolder);
  // With `create` false the address is made but no file, which gives a track whose audio is gone.
  auto file = [&](const QString& name, bool create = true) {
    const QString path = audioFolder + "/" + name;
    if (create) {
      QFile audioFile(path);
      if (audioFile.open(QIODevice::WriteOnly)) audioFile.write("audio");
    }
    return fileUrl(path);
  };
  LibraryXml xml;
  // The reference may become invalid at the next call, because push_back can move the elements.
  // That is why each track is filled in its own block before the next is added.
  auto track = [&](int id) -> XmlTrack& {
    XmlTrack t;
    t.trackId = id;
    t.persistentId = pid(id);
    xml.tracks.push_back(t);
    return xml.tracks.back();
  };
  {
    XmlTrack& t = track(101);
    t.name = "Rock & Roll Song", t.artist = "Artist & Co", t.composer = "Composer One";
    t.album = "Album <1>", t.genre = "Rock", t.comments = "c <3", t.location = file("one song.mp3");
    t.year = 1999, t.trackNumber = 7, t.totalTime = 180000;
  }
  {
    XmlTrack& t = track(102);
    t.name = "Song Two", t.artist = "Two", t.album = "Two Album", t.location = file("two.m4a");
    t.kind = "AAC audio file", t.year = 2001;
  }
  {
    XmlTrack& t = track(103);
    t.name = "Radio", t.kind = "Internet audio stream",
    t.location = "http://radio.example/live.mp3";
  }
  {
    XmlTrack& t = track(104);
    t.name = "Booklet", t.kind = "PDF document", t.location = file("booklet.pdf");
  }
  {
    XmlTrack& t = track(105);
    t.name = "Locked", t.kind = "Protected AAC audio file", t.isProtected = true;
    t.location = file("locked.m4p"), t.totalTime = 200000, t.year = 2005;
  }
  {
    XmlTrack& t = track(106);
    t.name = "Gone Song", t.artist = "Six", t.location = file("gone.mp3", false);
    t.totalTime = 90000, t.year = 2006;
  }
  {
    XmlTrack& t = track(107);
    // track() has already set an ID, so it is cleared here, and text() then leaves the key out.
    t.persistentId.clear();
    t.name = "No PID Song", t.location = file("nopid.wav"), t.kind = "WAV audio file";
    t.totalTime = 60000, t.year = 2007;
  }
  {
    XmlTrack& t = track(108);
    t.name = "Less <than>", t.artist = "Eight", t.location = file("eight.aif");
    t.kind = "AIFF audio file", t.year = 2010, t.trackNumber = 3, t.totalTime = 240000;
  }
  QList<int> all;
  for (const XmlTrack& t : xml.tracks) all.append(t.trackId);
  // The cases are an item repeated within a playlist, two playlists with one name but different
  // items, names that differ only in case, a playlist without items and a hidden one. "Last" has
  // to stay at the end, since the cut-file tests search backwards for its name and its items.
  xml.playlists = {
      {"Library", all, true, false},
      {"Music", {101, 102}, false, true, true, 4},
      {"Rock & Roll", {101, 102, 101, 103, 104}},
      {"Mixed", {102, 105, 106, 107, 108, 105}},
      {"Rock & Roll", {108}},
      {"mixed", {101}},
      {"Empty", {}, false, true, false},
      {"Genius", {101}, false, true, true, 26},
      {"Hidden", {101}, false, false},
      {"Last", {101, 108}},
  };
  return xml;
}

void LibraryStation::SetUp() {
  TestStation::SetUp();
  platform::MusicApp::setInstance(nullptr);
  // Both hooks hold `this`, so TearDown has to replace them before the fixture is destroyed.
  LogHook::Install([this](const QString& line) { schedulerLog.append(line); },
                   [this](const QString& line) { errorLog.append(line); });
}

void LibraryStation::TearDown() {
  Library::ResetState();
  platform::MusicApp::setInstance(nullptr);
  LogHook::Install({}, {});
  TestStation::TearDown();
}

QString LibraryStation::defaultLibraryPath() const {
  return home() + "/Music/iTunes/iTunes Music Library.xml";
}

// An empty `path` means the default place. A failed ASSERT here leaves only this helper, and the
// test itself goes on.
void LibraryStation::writeLibrary(const QByteArray& text, const QString& path) {
  ASSERT_TRUE(writeFile(path.isEmpty() ? defaultLibraryPath() : path, text));
}

// Each script line has 13 fields parted by tabs, with the playlist in the sixth, and the lines are
// parted by "\r", not "\n".
std::shared_ptr<FormatSegment> LibraryStation::programWith(const QStringList& playlists) {
  auto program = std::make_shared<FormatSegment>();
  program->name = "Test Program";
  QStringList lines;
  for (const QString& playlist : playlists)
    lines.append(
        QStringList{"pick", "", "", "", "", playlist, "", "", "", "", "", "", ""}.join('\t'));
  program->Script = lines.join('\r');
  return program;
}

// Clearing the contents keeps a second attempt on the same program from seeing the playlists of
// the first. `loaded` keeps the load's own result, so a test can tell a failed load from a failed
// check. After a failed load the check is skipped, as it would put its own mark over the load's.
bool LibraryStation::attempt(FormatSegment& program, bool frameworkRoad) {
  program.PlaylistContents.clear();
  loaded = frameworkRoad ? program.GetMusicLibrary() : program.GetXMLLibrary();
  return loaded && program.CheckDatabaseIntegrity();
}

bool LibraryStation::databaseExists() const {
  return QFileInfo::exists(supportFolder() + "/Scheduler Database");
}

std::vector<QMap<QString, QString>> LibraryStation::rows() const {
  std::vector<QMap<QString, QString>> result;
  // A read-only opening does not create the file and throws when it is missing, so that case is
  // answered first.
  if (!databaseExists()) return result;
  SQLite::Database database(
      QFile::encodeName(supportFolder() + "/Scheduler Database").toStdString(),
      SQLite::OPEN_READONLY);
  SQLite::Statement query(database, "SELECT * FROM library ORDER BY rowid");
  while (query.executeStep()) {
    QMap<QString, QString> row;
    for (int c = 0; c < query.getColumnCount(); ++c) {
      const SQLite::Column column = query.getColumn(c);
      // NULL gets a visible text so that a test can tell it from an empty string.
      row[column.getName()] =
          column.isNull() ? "<null>" : QString::fromStdString(column.getString());
    }
    result.push_back(row);
  }
  return result;
}

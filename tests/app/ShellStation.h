#pragma once

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUrl>

#include "support/AudioFixtures.h"
#include "support/TestStation.h"

// A station the whole application starts on: "All Day", a 30-minute program in every half
// hour of every day, picking from a library of short sox tones, and a preferences file.
// The half hours whose build minute (20 minutes ahead, the default lead) is this minute or
// falls within the next quarter hour are left out, so the clock starts no build of its own
// while a test runs; the half hour on air now stays in, and so does the one a start-up
// finds missed once its build minute has passed.
class ShellStation : public TestStation {
 protected:
  static constexpr int kTrackCount = 6;

  QString preferencesFile() const {
    return preferencesFolder() + "/Quillstone Scheduler Preferences";
  }
  QString handOff() const { return musicFolder() + "/Schedule Playlist"; }
  QString savedLog() const { return preferencesFolder() + "/Last Scheduler Log"; }
  QString errorLog() const { return logsFolder() + "/Errors.log"; }

  // The scheduler log of today and yesterday (a run may cross midnight).
  QString logText() const {
    const QDate today = QDate::currentDate();
    QString text;
    for (const QDate& day : {today.addDays(-1), today})
      text +=
          QString::fromUtf8(readFile(logsFolder() + "/Scheduler/" + QString::number(day.year()) +
                                     "/" + day.toString(Qt::ISODate) + ".log"));
    return text;
  }

  // The program definition file of a program in every half hour, 30 minutes long.
  static QByteArray allDayProgram(const QStringList& script, const QString& preScript = {}) {
    constexpr int kLeadMinutes = 20, kQuietMinutes = 15;
    const QTime now = QTime::currentTime();
    const int minuteNow = now.hour() * 60 + now.minute();
    QStringList startSlots, masks;
    for (int slot = 0; slot < 48; ++slot) {
      const int untilBuild = ((slot * 30 - kLeadMinutes - minuteNow) % 1440 + 1440) % 1440;
      if (untilBuild <= kQuietMinutes) continue;
      startSlots << QString::number(slot);
      masks << QStringLiteral("SMTWTFS");
    }
    ProgramFileFields fields;
    fields.startSlots = startSlots.join('/');
    fields.masks = masks.join('/');
    fields.lengthMins = 30;
    fields.artistSeparation = 8;
    fields.preferenceSet = QStringLiteral("Default");
    fields.preScript = preScript;
    fields.script = script;
    return programFileText(fields);
  }

  // A script line: 13 fields, each ended by TAB.
  static QString scriptLine(const QString& command, const QString& playlist) {
    const QStringList fields = {command, "", "", "", "", playlist, "", "", "", "", "", "", ""};
    return fields.join('\t') + '\t';
  }

  void writeAllDay() {
    ASSERT_TRUE(writeFile(musicFolder() + "/Schedule/001 - All Day",
                          allDayProgram({scriptLine("pick", "Tones"), scriptLine("pick", "Tones"),
                                         scriptLine("pick", "Tones")})));
  }

  // kTrackCount tones of 20 s in one playlist "Tones" of a library XML.
  void writeLibrary() {
    const QString audio = home() + "/Audio";
    QDir().mkpath(audio);
    QString tracks, items;
    auto key = [](const QString& k, const QString& kind, const QString& v) {
      return "\t\t\t<key>" + k + "</key><" + kind + ">" + v + "</" + kind + ">\n";
    };
    for (int n = 0; n < kTrackCount; ++n) {
      const int id = 200 + n;
      const QString path = audio + QString("/Tone %1.wav").arg(n + 1);
      ASSERT_TRUE(testaudio::makeTone(path, 20 * 8000, 8000));
      tracks +=
          QString("\t\t<key>%1</key>\n\t\t<dict>\n").arg(id) +
          key("Track ID", "integer", QString::number(id)) +
          key("Name", "string", QString("Tone %1").arg(n + 1)) +
          key("Artist", "string", QString("Artist %1").arg(n + 1)) +
          key("Album", "string", "Tones") + key("Genre", "string", "Pop") +
          key("Kind", "string", "WAV audio file") + key("Total Time", "integer", "20000") +
          key("Persistent ID", "string", QString("ABCD00000000%1").arg(id)) +
          key("Track Type", "string", "File") +
          key("Location", "string", QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded())) +
          "\t\t</dict>\n";
      items += QString("\t\t\t\t<dict><key>Track ID</key><integer>%1</integer></dict>\n").arg(id);
    }
    const QString xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>Major Version</key><integer>1</integer>\n\t<key>Tracks</key>\n\t<dict>\n" +
        tracks + "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n" +
        key("Name", "string", "Tones") + key("Playlist ID", "integer", "5000") +
        key("Playlist Persistent ID", "string", "B0B0000000000001") +
        "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n" + items +
        "\t\t\t</array>\n\t\t</dict>\n\t</array>\n</dict>\n</plist>\n";
    ASSERT_TRUE(writeFile(home() + "/Music/iTunes/iTunes Music Library.xml", xml.toUtf8()));
  }

  // The preferences the station starts with: the DJ runs elsewhere (no DJ to wait for).
  void writePreferences(const QStringList& extra = {}) {
    const QStringList lines = QStringList{"RemoteDJ=True", "MonitorDJ=False"} + extra;
    ASSERT_TRUE(writeFile(preferencesFile(), (lines.join('\n') + '\n').toUtf8()));
  }

  // A file a read of fails with an I/O error, for root too: a link to /proc/self/mem,
  // whose offset 0 is never mapped.
  static bool makeUnreadable(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    return QFile::link(QStringLiteral("/proc/self/mem"), path);
  }
  static bool stillUnreadable(const QString& path) {
    return QFileInfo(path).symLinkTarget() == QStringLiteral("/proc/self/mem");
  }
};

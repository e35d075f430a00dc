#include <signal.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTime>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "support/AudioFixtures.h"
#include "support/TestStation.h"

// The application run as a station's staff run it: `quillstone-scheduler --build` on a
// station written here, with a stand-in Quillstone DJ, user scripts, a flight and a
// library of sox tones.
namespace {

struct Outcome {
  int exitCode = -1;
  QString output;
  QStringList lines() const { return output.split('\n', Qt::SkipEmptyParts); }
};

QString fileUrl(const QString& path) {
  return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

// A script line: 13 fields, each ended by TAB.
QString scriptLine(const QString& command, const QString& minimum, const QString& maximum,
                   const QString& attributes, const QString& playlist) {
  const QStringList fields = {command, "", minimum, maximum, attributes, playlist, "",
                              "",      "", "",      "",      "",         ""};
  return fields.join('\t') + '\t';
}

struct Track {
  int id;
  QString title, artist, path;
  double seconds;
};

class CommandLineBuild : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    ASSERT_TRUE(QFileInfo(QStringLiteral(QS_SCHEDULER)).isExecutable());
    writeLibrary();
    writePrograms();
    writeFlight();
    writeDJ();
    writeScripts();
  }

  QString audioFolder() const { return home() + "/Audio"; }
  QString markers() const { return home() + "/markers"; }
  QString handOff() const { return musicFolder() + "/Schedule Playlist"; }

  // Starts the application with the arguments; the data root comes from QUILLSTONE_HOME.
  static void start(QProcess& process, const QStringList& arguments,
                    const QString& executable = QStringLiteral(QS_SCHEDULER)) {
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executable, arguments);
    ASSERT_TRUE(process.waitForStarted());
  }
  static Outcome finish(QProcess& process) {
    EXPECT_TRUE(process.waitForFinished(120000)) << "the build did not end";
    Outcome run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
  }
  static Outcome run(const QStringList& arguments,
                     const QString& executable = QStringLiteral(QS_SCHEDULER)) {
    QProcess process;
    start(process, arguments, executable);
    return finish(process);
  }
  // Waits up to 20 s for the file to appear.
  static bool appears(const QString& path) {
    for (int i = 0; i < 400 && !QFileInfo::exists(path); ++i) QThread::msleep(50);
    return QFileInfo::exists(path);
  }

  void addTrack(const QString& playlist, const QString& title, const QString& artist,
                double seconds) {
    const int id = 100 + int(tracks.size());
    const QString path = audioFolder() + QString("/%1 %2.wav").arg(id).arg(title);
    ASSERT_TRUE(testaudio::makeTone(path, qint64(seconds * 8000), 8000)) << path.toStdString();
    tracks.push_back({id, title, artist, path, seconds});
    playlists[playlist].append(id);
  }

  void writeLibrary() {
    QDir().mkpath(audioFolder() + "/Spots");
    for (int i = 0; i < 5; ++i)
      addTrack("Hits", QString("Hit %1").arg(i + 1), QString("Hit Artist %1").arg(i), 25 + i * 3);
    for (int i = 0; i < 4; ++i)
      addTrack("Oldies", QString("Oldie %1").arg(i + 1), QString("Old Artist %1").arg(i), 30 + i);
    // The date line finds the track of the program's day, today or tomorrow.
    for (int day = 0; day < 2; ++day)
      addTrack("Dated", "News " + QDate::currentDate().addDays(day).toString(Qt::ISODate),
               QString("Newsroom %1").arg(day), 20);
    for (int i = 0; i < 3; ++i)
      addTrack("Unused", QString("Unused %1").arg(i + 1), QString("Other %1").arg(i), 24);

    QString xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>Major Version</key><integer>1</integer>\n"
        "\t<key>Tracks</key>\n\t<dict>\n";
    auto key = [](const QString& k, const QString& kind, const QString& v) {
      return "\t\t\t<key>" + k + "</key><" + kind + ">" + v + "</" + kind + ">\n";
    };
    for (const Track& t : tracks) {
      xml += QString("\t\t<key>%1</key>\n\t\t<dict>\n").arg(t.id);
      xml += key("Track ID", "integer", QString::number(t.id));
      xml += key("Name", "string", t.title);
      xml += key("Artist", "string", t.artist);
      xml += key("Album", "string", t.artist + " Album");
      xml += key("Genre", "string", "Pop");
      xml += key("Kind", "string", "WAV audio file");
      xml += key("Total Time", "integer", QString::number(qint64(t.seconds * 1000)));
      xml += key("Persistent ID", "string",
                 QString("%1").arg(0xC0DE0000 + t.id, 16, 16, QChar('0')).toUpper());
      xml += key("Track Type", "string", "File");
      xml += key("Location", "string", fileUrl(t.path));
      xml += "\t\t</dict>\n";
    }
    xml += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
    int n = 0;
    for (const auto& [name, ids] : playlists) {
      xml += "\t\t<dict>\n" + key("Name", "string", name) +
             key("Playlist ID", "integer", QString::number(5000 + n)) +
             key("Playlist Persistent ID", "string", QString("B0B000000000000%1").arg(n)) +
             "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
      for (int id : ids)
        xml += QString("\t\t\t\t<dict><key>Track ID</key><integer>%1</integer></dict>\n").arg(id);
      xml += "\t\t\t</array>\n\t\t</dict>\n";
      ++n;
    }
    xml += "\t</array>\n</dict>\n</plist>\n";
    ASSERT_TRUE(writeFile(home() + "/Music/iTunes/iTunes Music Library.xml", xml.toUtf8()));
  }

  void writeProgram(int number, const QString& name, const QString& pre,
                    const QStringList& script) {
    ProgramFileFields fields;
    fields.startSlots = "12/14";
    fields.preferenceSet = "Morning Set";
    fields.preScript = pre;
    fields.postScript = "After Build";
    fields.script = script;
    ASSERT_TRUE(writeProgramFile(number, name, fields));
  }

  void writePrograms() {
    // Pick, fill, date, spot and a contingent pick that the next line keeps.
    writeProgram(
        1, "Morning Drive", "Before Build",
        {scriptLine("pick", "", "", "a", "Hits"), scriptLine("fill", "2:00", "4:00", "au", "Hits"),
         scriptLine("date", "", "", "", "Dated"), scriptLine("spot", "", "", "1", "0-Default"),
         scriptLine("pick", "", "", "c", "Oldies"), scriptLine("pick", "", "", "", "Oldies")});
    // Its pre-build script holds the build until the test lets it go.
    writeProgram(2, "Slow Show", "Hold", {scriptLine("pick", "", "", "", "Hits")});
    writeProgram(3, "Quiet Break", "",
                 {scriptLine("pick", "", "", "", "\u2022Break (silence)"),
                  scriptLine("pick", "", "", "", "Hits")});
    writeProgram(4, "Nothing Saved", "", {scriptLine("load", "", "", "", "Gone.kvprg")});
  }

  void writeFlight() {
    spotPath = audioFolder() + "/Spots/Acme 15.wav";
    ASSERT_TRUE(testaudio::makeTone(spotPath, 15 * 8000, 8000));
    QStringList keys;
    for (int day = 0; day < 7; ++day) keys << QString("%1%2").arg(day).arg(12);
    const QDate today = QDate::currentDate();
    const QString text =
        "Serial=" + kSerial + "\nStart=" + today.addDays(-10).toString(Qt::ISODate) +
        "\nstarttimeIndex=0\nStop=" + today.addDays(30).toString(Qt::ISODate) +
        "\nstoptimeIndex=0\nFlightTimes=" + keys.join(':') + "\nAudioFile=" + fileUrl(spotPath) +
        "\nCategory=0\nInfo=\nfolderRotation=0\nMultiplePerSegment=0\n";
    ASSERT_TRUE(writeFile(musicFolder() + "/Traffic/Acme/" + kSerial, text.toUtf8()));
  }

  // Quillstone DJ's files, and a stand-in DJ that the build launches: it rewrites
  // "Queue Point" a moment after it starts, as the DJ does once it is ready.
  void writeDJ() {
    const QString queuePoint = preferencesFolder() + "/Queue Point";
    const QByteArray queueLine = "1\t2\tfile:///elsewhere/now.mp3\t4\t5\t6\t7\t8\t100\r";
    ASSERT_TRUE(writeFile(queuePoint, queueLine));
    const QString escapedLine =
        QString::fromUtf8(queueLine).replace("\t", "\\t").replace("\r", "\\r");
    ASSERT_TRUE(writeFile(musicFolder() + "/Program Playlist",
                          "1\tfile:///elsewhere/queued.mp3\tFalse\t-1\t\t\t\tA\tB\tC\t\t\t\t\r"));
    ASSERT_TRUE(writeFile(musicFolder() + "/Recent Artists List", "Nobody Recent\tNo Title\t\t\r"));
    // A name of its own: a stand-in of a test running beside this one would otherwise
    // count as this station's running DJ, and ours would never be launched.
    const QString dj = home() + "/standin" + QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(writeFile(dj, ("#!/bin/sh\ntouch '" + markers() +
                               "/dj-launched'\nsleep 0.3\n"
                               "printf '" +
                               escapedLine + "' > '" + queuePoint + "'\n")
                                  .toUtf8()));
    QFile(dj).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(writeFile(preferencesFolder() + "/Quillstone Scheduler Preferences",
                          ("DJCommand=" + dj + "\nScriptTimeoutSecs=30\n").toUtf8()));
  }

  void writeScripts() {
    QDir().mkpath(markers());
    const QString scripts = musicFolder() + "/Scripts/";
    ASSERT_TRUE(writeFile(scripts + "Before Build.sh",
                          ("#!/bin/sh\ntouch '" + markers() + "/pre'\n").toUtf8()));
    ASSERT_TRUE(writeFile(scripts + "After Build.sh",
                          ("#!/bin/sh\ntouch '" + markers() + "/post'\n").toUtf8()));
    ASSERT_TRUE(writeFile(scripts + "Hold.sh", ("#!/bin/sh\ntouch '" + markers() +
                                                "/holding'\n"
                                                "i=0\nwhile [ ! -e '" +
                                                markers() +
                                                "/release' ] && [ $i -lt 200 ]; do\n"
                                                "  sleep 0.1; i=$((i+1))\ndone\n")
                                                   .toUtf8()));
  }

  // The build's log as printed: from the header line to the footer, without the
  // outcome line after it.
  static QStringList logLines(const Outcome& run) {
    QStringList lines = run.lines();
    if (!lines.isEmpty()) lines.removeLast();
    return lines;
  }

  QSet<QString> locationsOf(const QStringList& names) const {
    QSet<QString> locations;
    for (const QString& name : names)
      for (int id : playlists.at(name))
        for (const Track& t : tracks)
          if (t.id == id) locations.insert(fileUrl(t.path));
    return locations;
  }

  const QString kSerial = "3,911,443,200.5550001";
  std::vector<Track> tracks;
  std::map<QString, QList<int>> playlists;
  QString spotPath;
};

TEST_F(CommandLineBuild, buildsTheHandOffFromTheScriptsPlaylists) {
  const Outcome build = run({"--build", "morning drive", "--slot", "12"});
  ASSERT_EQ(build.exitCode, 0) << build.output.toStdString();

  // The log runs from the header to the footer of a finished build, then the outcome.
  const QStringList log = logLines(build);
  ASSERT_FALSE(log.isEmpty());
  EXPECT_TRUE(
      log.first().startsWith("----------- Programming Segment \"Morning Drive\" (Start time: "))
      << log.first().toStdString();
  EXPECT_TRUE(log.first().endsWith("(Manual) -----------"));
  EXPECT_TRUE(log.last().contains(" finished at ")) << log.last().toStdString();
  EXPECT_TRUE(build.lines().last().startsWith("Built \"Morning Drive\""))
      << build.output.toStdString();

  // The pre- and post-build scripts ran, and the stand-in DJ was launched.
  EXPECT_TRUE(QFileInfo::exists(markers() + "/pre"));
  EXPECT_TRUE(QFileInfo::exists(markers() + "/post"));
  EXPECT_TRUE(QFileInfo::exists(markers() + "/dj-launched"));

  const QString text = QString::fromUtf8(readFile(handOff()));
  ASSERT_FALSE(text.isEmpty());
  EXPECT_FALSE(text.contains('\n'));
  ASSERT_TRUE(text.endsWith("\r\r")) << "the item list ends with an empty line";
  const QStringList items = text.chopped(2).split('\r');
  ASSERT_GE(items.size(), 5);

  const QSet<QString> scriptTracks = locationsOf({"Hits", "Oldies", "Dated"});
  const QString programAndStart = items.first().section('\t', 13);
  EXPECT_TRUE(programAndStart.startsWith("Morning Drive ")) << programAndStart.toStdString();
  int spots = 0;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const QStringList fields = items[i].split('\t');
    ASSERT_EQ(fields.size(), 14) << "13 TABs in " << items[i].toStdString();
    EXPECT_EQ(fields[5].isEmpty(), i != 0) << "the preference set only on the first line";
    EXPECT_EQ(fields[13], programAndStart);
    if (fields[0] == kSerial) {
      ++spots;
      EXPECT_EQ(fields[1], fileUrl(spotPath));
      EXPECT_EQ(fields[3], "-1");
    } else {
      EXPECT_EQ(fields[0], "1");
      EXPECT_TRUE(scriptTracks.contains(fields[1])) << fields[1].toStdString();
    }
  }
  EXPECT_EQ(items.first().section('\t', 5, 5), "Morning Set");
  EXPECT_EQ(spots, 1);
  EXPECT_TRUE(text.contains("News ")) << "the date line placed the day's track";
}

TEST_F(CommandLineBuild, buildsAProgramFileOrABundleInsteadOfTheHandOff) {
  const Outcome byNumber =
      run({"--build", "001", "--slot", "12", "--to-file", home() + "/x.kvprg"});
  ASSERT_EQ(byNumber.exitCode, 0) << byNumber.output.toStdString();
  const QString program = QString::fromUtf8(readFile(home() + "/x.kvprg"));
  const QString firstLine = program.section('\r', 0, 0);
  EXPECT_TRUE(firstLine.startsWith("Duration:") && firstLine.endsWith(":21600"))
      << firstLine.toStdString();
  EXPECT_GT(firstLine.section(':', 1, 1).toInt(), 0);
  EXPECT_FALSE(QFileInfo::exists(handOff()));

  // A bundle: the folder with the program file inside, made again over an old one.
  ASSERT_TRUE(writeFile(home() + "/b.kvppb/old.mp3", "old"));
  const Outcome bundle =
      run({"--build", "Morning Drive", "--slot", "12", "--to-file", home() + "/b.kvppb"});
  ASSERT_EQ(bundle.exitCode, 0) << bundle.output.toStdString();
  // The log names the bundle where it is going, not the hidden folder it is staged in.
  EXPECT_TRUE(bundle.output.contains("Writing program file: " + home() + "/b.kvppb/program.kvprg"))
      << bundle.output.toStdString();
  EXPECT_FALSE(bundle.output.contains(home() + "/.b.kvppb")) << bundle.output.toStdString();
  EXPECT_TRUE(readFile(home() + "/b.kvppb/program.kvprg").startsWith("Duration:"));
  EXPECT_FALSE(QFileInfo::exists(home() + "/b.kvppb/old.mp3"));
  EXPECT_FALSE(QFileInfo::exists(handOff()));

  // A folder that does not exist: logged, nothing written.
  const Outcome missing =
      run({"--build", "Morning Drive", "--slot", "12", "--to-file", home() + "/none/y.kvprg"});
  EXPECT_EQ(missing.exitCode, 1) << missing.output.toStdString();
  EXPECT_FALSE(QFileInfo::exists(home() + "/none/y.kvprg"));
}

TEST_F(CommandLineBuild, aBuildThatPlacesNothingSaysSo) {
  const Outcome build = run({"--build", "Nothing Saved", "--slot", "12"});
  EXPECT_EQ(build.exitCode, 1) << build.output.toStdString();
  EXPECT_TRUE(build.lines().last().endsWith("wrote no file: no items were placed."))
      << build.output.toStdString();
  EXPECT_FALSE(QFileInfo::exists(handOff()));
}

// The executable and its resources installed as `cmake --install` lays them out: the
// silence track of "•Break (silence)" is found beside the installed executable.
TEST_F(CommandLineBuild, anInstalledCopyPlacesItsOwnSilenceTrack) {
  const QString prefix = home() + "/installed";
  QProcess install;
  install.setProcessChannelMode(QProcess::MergedChannels);
  install.start(QStringLiteral(QS_CMAKE), {"--install", QS_BUILD_ROOT, "--prefix", prefix});
  ASSERT_TRUE(install.waitForFinished(300000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

  const Outcome build =
      run({"--build", "Quiet Break", "--slot", "12", "--to-file", home() + "/quiet.kvprg"},
          prefix + "/bin/quillstone-scheduler");
  ASSERT_EQ(build.exitCode, 0) << build.output.toStdString();
  const QStringList lines = QString::fromUtf8(readFile(home() + "/quiet.kvprg")).split('\r');
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[1].section('\t', 1, 1), fileUrl(prefix + "/Resources/silence.aif"))
      << lines[1].toStdString();
  EXPECT_FALSE(build.output.contains("Unable to get file with path")) << build.output.toStdString();
}

// Audio playback's libraries (Qt Multimedia and the audio server's, some thirty) are
// loaded by the first preview player, never by a build.
TEST_F(CommandLineBuild, aBuildLoadsNoAudioPlaybackOrTransferLibraries) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString loaderLog = home() + "/loader";
  environment.insert("LD_DEBUG", "files");
  environment.insert("LD_DEBUG_OUTPUT", loaderLog);
  process.setProcessEnvironment(environment);
  start(process, {"--build", "Morning Drive", "--slot", "12"});
  const qint64 pid = process.processId();
  const Outcome build = finish(process);
  ASSERT_EQ(build.exitCode, 0) << build.output.toStdString();
  // The dynamic loader's account of the build's own process (its children write their own).
  const QString loaded = QString::fromUtf8(readFile(loaderLog + "." + QString::number(pid)));
  ASSERT_TRUE(loaded.contains("libQt6Core.so")) << "no loader account was written";
  EXPECT_FALSE(loaded.contains("libQt6Multimedia")) << "the build loaded Qt Multimedia";
  EXPECT_FALSE(loaded.contains("libpulse")) << "the build loaded the audio server's library";
  EXPECT_FALSE(loaded.contains("libcurl")) << "the build loaded libcurl";
}

// A bundle build killed once its hidden staging folder exists leaves that folder; the
// next bundle build into the same folder removes it.
TEST_F(CommandLineBuild, theNextBundleBuildRemovesTheFolderOfAKilledOne) {
  const QStringList arguments = {"--build", "Morning Drive", "--slot",
                                 "12",      "--to-file",     home() + "/k.kvppb"};
  auto staged = [&] { return QDir(home()).entryList({".k.kvppb.*"}, QDir::Dirs | QDir::Hidden); };
  // The kill has to land while the build runs; a build that finished first is tried again.
  for (int attempt = 0; attempt < 10 && staged().isEmpty(); ++attempt) {
    QProcess build;
    start(build, arguments);
    while (staged().isEmpty() && build.state() != QProcess::NotRunning) QThread::usleep(500);
    build.kill();
    build.waitForFinished(60000);
    QDir(home() + "/k.kvppb").removeRecursively();
  }
  const QStringList left = staged();
  ASSERT_EQ(left.size(), 1) << "no kill landed while the bundle was staged";

  const Outcome next = run(arguments);
  ASSERT_EQ(next.exitCode, 0) << next.output.toStdString();
  EXPECT_TRUE(staged().isEmpty()) << staged().join(", ").toStdString();
  EXPECT_TRUE(
      next.output.contains("Removed 1 unfinished bundle folders of builds that did not "
                           "finish from " +
                           home()))
      << next.output.toStdString();
  EXPECT_TRUE(readFile(home() + "/k.kvppb/program.kvprg").startsWith("Duration:"));
}

TEST_F(CommandLineBuild, aFileSizeLimitFailsTheBundleCopiesInsteadOfEndingTheProcess) {
  // bash counts the limit in KiB: room for the station's small files and the scheduling
  // database, not for the tones of 25 s and more (400 KB and up).
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start("bash", {"-c", "ulimit -f 200 && exec \"$0\" \"$@\"", QS_SCHEDULER, "--build",
                         "Morning Drive", "--slot", "12", "--to-file", home() + "/b.kvppb"});
  ASSERT_TRUE(process.waitForStarted());
  const Outcome limited = finish(process);
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by SIGXFSZ";
  EXPECT_NE(limited.exitCode, -1) << limited.output.toStdString();
  const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
  EXPECT_TRUE(limited.output.contains(QRegularExpression(
      "Unable to copy .* into the bundle .* as 00\\d-.*: " + QRegularExpression::escape(tooLarge))))
      << limited.output.toStdString();
  EXPECT_TRUE(limited.lines().last().contains("Morning Drive")) << limited.output.toStdString();
}

TEST_F(CommandLineBuild, refusesASecondBuildWhileTheFirstRuns) {
  QProcess first;
  start(first, {"--build", "Slow Show"});
  ASSERT_TRUE(appears(markers() + "/holding"));

  const Outcome second = run({"--build", "Morning Drive", "--slot", "12"});
  EXPECT_EQ(second.exitCode, 3) << second.output.toStdString();

  ASSERT_TRUE(writeFile(markers() + "/release", ""));
  const Outcome firstRun = finish(first);
  EXPECT_EQ(firstRun.exitCode, 0) << firstRun.output.toStdString();
  EXPECT_TRUE(logLines(firstRun).last().contains(" finished at "));
}

TEST_F(CommandLineBuild, aStationWhoseLockCannotBeTakenBuildsNothing) {
  QDir(supportFolder()).removeRecursively();
  ASSERT_TRUE(writeFile(supportFolder(), "a file where the folder belongs"));
  const Outcome refused = run({"--build", "Morning Drive", "--slot", "12"});
  EXPECT_EQ(refused.exitCode, 1) << refused.output.toStdString();
  EXPECT_TRUE(refused.output.contains("refused: ")) << refused.output.toStdString();
  EXPECT_FALSE(QFileInfo::exists(markers() + "/pre"));
  EXPECT_FALSE(QFileInfo::exists(handOff()));
}

TEST_F(CommandLineBuild, aSignalCancelsTheBuild) {
  for (int signal : {SIGINT, SIGTERM}) {
    QFile::remove(markers() + "/holding");
    QFile::remove(markers() + "/release");
    QFile::remove(markers() + "/post");
    QProcess build;
    start(build, {"--build", "Slow Show", "--slot", "12"});
    ASSERT_TRUE(appears(markers() + "/holding"));
    ::kill(pid_t(build.processId()), signal);
    QThread::msleep(200);
    ASSERT_TRUE(writeFile(markers() + "/release", ""));
    const Outcome canceled = finish(build);
    EXPECT_EQ(canceled.exitCode, 1) << canceled.output.toStdString();
    EXPECT_TRUE(logLines(canceled).last().contains(" canceled by user at "))
        << canceled.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(handOff()));
    EXPECT_FALSE(QFileInfo::exists(markers() + "/post"));
  }
}

TEST_F(CommandLineBuild, badArgumentsExitWithTwo) {
  const std::vector<std::pair<QStringList, QString>> cases = {
      {{"--build", "No Such Show"}, "No program \"No Such Show\""},
      {{"--build", "9"}, "No program \"9\""},
      {{"--build", "Morning Drive", "--slot", "48"}, "out of range"},
      {{"--build", "Morning Drive", "--slot", "-1"}, "out of range"},
      {{"--build", "Morning Drive", "--slot", "noon"}, "out of range"},
      {{"--slot", "12"}, "--build"},
      {{"--build", "Morning", "Drive"}, "Unexpected argument"},
      {{"--build"}, "Missing value"},
      {{"--build", "Morning Drive", "--to-file", ""}, "--to-file needs"},
      {{"--bogus"}, "Unknown option"},
  };
  for (const auto& [arguments, message] : cases) {
    const Outcome bad = run(arguments);
    EXPECT_EQ(bad.exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(bad.output.contains(message)) << bad.output.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(markers() + "/pre"));
  EXPECT_FALSE(QFileInfo::exists(handOff()));
}

// The music library's road comes from SystemVersion, as in the window: the framework
// from 10.15 on (unless ForceiTunes), which also reads a library in another layout than
// iTunes writes; a version the window does not start on builds nothing.
TEST_F(CommandLineBuild, theSystemVersionSettingChoosesTheLibraryRoad) {
  const QString preferences = preferencesFolder() + "/Quillstone Scheduler Preferences";
  const QByteArray ours = readFile(preferences);
  const QString library = home() + "/Music/iTunes/iTunes Music Library.xml";
  QByteArray otherLayout = readFile(library);
  otherLayout.replace("</key><", "</key>\n\t\t\t<");
  struct Case {
    QStringList settings;
    bool otherLayout;
    int exitCode;
    QString line;
  };
  const Case cases[] = {
      {{}, false, 0, "Getting playlist data from iTunes..."},
      {{"SystemVersion=10.15"}, false, 0, "Getting playlist data from Music app..."},
      {{"SystemVersion=10.15", "ForceiTunes=True"},
       false,
       0,
       "Getting playlist data from iTunes..."},
      {{"SystemVersion=10.15"}, true, 0, "Getting playlist data from Music app..."},
      {{"SystemVersion=10.16"}, false, 1, "is not updated for macOS 10.16."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.join(' ').toStdString());
    ASSERT_TRUE(writeFile(preferences, ours + (c.settings.join('\n') + '\n').toUtf8()));
    if (c.otherLayout) ASSERT_TRUE(writeFile(library, otherLayout));
    QFile::remove(handOff());
    const Outcome build = run({"--build", "Morning Drive", "--slot", "12"});
    EXPECT_EQ(build.exitCode, c.exitCode) << build.output.toStdString();
    EXPECT_TRUE(build.output.contains(c.line)) << build.output.toStdString();
    EXPECT_EQ(QFileInfo::exists(handOff()), c.exitCode == 0);
  }
}

// A program whose file could not be read (a link that leads nowhere) is not built, and
// the build says why.
TEST_F(CommandLineBuild, aProgramWhoseFileCannotBeReadIsNotBuilt) {
  const QString file = programFilePath(5, "Gone Show");
  ASSERT_TRUE(QFile::link(home() + "/nowhere", file));
  const Outcome build = run({"--build", "Gone Show"});
  EXPECT_EQ(build.exitCode, 1);
  EXPECT_TRUE(build.output.contains("Program \"Gone Show\" was not built: its file \""))
      << build.output.toStdString();
  EXPECT_TRUE(build.output.contains("005 - Gone Show\" could not be read"));
  EXPECT_FALSE(build.output.contains("has no start time"));
  EXPECT_FALSE(QFileInfo::exists(markers() + "/pre"));
  EXPECT_FALSE(QFileInfo::exists(handOff()));
}

}  // namespace

namespace {

using DemoStation = TestStation;

// The demo station that ./run makes: "Morning Drive" fills its hour.
TEST_F(DemoStation, morningDriveBuildsAFullHourWithItsSpot) {
  const QString demoError = makeDemoStation();
  ASSERT_TRUE(demoError.isEmpty()) << demoError.toStdString();
  QProcess build;
  build.setProcessChannelMode(QProcess::MergedChannels);
  // The build launches the stand-in DJ, whose empty queue ends now: during the program's
  // own hour (06:00) the build rightly starts where the queue ends and fills only the rest.
  // Around that hour the build runs in a time zone where it is another hour.
  const QTime now = QTime::currentTime();
  if (now >= QTime(5, 50) && now < QTime(7, 10)) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TZ", "America/Los_Angeles");
    build.setProcessEnvironment(environment);
  }
  build.start(QStringLiteral(QS_SCHEDULER), {"--build", "Morning Drive", "--slot", "12"});
  ASSERT_TRUE(build.waitForFinished(120000));
  const QString output = QString::fromUtf8(build.readAll());
  ASSERT_EQ(build.exitCode(), 0) << output.toStdString();

  const QStringList items = QString::fromUtf8(readFile(musicFolder() + "/Schedule Playlist"))
                                .split('\r', Qt::SkipEmptyParts);
  const qsizetype spots = std::count_if(
      items.begin(), items.end(), [](const QString& item) { return !item.startsWith("1\t"); });
  EXPECT_EQ(spots, 1);
  EXPECT_GE(items.size() - spots, 14);
  EXPECT_LE(items.size() - spots, 18);
  // The outcome line gives the built length: within a minute of the hour.
  const QString outcome = output.trimmed().section('\n', -1);
  const QTime length = QTime::fromString(outcome.section(", ", 1, 1), "H:mm:ss");
  ASSERT_TRUE(length.isValid()) << outcome.toStdString();
  EXPECT_LE(std::abs(QTime(1, 0).secsTo(length)), 60) << outcome.toStdString();
  EXPECT_FALSE(output.contains("*****")) << "no line failed";
}

}  // namespace

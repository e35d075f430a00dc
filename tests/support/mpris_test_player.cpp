// A small MPRIS player for the tests: it owns org.mpris.MediaPlayer2.qstest<pid> on the
// session bus, offers the volume, Stop and (unless --no-playlists) the playlists named on
// its command line, and writes each call to the log file with a millisecond stamp:
//   mpris_test_player --log FILE [--volume V] [--no-playlists] [NAME...]
// It prints "ready <bus name>" once the name is its own.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

// Serves the MPRIS interfaces from one plain QObject: each adaptor is a child of it, and
// registering that object puts them on the bus under one path. main() reads the arguments, opens
// the log, builds the adaptors and takes the bus name last, so a client that sees the name finds
// the object in place. Calls then arrive through the event loop, and those on the player and the
// playlists are written to the one shared log file.
struct PlaylistEntry {
  QDBusObjectPath id;
  QString name;
  QString icon;
};
Q_DECLARE_METATYPE(PlaylistEntry)

QDBusArgument& operator<<(QDBusArgument& argument, const PlaylistEntry& entry) {
  argument.beginStructure();
  // The field order fixes the structure's D-Bus signature, (oss); the reading operator has to keep
  // the same order.
  argument << entry.id << entry.name << entry.icon;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PlaylistEntry& entry) {
  argument.beginStructure();
  argument >> entry.id >> entry.name >> entry.icon;
  argument.endStructure();
  return argument;
}

namespace {

QFile logFile;

void logCall(const QString& text) {
  logFile.write(QString::number(QDateTime::currentMSecsSinceEpoch()).toUtf8() + ' ' +
                text.toUtf8() + '\n');
  // Flushed line by line, so a test can read a call from the file while the player still runs.
  logFile.flush();
}

}  // namespace

class RootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(QString Identity READ identity)
 public:
  explicit RootAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
  QString identity() const { return QStringLiteral("qstest"); }
};

class PlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(double Volume READ volume WRITE setVolume)
 public:
  PlayerAdaptor(QObject* parent, double volume) : QDBusAbstractAdaptor(parent), volume_(volume) {}
  // Runs when a client reads the property, so a read leaves a line in the log just as a change
  // does.
  double volume() const {
    logCall(QStringLiteral("GetVolume ") + QString::number(volume_));
    return volume_;
  }
  // Takes the value as it comes, with no limit to a range, and logs it after storing it.
  void setVolume(double volume) {
    volume_ = volume;
    logCall(QStringLiteral("SetVolume ") + QString::number(volume));
  }

 public slots:
  void Stop() { logCall(QStringLiteral("Stop")); }

 private:
  double volume_;
};

class PlaylistsAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Playlists")
 public:
  PlaylistsAdaptor(QObject* parent, const QStringList& names) : QDBusAbstractAdaptor(parent) {
    // Paths count from 1 in the order given: "Jazz" and "News" become /org/qstest/playlist/1 and
    // /2, so two equal names still have different paths.
    for (qsizetype i = 0; i < names.size(); ++i)
      playlists_.append({QDBusObjectPath(QStringLiteral("/org/qstest/playlist/%1").arg(i + 1)),
                         names[i], QString()});
  }

 public slots:
  // mid() cuts out the part asked for: of three playlists, index 1 with maxCount 5 gives the last
  // two, and an index past the end gives an empty list. The order is only logged; the list stays
  // as on the command line.
  QList<PlaylistEntry> GetPlaylists(uint index, uint maxCount, const QString& order, bool) {
    logCall(QStringLiteral("GetPlaylists %1 %2 %3").arg(index).arg(maxCount).arg(order));
    return playlists_.mid(index, maxCount);
  }
  // A path that matches no playlist is still logged, with an empty name after it, and the caller
  // gets no error.
  void ActivatePlaylist(const QDBusObjectPath& id) {
    QString name;
    for (const PlaylistEntry& entry : playlists_)
      if (entry.id == id) name = entry.name;
    logCall(QStringLiteral("ActivatePlaylist ") + id.path() + u' ' + name);
  }

 private:
  QList<PlaylistEntry> playlists_;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // QtDBus can put the structure and its list into a reply only once both types are registered.
  qDBusRegisterMetaType<PlaylistEntry>();
  qDBusRegisterMetaType<QList<PlaylistEntry>>();
  QStringList arguments = app.arguments().mid(1);
  QString logPath;
  double volume = 0.8;
  bool playlists = true;
  QStringList names;
  // An option with a value takes the next argument too, so options and playlist names may be
  // mixed.
  while (!arguments.isEmpty()) {
    const QString argument = arguments.takeFirst();
    if (argument == QStringLiteral("--log") && !arguments.isEmpty())
      logPath = arguments.takeFirst();
    else if (argument == QStringLiteral("--volume") && !arguments.isEmpty())
      volume = arguments.takeFirst().toDouble();
    else if (argument == QStringLiteral("--no-playlists"))
      playlists = false;
    else
      names.append(argument);
  }
  logFile.setFileName(logPath);
  if (logPath.isEmpty() || !logFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
    std::fprintf(stderr, "mpris_test_player: --log FILE is needed\n");
    return 2;
  }

  QObject player;
  // The adaptors are made with new because their parent, player, deletes them.
  new RootAdaptor(&player);
  new PlayerAdaptor(&player, volume);
  // Without this adaptor the object does not offer the Playlists interface at all, which differs
  // from offering an empty list.
  if (playlists) new PlaylistsAdaptor(&player, names);
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The process id keeps the names apart when several players share a bus.
  const QString busName =
      QStringLiteral("org.mpris.MediaPlayer2.qstest%1").arg(QCoreApplication::applicationPid());
  if (!bus.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), &player) ||
      !bus.registerService(busName)) {
    std::fprintf(stderr, "mpris_test_player: the session bus refused %s\n", qPrintable(busName));
    return 1;
  }
  // Flushed because output to a pipe is buffered, and a test waiting for this line would not see
  // it.
  std::printf("ready %s\n", qPrintable(busName));
  std::fflush(stdout);
  return app.exec();
}

#include "mpris_test_player.moc"

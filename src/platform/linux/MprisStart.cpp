/*
 * Finds a playlist by name on a media player and has the player start it, after fading out and
 * stopping the current music if asked. startPlaylist makes a PlaylistStart for the request; it
 * looks for the player, fades, reads the playlists and activates the match, each reply leading to
 * the next step. Success and failure both end in finish, which hands over the outcome once. The
 * shared Starter remembers the bus name and the latest start, so a new request first ends one
 * still running.
 */
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <utility>

#include "platform/MusicApp.h"

// Starting a playlist on an MPRIS player (org.mpris.MediaPlayer2 on the session bus).
// Every call is asynchronous with its own time-out, so the main thread never waits; the
// steps follow one another from the replies and from timers.
namespace platform {

namespace {

constexpr int kCallTimeoutMs = 2000;
constexpr int kFadeSteps = 20;
constexpr int kFadeStepMs = 250;
constexpr uint kMostPlaylists = 100000;

const QString kBusPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPlaylistsInterface = QStringLiteral("org.mpris.MediaPlayer2.Playlists");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

struct Playlist {
  QDBusObjectPath id;
  QString name;
};

// Reads GetPlaylists' answer, an array of (object path, name, icon).
QList<Playlist> readPlaylists(const QDBusMessage& reply) {
  QList<Playlist> playlists;
  if (reply.arguments().isEmpty()) return playlists;
  // The const matters: on a const QDBusArgument beginStructure reads, on a non-const one it
  // writes.
  const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    Playlist playlist;
    QString icon;
    argument.beginStructure();
    argument >> playlist.id >> playlist.name >> icon;
    argument.endStructure();
    playlists.append(playlist);
  }
  argument.endArray();
  return playlists;
}

// One start, from finding the player to activating the playlist.
class PlaylistStart : public QObject {
 public:
  PlaylistStart(QObject* owner, QString name, bool fade, QString busName, MusicApp::StartDone done)
      : QObject(owner),
        name_(std::move(name)),
        fade_(fade),
        player_(std::move(busName)),
        done_(std::move(done)),
        bus_(QDBusConnection::sessionBus()) {}

  // May end the start before returning: without a session bus, the callback runs straight away. A
  // given bus name must have an owner now; an empty one lets findFirstPlayer choose.
  void begin() {
    if (!bus_.isConnected()) return fail(QStringLiteral("there is no session bus"));
    if (player_.isEmpty()) return findFirstPlayer();
    callBus(QStringLiteral("NameHasOwner"), {player_}, [this](const QDBusMessage& reply) {
      if (reply.arguments().value(0).toBool()) return playerFound();
      fail(QStringLiteral("the player ") + player_ + QStringLiteral(" is not on the session bus"));
    });
  }

  // Ends the start without an outcome from the player (a newer start replaces it).
  void abandon(const QString& why) { fail(why); }

  bool ended() const { return ended_; }

 private:
  using Next = std::function<void(const QDBusMessage&)>;

  void findFirstPlayer() {
    callBus(QStringLiteral("ListNames"), {}, [this](const QDBusMessage& reply) {
      QStringList players;
      for (const QString& busName : reply.arguments().value(0).toStringList())
        if (busName.startsWith(kBusPrefix)) players.append(busName);
      if (players.isEmpty())
        return fail(QStringLiteral("there is no MPRIS player on the session bus"));
      // Sorted so that the choice does not depend on the order in which the bus lists the names.
      players.sort();
      player_ = players.first();
      playerFound();
    });
  }

  void playerFound() {
    if (fade_) return readVolume();
    askPlaylists();
  }

  void readVolume() {
    QDBusMessage message = playerCall(kPropertiesInterface, QStringLiteral("Get"));
    message << kPlayerInterface << QStringLiteral("Volume");
    call(message, QStringLiteral("reading the volume"), [this](const QDBusMessage& reply) {
      // Properties.Get wraps the value in a D-Bus variant, which is unwrapped first. The level is
      // kept to be set again after the stop.
      startVolume_ = reply.arguments().value(0).value<QDBusVariant>().variant().toDouble();
      fadeStep(1);
    });
  }

  // Exactly 20 steps, each a twentieth of the starting volume lower, the last at 0.
  void fadeStep(int step) {
    const double volume =
        step == kFadeSteps ? 0.0 : startVolume_ * (kFadeSteps - step) / kFadeSteps;
    // The next step is timed from the reply, so a slow player stretches the fade instead of piling
    // up calls. From a volume of 0.8, step 5 sets 0.8 * 15 / 20 = 0.6.
    setVolume(volume, [this, step](const QDBusMessage&) {
      if (step < kFadeSteps) {
        QTimer::singleShot(kFadeStepMs, this, [this, step] { fadeStep(step + 1); });
        return;
      }
      call(playerCall(kPlayerInterface, QStringLiteral("Stop")), QStringLiteral("stopping"),
           [this](const QDBusMessage&) {
             // Waits for the answer to Stop: set earlier, the old volume would make the fading
             // music loud again; left out, the new playlist would start at volume 0.
             setVolume(startVolume_, [this](const QDBusMessage&) { askPlaylists(); });
           });
    });
  }

  void setVolume(double volume, Next next) {
    QDBusMessage message = playerCall(kPropertiesInterface, QStringLiteral("Set"));
    message << kPlayerInterface << QStringLiteral("Volume")
            << QVariant::fromValue(QDBusVariant(volume));
    call(message, QStringLiteral("setting the volume"), std::move(next));
  }

  void askPlaylists() {
    QDBusMessage message = playerCall(kPlaylistsInterface, QStringLiteral("GetPlaylists"));
    // The types count, since D-Bus matches arguments by signature: two unsigned integers, a string
    // and a boolean.
    message << 0u << kMostPlaylists << QStringLiteral("Alphabetical") << false;
    call(message, QStringLiteral("reading the playlists"),
         [this](const QDBusMessage& reply) { activate(readPlaylists(reply)); });
  }

  // The first playlist of exactly the name, else the first of the name in any case.
  void activate(const QList<Playlist>& playlists) {
    const Playlist* chosen = nullptr;
    for (const Playlist& playlist : playlists)
      if (!chosen && playlist.name == name_) chosen = &playlist;
    // Takes effect only when no exact match was found: for "Jazz", the list "jazz", "Jazz" gives
    // the second, while "JAZZ", "jazz" gives the first.
    for (const Playlist& playlist : playlists)
      if (!chosen && playlist.name.compare(name_, Qt::CaseInsensitive) == 0) chosen = &playlist;
    if (!chosen)
      return fail(QStringLiteral("the player ") + player_ +
                  QStringLiteral(" has no such playlist"));
    QDBusMessage message = playerCall(kPlaylistsInterface, QStringLiteral("ActivatePlaylist"));
    message << QVariant::fromValue(chosen->id);
    call(message, QStringLiteral("activating the playlist"), [this](const QDBusMessage&) {
      finish({true,
              QStringLiteral("Started playlist \"") + name_ + QStringLiteral("\" on ") + player_});
    });
  }

  QDBusMessage playerCall(const QString& interface, const QString& method) const {
    return QDBusMessage::createMethodCall(player_, kObjectPath, interface, method);
  }

  void callBus(const QString& method, const QVariantList& arguments, Next next) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    message.setArguments(arguments);
    call(message, QStringLiteral("asking the session bus"), std::move(next));
  }

  // Runs `next` with the reply unless the start has ended or the reply is an error, which a
  // time-out also yields. The watcher is a child of the start, so it is destroyed with it.
  void call(const QDBusMessage& message, const QString& what, Next next) {
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, what, next = std::move(next)](QDBusPendingCallWatcher* finished) {
              finished->deleteLater();
              // A newer start may have replaced this one while the call was under way; going on
              // would have both steer the player.
              if (ended_) return;
              const QDBusMessage reply = finished->reply();
              if (reply.type() != QDBusMessage::ReplyMessage) return failedCall(what, reply);
              next(reply);
            });
  }

  void failedCall(const QString& what, const QDBusMessage& reply) {
    const QString error = reply.errorName();
    // Recognised by the text that askPlaylists passes, so the two strings must stay the same.
    const bool noPlaylists =
        what == QStringLiteral("reading the playlists") &&
        (error == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod") ||
         error == QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"));
    if (noPlaylists)
      return fail(QStringLiteral("the player ") + player_ + QStringLiteral(" has no playlists"));
    fail(what + QStringLiteral(" failed (") + (player_.isEmpty() ? QString() : player_ + u' ') +
         error + QStringLiteral(": ") + reply.errorMessage() + u')');
  }

  void fail(const QString& why) {
    finish(
        {false, QStringLiteral("Playlist \"") + name_ + QStringLiteral("\" not started: ") + why});
  }

  // `ended_` is set before the callback runs, so a callback that calls startPlaylist does not
  // abandon this start a second time. Deletion is deferred because the caller may still be inside
  // one of this object's methods.
  void finish(const StartOutcome& outcome) {
    if (ended_) return;
    ended_ = true;
    const MusicApp::StartDone done = std::move(done_);
    deleteLater();
    if (done) done(outcome);
  }

  QString name_;
  bool fade_;
  QString player_;
  MusicApp::StartDone done_;
  QDBusConnection bus_;
  double startVolume_ = 0;
  bool ended_ = false;
};

struct Starter {
  QObject owner;
  QString busName;
  // Becomes null once the start is deleted; between its end and that moment, ended() tells.
  QPointer<PlaylistStart> running;
};

Starter& starter() {
  static Starter instance;
  return instance;
}

}  // namespace

// Takes effect from the next start on, as a running one holds its own copy. The full bus name is
// needed, prefix included.
void MusicApp::setPlayerBusName(const QString& busName) { starter().busName = busName; }

void MusicApp::startPlaylist(const QString& name, MusicAppKind, bool fade, StartDone done) {
  Starter& s = starter();
  if (s.running && !s.running->ended())
    s.running->abandon(QStringLiteral("a newer start replaced it"));
  // Owned by the application where there is one, so that a start still running at the
  // end goes with the application's bus connection rather than after it.
  QObject* owner = QCoreApplication::instance() ? QCoreApplication::instance() : &s.owner;
  auto* start = new PlaylistStart(owner, name, fade, s.busName, std::move(done));
  s.running = start;
  start->begin();
}

bool MusicApp::startInProgress() const {
  const Starter& s = starter();
  return s.running && !s.running->ended();
}

}  // namespace platform

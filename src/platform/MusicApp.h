#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace platform {

// Which music application a question goes to: iTunes or the Music application.
enum class MusicAppKind { iTunes, Music };

// The answer of the music application about a playlist's track order: the persistent
// IDs of its tracks in playlist order, separated by "," (blanks around an ID allowed).
struct TrackOrderAnswer {
  bool answered = false;  // false: the application could not be asked; see `error`
  QString text;
  QString error;
  // True when an outside program was asked (callers then leave it a pause to settle).
  bool askedProgram = false;
};

// How a playlist start ended: `started` when the player took the playlist; `message`
// says what happened (the player, or why nothing started).
struct StartOutcome {
  bool started = false;
  QString message;
};

// The music application, as far as the scheduler asks it things.
class MusicApp {
 public:
  virtual ~MusicApp() = default;

  // The track order of the playlist named `playlistName` (passed as data, never as
  // script text). A playlist that does not exist gives an empty answer.
  virtual TrackOrderAnswer playlistTrackOrder(const QString& playlistName, MusicAppKind app) = 0;

  // Starts the playlist named `name` (passed as data), after fading out and stopping what
  // plays when `fade` is set. Returns at once; `done` runs on the calling thread when the
  // start has ended, whatever its outcome. A new start replaces one still running.
  using StartDone = std::function<void(const StartOutcome&)>;
  virtual void startPlaylist(const QString& name, MusicAppKind app, bool fade, StartDone done);
  // True from a start until its `done` has run.
  virtual bool startInProgress() const;

  // The selected tracks: each one's POSIX path followed by TAB ("missing value" for a
  // track without a file), or one of the failure texts.
  virtual QString selection(MusicAppKind app);
  // On Linux the selection is what track preparation holds (the files dropped on its
  // page, or those chosen in its file chooser); it registers the source here.
  using SelectionSource = std::function<QString(MusicAppKind)>;
  static void setSelectionSource(SelectionSource source);

  // The MPRIS player the Linux application starts playlists on: a bus name, or empty for
  // the first "org.mpris.MediaPlayer2." name on the session bus in sorted order.
  static void setPlayerBusName(const QString& busName);

  // The application in use: the Linux one unless a test installed its own.
  static MusicApp& instance();
  // Replaces the application (tests); null puts the Linux one back.
  static void setInstance(std::unique_ptr<MusicApp> app);

  // On Linux the order is the playlist's order in the library file; the library
  // subsystem tells where that file is (an empty path when there is none).
  using LibraryLocator = std::function<QString()>;
  static void setLibraryLocator(LibraryLocator locator);

  // True when the order this application gives is the one of the library file (the Linux
  // application): a library load that has read that file answers from what it read, so
  // that the file is not read a second time.
  virtual bool ordersFromLibraryFile() const { return false; }
};

}  // namespace platform

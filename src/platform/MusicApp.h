#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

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

// The music application, as far as the scheduler asks it things.
class MusicApp {
 public:
  virtual ~MusicApp() = default;

  // The track order of the playlist named `playlistName` (passed as data, never as
  // script text). A playlist that does not exist gives an empty answer.
  virtual TrackOrderAnswer playlistTrackOrder(const QString& playlistName, MusicAppKind app) = 0;

  // The application in use: the Linux one unless a test installed its own.
  static MusicApp& instance();
  // Replaces the application (tests); null puts the Linux one back.
  static void setInstance(std::unique_ptr<MusicApp> app);

  // On Linux the order is the playlist's order in the library file; the library
  // subsystem tells where that file is (an empty path when there is none).
  using LibraryLocator = std::function<QString()>;
  static void setLibraryLocator(LibraryLocator locator);

  // A library load that has read the library already answers from what it read while it
  // runs, so that the Linux application does not read the file a second time: the source
  // gives a playlist's answer by name, or none when the library has no such playlist.
  // An empty source ends that.
  using OrderSource = std::function<std::optional<QString>(const QString& playlistName)>;
  static void setOrderSource(OrderSource source);
};

}  // namespace platform

#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace platform {

// A player of one local audio file, for previews. Times are seconds. The duration comes
// from the file itself when it is opened, so it is known at once, before any playback.
// A player that reaches the end of its file stops there and is back at 0. A position or
// play asked for before the file has loaded is applied once it has. Destroying a player
// stops its sound. Failures are results (an error text, false), never exceptions.
class Player {
 public:
  virtual ~Player() = default;

  // Opens `path` for playback, stopped at 0. Empty when the file opened, else why not;
  // a failed open leaves a player without audio (duration 0, play() false).
  virtual QString open(const QString& path) = 0;
  // The file's length; 0 without a file or when its audio has no stated length.
  virtual double duration() const = 0;
  virtual double position() const = 0;
  // Moves playback to `seconds`, clamped to the file; playing or not stays as it was.
  virtual void setPosition(double seconds) = 0;
  // Starts or resumes playback; false when it could not start.
  virtual bool play() = 0;
  // Why the last play() returned false ("No audio output device: …"), for the page to
  // show; empty after a play() that started, or when there is no reason to give.
  virtual QString playFailure() const { return {}; }
  virtual void pause() = 0;
  // Ends playback and goes back to 0.
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
  // True from the moment playback ran out at the end of the file until it is next
  // started, stopped or moved.
  virtual bool reachedEnd() const = 0;
  // The output volume, linear from 0 (silent) to 1 (full, as after open); values outside
  // are clamped. volume() gives back what the device holds, which need not equal the
  // value set exactly.
  virtual void setVolume(double linear) = 0;
  virtual double volume() const = 0;

  // A new player: the one the factory given to setFactory makes, else the system's.
  static std::unique_ptr<Player> create();
  // Tests without an audio device hand in their own players; an empty factory restores
  // the system's.
  using Factory = std::function<std::unique_ptr<Player>()>;
  static void setFactory(Factory factory);
};

}  // namespace platform

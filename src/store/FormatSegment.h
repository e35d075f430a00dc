#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "store/PlaylistCont.h"

class QTextStream;
class TrafficFlight;
namespace engine::selection {
class HistoryKeys;
}

// A colour as the program files store it.
struct RGBColor {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const RGBColor&) const = default;
};

// How GetTracks takes the positions of a playlist: from the playlist's rotation point, in a
// shuffled order, each track in the playlist's own order (a "play" line), or the draw of a
// twin line.
namespace SelectionMode {
inline constexpr int kRotation = 0;
inline constexpr int kRandom = -1;
inline constexpr int kInOrder = -3;
inline constexpr int kTwin = -4;
}  // namespace SelectionMode

// One program of the station: its stored definition, and the working state of one
// build of it. Operations of later subsystems are declared here, in the order of the
// record's method table, and defined by the subsystem that owns them.
class FormatSegment {
 public:
  FormatSegment();
  ~FormatSegment();

  // Stored fields (the program definition file).
  QString name;
  QString starttime;      // start slots 0..47 separated by "/"
  QString daysoftheweek;  // day masks separated by "/", parallel to starttime
  int Lengthmins = 60;
  QString Script;  // lines separated by CR, fields by TAB
  QString preferenceset;
  int artistsepmin = 0;
  int TitleSepMin = 0;
  int AlbumSepMin = 0;
  QString DJVoiceFolder;
  std::optional<double> StartDate;  // total seconds (LocalSeconds); none = no bound
  std::optional<double> StopDate;
  QString ProgramFileCopy;  // path; empty = no copy
  int ProgramTo = 0;        // 0 = to DJ, 1 = to a program file, 2 = both
  RGBColor colorLabel{153, 204, 226};
  QString PlayiTunesPlaylist;
  bool GlobalRotated = false;
  bool PlayRotatediniTunes = false;
  bool Display = true;
  QString Notes;
  QString PreScheduleScriptName;
  QString PostScheduleScriptName;
  QString SilSenProf;
  bool enabled = true;
  int myIndex = 0;

  // Working fields of a build: occurrence and timing.
  int currentStarttime = 0;
  double TOTP = 0;
  double totaltime = 0;
  double QueueEndTime = 0;
  int TOTHSecs = 0;
  QStringList segs;
  bool ManualBuild = false;
  QString programFile;

  // Current script line.
  int minsecs = 0, maxsecs = 0, interruptTime = 0, introtrigger = 0, spotCategory = 0;
  QString playlist, fallbackplaylist, fallbacksteps, search, applescript, DJVoiceFolderByLine,
      twinArtist;
  bool filltoid = false;
  bool previouslinefailed = false;

  // Separation and history.
  QStringList ArtistProtect, TitleProtect, AlbumProtect, ComposerProtect;
  QStringList AlreadyQueued, QueuedSchedulerSegmentsinDJ, PastWeekTracksArray;
  // Folded keys of the lists above, kept by the separation test (engine/selection).
  std::shared_ptr<engine::selection::HistoryKeys> historyKeys;

  // Rotation.
  QStringList playlistrotationName;
  QList<int> playlistrotationCurrent, playlistrotationTotal;
  QList<bool> playlistrotationLooped;
  QString rotatedPlaylist;

  // Values from the preference set.
  double overlap = 0;
  double FadeDownTime = 0;
  int DuckingVolume = 0;

  // Track properties last read from a file (tenths of a second), and the tone value.
  double start = 0, stop = 0, chain = 0, tone = 0;

  // Contingent snapshot.
  QString ContingentOutProgram, ContingentLastArtist, ContingentLastTitle, ContingentLastAlbum,
      ContingentLastGenre, ContingentLastYear;
  double ContingentTotaltime = 0;
  QStringList ContingentArtistProtect, ContingentTitleProtect, ContingentAlbumProtect,
      ContingentComposerProtect, ContingentAlreadyQueued;
  QList<int> ContingentQualifiedFlights;  // the flights still to place, as spots leave it
  bool ContingentTrigger = false;

  // Output.
  QString outprogram;
  double voSubtract = 0;  // a voice-over just placed, to lay over the next track's ramp
  bool bundleFiles = false;
  int bundleincrement = 0;
  QString bundlefolder, bundleaudio;
  QString bundleTarget;  // the chosen ".kvppb" name; bundlefolder stages beside it

  // Build cache.
  QStringList PlaylistsInScript;
  int playlistsinScriptNUM = 0;
  std::vector<PlaylistCont> PlaylistContents;
  QString retrying;

  // Scratch.
  QString reusablef;
  std::shared_ptr<QTextStream> reusablet;
  QStringList fd;

  // The method table.
  bool SaveSettings(int fileNumber);  // 0; true when the file was written
  // The bytes of the program's definition file, as SaveSettings writes them.
  QByteArray FileBytes() const;
  bool HasDups(const QString& location, const QString& artist, const QString& composer,
               const QString& title, bool separations, bool unique, bool hourAvoidance,
               const QString& album);  // 1
  // `mode` is one of the SelectionMode values.
  void GetTracks(int mode, bool single, const QString& letters, const QString& marks,
                 const QString& studioTimer, const QString& streamProfile);    // 2
  void WriteProgram();                                                         // 3
  bool GetAlreadyQueued();                                                     // 4
  void GetArtistList();                                                        // 5
  int FindRotationPoint(const QString& playlistName, int count, bool noLoop);  // 6
  void GetTOTP();                                                              // 7
  int GetTimeinSecs(const QString& text);                                      // 8
  void ScheduleMe();                                                           // 9
  void GetOverlapFromPref();                                                   // 10
  QString GetTimeStub();                                                       // 11
  void Deconstruct();                                                          // 12
  bool GetXMLLibrary();                                                        // 13
  void GetPlaylistsinScript();                                                 // 14
  double GetRampTime(const QString& path);                                     // 15
  double GetIntroOutro(const QStringList& texts, int kind);                    // 16 (ten texts)
  int GetInOutReduction(const QString& url, bool useOverlap);                  // 17
  double GetRealDuration(const QString& path, double libraryLength,
                         bool withDefaultOverlap);                   // 18
  void GetProgram(const QString& programName);                       // 19
  void SearchforDirs(const QString& folder);                         // 20
  double PlaceSpot(TrafficFlight& flight);                           // 21
  bool ActiveThisDay(double date) const;                             // 22
  bool ActiveThisWkOfMonth(double date, const QString& mask) const;  // 23
  void GetSameDayWeek(double moment);                                // 24
  void Cancel();                                                     // 25
  QString BundleURL(const QString& path, bool cutPrefix);            // 26
  void WhichTOTH(int minimum, int maximum);                          // 27
  QString StartiTunesPlaylist(bool start);                           // 28
  void CreateUpNextAudio();                                          // 29
  double GetUpNext();                                                // 30
  bool CheckDatabaseIntegrity();                                     // 31
  QString GetIntroOutroFile(const QStringList& texts, int mode);     // 32 (five texts)
  // Plays first, then middle (may be empty), then second.
  QString GetOutroIntroCombo(const QString& first, const QString& second,
                             const QString& middle);                      // 33
  QString MakeStudioTime(const QString& timerText, double date);          // 34
  bool GetMusicLibrary();                                                 // 35
  void GetPodcast(const QString& a, const QString& b, const QString& c);  // 36
  QStringList GetOrderedPlaylistIDs(const QString& playlistName);
};

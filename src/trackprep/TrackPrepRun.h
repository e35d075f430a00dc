#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The track-prep run: gathers the files of the selection, a playlist or one named file
// and removes (mode 0), computes (mode 1) or sets the ramp of (mode 2) each file's track
// properties, one row per file in the results list. Every run, the set-ramp dialog and its
// run, the read-back, snapshots and restores go through one queue of track-prep jobs.
namespace ProcessOverlaps {

inline constexpr int kModeRemove = 0;
inline constexpr int kModeProcess = 1;
inline constexpr int kModeSetRamp = 2;

// Called once a queued job has ended.
using JobDone = std::function<void()>;

// Queues a run: `path` not empty makes that file the whole list, else the source of
// Page().TrackPrepPlaylistMenu; `interactive` shows the Track Prep page when it starts.
void ProcessiTunesSelection(int mode, const QString& path, bool interactive, JobDone done = {});
// The run itself, in place; the job queue calls it when the run's turn comes.
void RunTrackPrep(int mode, const QString& path, bool interactive);

// Appends one row: the row number ("00000") and the seven texts.
void log(const QString& status, const QString& overlap, const QString& endTrim,
         const QString& fadeDown, const QString& startTrim, const QString& fadeUp,
         const QString& path);

// The page's running state (shown when `showPage`) and its idle state, with toolbar item 8
// and the File menu's process item; both let the event loop run once.
void DisableInterface(bool showPage);
void EnableInterface();

// Asks the run in progress to stop after the file in work (the Cancel of the page and the
// File menu).
void Cancel();
// True while a run is working through its files.
bool Running();

// Queues the ramp dialog and, when it was confirmed (ramp 0 or more), a mode 2 run over
// the selection.
void SetRamp(JobDone done = {});

// Queues the read-back of the first selected file's process setting into the page's
// settings.
void GetProcessSettingFromiTunes(JobDone done = {});

// Selects row `row` of TrackPrepPresetMenu and applies its preset to the page's settings
// (a built-in's sliders, or the user preset of that name), then lets the display show it.
void SelectPreset(int row);

// What a "tprp" event asks: a preset, and the playlist to prepare (none: the selection).
struct PresetRunRequest {
  QString preset;
  QString playlist;
  bool namesPlaylist = false;
};
// Reads "preset" or "preset:playlist" (further fields ignored); none for an empty text.
std::optional<PresetRunRequest> ParsePresetRunRequest(const QString& parameter);

// Queues a "tprp" event's run. When its turn comes the playlist row and the preset are
// selected and the run processes the chosen source; `reply` then hears true, or true with
// nothing run for a playlist that no row offers, false for a preset that no row offers
// (or an empty parameter, at once).
void QueuePresetRun(const QString& parameter, std::function<void(bool)> reply);

// Queues the preparation of one downloaded podcast episode with the channel's preset,
// selected when its turn comes; `done` hears false when no row offers the preset.
void DoTrackPrep(const QString& preset, const QString& path, std::function<void(bool)> done = {});

// Run state, queued jobs and held files back to their start-up values (tests).
void ResetRunState();

}  // namespace ProcessOverlaps

// The one FIFO queue of track-prep jobs. A job starts from the main event loop, never
// inside another job (whose file loop lets events in), and a request made while a job
// works waits its turn.
namespace trackprep {

using Job = std::function<void()>;
// Appends a job; `what` names it in the log when it has to wait.
void QueueJob(const QString& what, Job job);
// True while a job works or waits.
bool JobsPending();
// True while a job works.
bool JobRunning();
// Forgets the waiting jobs (tests).
void ResetJobQueue();

}  // namespace trackprep

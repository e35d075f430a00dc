/*
 * Runs track prep over a list of files, as jobs that take turns. A request is queued as a job, the
 * event loop starts it, runSteps copies the settings and resolves the source to a list, and
 * fileLoop hands the entries one by one to the step for the mode, which appends result rows. Jobs
 * let events in while they work, so a request made meanwhile is queued instead of nested. The
 * steps share ProcessSetting, `ramp`, `cancelling` and the page settings, so the code that selects
 * a playlist or preset calls the run within the same job.
 */
#include "trackprep/TrackPrepRun.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <deque>

#include "engine/timing/TrackProperties.h"
#include "library/MenuLists.h"
#include "log/Logging.h"
#include "log/VisibleText.h"
#include "platform/DoEvents.h"
#include "settings/PreferenceValues.h"
#include "store/MenuRows.h"
#include "store/Module1.h"
#include "store/StateReset.h"
#include "store/SystemServices.h"
#include "store/TextValues.h"
#include "store/Utilities.h"
#include "trackprep/AudioCheck.h"
#include "trackprep/ForkProperties.h"
#include "trackprep/LevelAnalysis.h"
#include "trackprep/PageSettings.h"
#include "trackprep/PlaylistSource.h"
#include "trackprep/Presets.h"
#include "trackprep/ProcessOverlaps.h"
#include "trackprep/Selection.h"
#include "trackprep/SettingsText.h"
#include "trackprep/TagGain.h"
#include "trackprep/TrackPrepDisplay.h"

namespace trackprep {
namespace {

struct QueuedJob {
  QString what;
  Job job;
};

// The two flags are not true together: `scheduled` stands for a runNext call posted to the event
// loop, `running` for a job at work, and runNext clears the first before it sets the second.
struct QueueState {
  std::deque<QueuedJob> waiting;
  bool running = false;
  bool scheduled = false;
  int generation = 0;  // raised by a reset: older queued calls do nothing
};

// Built on first use, so it is ready whatever the order in which static objects are initialised.
QueueState& queue() {
  static QueueState q;
  return q;
}

void scheduleNext();

void runNext(int generation) {
  QueueState& q = queue();
  // The check comes before `scheduled` is touched: after a reset that flag may already belong to a
  // newer call.
  if (generation != q.generation) return;
  q.scheduled = false;
  if (q.running || q.waiting.empty()) return;
  // The job leaves the queue before it runs, because while it works it may append to the queue or
  // cause it to be cleared.
  QueuedJob next = std::move(q.waiting.front());
  q.waiting.pop_front();
  q.running = true;
  try {
    next.job();
  } catch (...) {
    // Without this a job that throws would leave `running` true, and scheduleNext would return
    // early from then on.
    q.running = false;
    scheduleNext();
    throw;
  }
  q.running = false;
  scheduleNext();
}

// The next job starts from the event loop, after whatever handler asked for it returned.
void scheduleNext() {
  QueueState& q = queue();
  // A job at work needs no call posted, as runNext comes back here when it ends. Without an
  // application object the jobs stay in the queue until a later QueueJob finds one.
  if (q.scheduled || q.running || q.waiting.empty() || !QCoreApplication::instance()) return;
  q.scheduled = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [generation = q.generation] { runNext(generation); },
      Qt::QueuedConnection);
}

}  // namespace

void QueueJob(const QString& what, Job job) {
  QueueState& q = queue();
  // Only waiting for a job at work is logged; a job queued behind others that have not started yet
  // goes in without a line.
  if (q.running)
    Logging::LogIt(QStringLiteral("Track prep: %1 waits for the job in progress").arg(what));
  q.waiting.push_back({what, std::move(job)});
  scheduleNext();
}

bool JobsPending() { return queue().running || !queue().waiting.empty(); }

bool JobRunning() { return queue().running; }

void ResetJobQueue() {
  QueueState& q = queue();
  q.waiting.clear();
  q.running = false;
  q.scheduled = false;
  // A posted call cannot be taken back. One posted with generation 0 finds 1 here and returns,
  // while a job queued after the reset gets a call of its own with 1.
  ++q.generation;
}

}  // namespace trackprep

namespace ProcessOverlaps {
namespace {

// The flags end at different moments: EnableInterface clears pageRunning at the end of the file
// loop, while `running` stays true until RunTrackPrep is done.
struct RunState {
  bool running = false;      // a run works through its files
  bool pageRunning = false;  // the page is in its running state
};

RunState& runState() {
  static RunState r;
  return r;
}

// Which kind of text the entries of a list are.
enum class EntryKind { PosixPath, FileUrl, NativePath };

const QString kAlias = QStringLiteral("alias ");

// The numeric value of a property in tenths, in seconds under a display pattern.
QString tenths(const QByteArray& value, QStringView pattern) {
  // The stored number counts tenths of a second: 35 becomes 3.5 before the pattern is applied.
  return store::formatNumber(store::leadingNumber(QByteArrayView(value)) / 10.0, pattern);
}

// A number as decimal text, without trailing zeros (not rounded to whole tenths).
QByteArray decimalText(double value) {
  // 12.5 prints as "12.500000" and is cut to "12.5"; 40 prints as "40.000000" and is cut to "40."
  // and then "40". The point stops the loop, so the zero of 40 itself is kept.
  QByteArray text = QByteArray::number(value, 'f', 6);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  // A tiny negative value that rounds to zero would otherwise be stored with its sign.
  if (text == "-0") text = "0";
  return text;
}

void statusRow(const QString& status, const QString& path) {
  log(status, {}, {}, {}, {}, {}, path);
}

// The arguments follow the columns: chain is Overlap, stop End Trim, fade Fade Down, start Start
// Trim and fadein Fade Up.
void valuesRow(const QString& status, const TrackProperties& values, const QString& path) {
  log(status, tenths(values.chain, u"#.0"), tenths(values.stop, u"00.0"),
      tenths(values.fade, u"#.0"), tenths(values.start, u"#.0"), tenths(values.fadein, u"#.0"),
      path);
}

void writeFailed(const QString& path, const QString& reason) {
  Logging::LogError(QStringLiteral("Unable to write to file: ") + reason + u' ' +
                    Logging::VisibleText(path));
  statusRow(QStringLiteral("Unable to write to file"), path);
}

// A step of one file failed: logged with the reason, the file's row, the run goes on.
void fileFailed(int mode, const QString& path, const QString& reason) {
  // A file's name comes from outside: it may hold a line break.
  Logging::LogError(QStringLiteral("Track prep could not handle ") + Logging::VisibleText(path) +
                    QStringLiteral(": ") + reason);
  // The row carries one of two fixed texts chosen by the mode; the actual reason is found only in
  // the log.
  statusRow(mode == kModeProcess ? QStringLiteral("Unable to parse wave")
                                 : QStringLiteral("Unable to write to file"),
            path);
}

// Properties can sit in the resource fork and in the file's trailer, and each place is handled by
// itself. A file with both gets two "Removed properties" rows, a file with neither gets no row.
void removeProperties(const QString& path) {
  TrackProperties fork;
  if (SaveRestoreResources::ReadResource(path, fork) && RemoveTPResources(path))
    statusRow(QStringLiteral("Removed properties"), path);
  TrackProperties values;
  QString error;
  switch (SaveRestoreResources::ReadProperties(path, values, &error)) {
    case SaveRestoreResources::TrailerStatus::NotFound: return;
    case SaveRestoreResources::TrailerStatus::Failed: return fileFailed(kModeRemove, path, error);
    case SaveRestoreResources::TrailerStatus::Found: break;
  }
  // `ramp` is left out of the clearing on purpose of the write below: a ramp read from the trailer
  // goes back into it, and only the other values are emptied.
  values.start.clear();
  values.stop.clear();
  values.fade.clear();
  values.fadein.clear();
  values.chain.clear();
  values.process.clear();
  if (SaveRestoreResources::WriteProperties(path, values, &error)) {
    statusRow(QStringLiteral("Removed properties"), path);
  } else {
    writeFailed(path, error);
  }
}

// The length limit: a track that would still play longer than the limit gets the rest as
// end trim, on top of the trim found, and the page's fade.
void applyLengthLimit(const RunSettings& settings, TrackProperties& values) {
  const int limit = store::leadingInteger(settings.page.MaxLengthField);
  const double stop = store::leadingNumber(QByteArrayView(values.stop));
  const double play =
      duration - store::leadingNumber(QByteArrayView(values.start)) / 10.0 - stop / 10.0;
  // A track that plays exactly as long as the limit is left as it is.
  if (play <= limit) return;
  // With duration 300, start 20, stop 50 and limit 240, play is 300 - 2 - 5 = 293. The 53 seconds
  // too many add 530 tenths, stop becomes "580", and 300 - 2 - 58 gives the 240 wanted.
  values.stop = decimalText(stop + (play - limit) * 10.0);
  values.fade = QByteArray::number(settings.sliders.FadeTimeSlider);
}

// One `values` passes through the check, the analysis and the write, so fields that the analysis
// leaves alone are written back as they were read.
void processFile(const QString& path, const RunSettings& settings) {
  TrackProperties values;
  QString error;
  const bool qualifies = ResourceQualifies(path, ProcessSetting, values, &error);
  // The error text has to be looked at before `qualifies`, since a file that could not be read
  // must not be reported as "No change".
  if (!error.isEmpty()) return fileFailed(kModeProcess, path, error);
  // The override box sends a file on to the analysis even when it does not qualify; otherwise its
  // present values are shown and nothing is written.
  if (!qualifies && !settings.page.OverrideCheckbox)
    return valuesRow(QStringLiteral("No change"), values, path);
  if (!GetWave(path, -30)) return statusRow(QStringLiteral("Unable to parse wave"), path);
  const double gain = MP3Info(path).gain;
  AnalysisSettings analysis;
  analysis.threshold = settings.sliders.ThresholdSlider;
  analysis.addSeconds = settings.sliders.AddSecondsSlider;
  analysis.maxOverlap = settings.sliders.MaxOverlapCheckbox;
  analysis.fadeTime = settings.sliders.FadeTimeSlider;
  analysis.startTrim = settings.sliders.StartTrimSlider;
  if (!FindThreshold(gain, analysis, values))
    return statusRow(QStringLiteral("Failed to get threshold"), path);
  // Above 48 the front is not analysed, and both values are emptied so that none from an earlier
  // run remains. A slider at 48 still analyses, 49 does not.
  if (settings.sliders.StartTrimSlider > 48) {
    values.start.clear();
    values.fadein.clear();
  } else {
    GetWave(path, 10);
    // A failure at the front does not end the file: the row is added, and the values found for the
    // end are still shown and written.
    if (!FindFrontThreshold(gain, analysis, values))
      statusRow(QStringLiteral("Failed to get front threshold"), path);
  }
  // This has to follow both searches, because the limit is measured on the play time left after
  // the start and end trims.
  if (settings.page.MaxTrimBox) applyLengthLimit(settings, values);
  // The row comes before the write, so a file that cannot be written shows this row and then the
  // one from writeFailed.
  valuesRow(QStringLiteral("Changed properties"), values, path);
  // Stored with the values so that ReadBackProcessSetting can later bring the same settings back
  // onto the page.
  values.process = ProcessSetting.toUtf8();
  if (!SaveRestoreResources::WriteProperties(path, values, &error)) writeFailed(path, error);
}

void setRampOf(const QString& path) {
  TrackProperties values;
  QString error;
  // A trailer appended to a file that is no audio would only damage it.
  if (!trackprep::OpensAsAudio(path, &error))
    return fileFailed(kModeSetRamp, path, QStringLiteral("it does not open as audio: ") + error);
  // Called here to fill `values` and `error`; whether the file qualifies plays no part in setting
  // a ramp.
  ResourceQualifies(path, ProcessSetting, values, &error);
  if (!error.isEmpty()) return fileFailed(kModeSetRamp, path, error);
  if (!values.ramp.isEmpty() && Module1::RampOnlyToNotYetSet)
    return statusRow(QStringLiteral("Ramp already set to ") + tenths(values.ramp, u"#.0"), path);
  // `ramp` counts tenths of a second: 85 is stored as "85" and passed to the row's text as 8.5.
  values.ramp = QByteArray::number(ramp);
  if (!SaveRestoreResources::WriteProperties(path, values, &error)) return writeFailed(path, error);
  valuesRow(QStringLiteral("Set ramp to ") + store::formatNumber(ramp / 10.0, u"##.0"), values,
            path);
}

void handleFile(int mode, const QString& path, const RunSettings& settings) {
  // An exception caught here costs one file. Let through, it would leave fileLoop and reach
  // RunTrackPrep, which ends the whole run.
  try {
    switch (mode) {
      case kModeRemove: return removeProperties(path);
      case kModeProcess: return processFile(path, settings);
      case kModeSetRamp: return setRampOf(path);
      default: return;
    }
  } catch (const std::exception& e) {
    fileFailed(mode, path, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    fileFailed(mode, path, QStringLiteral("unknown error"));
  }
}

// The file an entry names; none for an entry that names no file.
std::optional<QString> fileOf(const QString& entry, EntryKind kind) {
  // The two path kinds are treated alike and must be absolute: "/Music/a.mp3" passes, while a text
  // without the leading slash counts as naming no file.
  if (kind == EntryKind::FileUrl) return Logging::PathFromURL(entry);
  if (entry.isEmpty() || !entry.startsWith(u'/')) return std::nullopt;
  return entry;
}

// `entries` is taken by value because the loop cuts the alias prefix off its strings in place.
void fileLoop(int mode, QStringList entries, EntryKind kind, const RunSettings& settings) {
  TrackPrepDisplay& display = CurrentTrackPrepDisplay();
  const qint64 n = entries.size();
  display.ShowProgress(0, n);
  // Lets the page draw itself and lets a Cancel in before the first file is started.
  platform::DoEvents();
  for (qint64 i = 0; i < n; ++i) {
    // Looked at only between entries, so the file in work is finished first. The flag gets set by
    // an event that DoEvents let in.
    if (cancelling) {
      EnableInterface();
      cancelling = false;
      return;
    }
    QString& entry = entries[i];
    if (entry.startsWith(kAlias, Qt::CaseInsensitive)) entry.remove(0, kAlias.size());
    // Decided by the name alone and before the path is resolved, so such a file is not opened.
    if (entry.endsWith(QStringLiteral(".m4p"), Qt::CaseInsensitive)) {
      statusRow(QStringLiteral("Unable to process DRM'd file"), entry);
      continue;
    }
    const std::optional<QString> path = fileOf(entry, kind);
    if (!path) {
      statusRow(Module1::UseMusicAPI ? QStringLiteral("Music is missing this file location")
                                     : QStringLiteral("iTunes is missing this file location"),
                entry);
      continue;
    }
    handleFile(mode, *path, settings);
    // i + 1 is the position in the list, not a count of files handled. With three entries of which
    // the second is skipped, the display hears 0, 1 and 3.
    display.ShowProgress(i + 1, n);
    platform::DoEvents();
  }
  // clear() alone may keep the memory reserved; shrink_to_fit asks for it to be given back, so the
  // buffers need not stay large between runs.
  memFloatL.clear();
  memFloatR.clear();
  memFloatL.shrink_to_fit();
  memFloatR.shrink_to_fit();
  EnableInterface();
}

// The track-source rows the page's menu is filled with: the selection, then the playlists.
MenuRowList playlistRows() {
  // The selection is row 0 and the playlists follow from row 1; runSteps and SelectPlaylistNamed
  // both count on this.
  return MenuRows::libraryPlaylistRows(MenuRows::selectedTracksRow(Module1::UseMusicAPI),
                                       Module1::ITPlaylists, Module1::ExistingPlaylists);
}

// Returning without a selection or a file list leaves the page in its running state; RunTrackPrep
// then sets it back. `usedSelection` is set before the selection is asked for, so it holds even
// when none comes back.
void runSteps(int mode, const QString& path, bool interactive, bool* usedSelection) {
  TrackPrepDisplay& display = CurrentTrackPrepDisplay();
  display.ClearFocus();
  display.ClearResults();
  DisableInterface(interactive);
  // Copied once, after DisableInterface let events in: every file of the run is handled with the
  // same settings, whatever is changed on the page meanwhile.
  const RunSettings settings = CopyRunSettings();
  ProcessSetting = SettingsText(settings);
  if (!path.isEmpty()) return fileLoop(mode, {path}, EntryKind::NativePath, settings);
  if (settings.page.TrackPrepPlaylistMenu <= 0) {
    *usedSelection = true;
    std::optional<QString> selection;
    {
      // Lives only for this block, so it is gone before the file loop starts.
      const trackprep::InteractiveSelection asked(interactive);
      selection = GetSelection(SelectionCaller::Run);
    }
    if (!selection) return;
    return fileLoop(mode, AllSelectedTracks(*selection), EntryKind::PosixPath, settings);
  }
  QString playlist = settings.page.playlist;
  // Without a stored name the menu row supplies it. A row past the end of the list leaves the name
  // empty, and it is passed on like that.
  if (playlist.isEmpty()) {
    const MenuRowList rows = playlistRows();
    if (settings.page.TrackPrepPlaylistMenu < rows.size()) {
      const MenuRow& row = rows[settings.page.TrackPrepPlaylistMenu];
      playlist = PlaylistNameOfRow(row.text, row.value);
    }
  }
  const std::optional<QStringList> files = GetPlaylistFiles(playlist);
  if (!files) return;
  fileLoop(mode, *files, EntryKind::FileUrl, settings);
}

}  // namespace

int PresetRowOf(const QString& name) {
  const std::vector<trackprep::MenuRow> rows =
      trackprep::TrackPrepPresetMenuRows(Module1::TrackPrepPresets);
  // Separators cannot match but still count, because the result is a position in the menu. The
  // first match wins, and letter case makes no difference.
  for (size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].separator && rows[i].text.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

bool SelectPlaylistNamed(const QString& name) {
  const MenuRowList rows = playlistRows();
  // Starts at 1 so that a playlist named like the selection row cannot pick the selection. When no
  // name matches, the page is left untouched.
  for (qsizetype i = 1; i < rows.size(); ++i) {
    const QString rowName = PlaylistNameOfRow(rows[i].text, rows[i].value);
    if (rowName.compare(name, Qt::CaseInsensitive) != 0) continue;
    Page().TrackPrepPlaylistMenu = int(i);
    // Keeps the spelling of the row, not that of the request, which may differ in letter case.
    Page().playlist = rowName;
    CurrentTrackPrepDisplay().SelectPlaylistRow(int(i));
    return true;
  }
  return false;
}

void SelectSelectionRow() {
  Page().TrackPrepPlaylistMenu = 0;
  Page().playlist.clear();
  CurrentTrackPrepDisplay().SelectPlaylistRow(0);
}

void ProcessiTunesSelection(int mode, const QString& path, bool interactive, JobDone done) {
  trackprep::QueueJob(QStringLiteral("a track-prep run"), [mode, path, interactive, done] {
    RunTrackPrep(mode, path, interactive);
    // Reached after a failed run too, since RunTrackPrep catches what its steps throw.
    if (done) done();
  });
}

void RunTrackPrep(int mode, const QString& path, bool interactive) {
  RunState& r = runState();
  r.running = true;
  // A cancel asked for after the last run's last look must not stop this one.
  cancelling = false;
  // Copied before the steps let events in, so that a drop made during the run shows up as a
  // difference afterwards.
  const QStringList held = trackprep::HeldFiles();
  bool usedSelection = false;
  try {
    runSteps(mode, path, interactive, &usedSelection);
  } catch (const std::exception& e) {
    Logging::LogError(QStringLiteral("Track prep run stopped: ") +
                      QString::fromLocal8Bit(e.what()));
  } catch (...) {
    Logging::LogError(QStringLiteral("Track prep run stopped by an unknown error"));
  }
  // A file loop that ended or was cancelled has already reset the page. This catches the early
  // returns of runSteps and the exceptions.
  if (r.pageRunning) EnableInterface();
  // The dropped files were the selection of this run; a drop during the run stays.
  if (usedSelection && !held.isEmpty() && trackprep::HeldFiles() == held)
    trackprep::ReleaseHeldFiles();
  cancelling = false;
  r.running = false;
}

void log(const QString& status, const QString& overlap, const QString& endTrim,
         const QString& fadeDown, const QString& startTrim, const QString& fadeUp,
         const QString& path) {
  TrackPrepDisplay& display = CurrentTrackPrepDisplay();
  // The number continues from the rows in the list: with two rows present the new one is 3, and
  // after ClearResults counting starts at 1 again.
  display.AppendResult({store::formatNumber(display.ResultCount() + 1, u"00000"), status, overlap,
                        endTrim, fadeDown, startTrim, fadeUp, path});
}

void DisableInterface(bool showPage) {
  TrackPrepDisplay& display = CurrentTrackPrepDisplay();
  // Set before the display is called: if one of the calls below throws, RunTrackPrep still sees
  // that the page has to be set back.
  runState().pageRunning = true;
  display.ShowRunning();
  display.SetToolbarCaption(kToolbarRunning);
  display.SetProcessMenuText(kProcessMenuRunning);
  if (showPage) display.ShowTrackPrepPage();
  platform::DoEvents();
}

void EnableInterface() {
  TrackPrepDisplay& display = CurrentTrackPrepDisplay();
  runState().pageRunning = false;
  display.ShowIdle();
  display.SetToolbarCaption(kToolbarIdle);
  display.SetProcessMenuText(kProcessMenuIdle);
  // A request let in here during a run is only queued, as the job that called this still counts as
  // running.
  platform::DoEvents();
}

// Only raises the flag; fileLoop acts on it before its next entry. With no run in progress it has
// no effect, because RunTrackPrep clears it at the start.
void Cancel() { cancelling = true; }

bool Running() { return runState().running; }

void SetRamp(JobDone done) {
  trackprep::QueueJob(QStringLiteral("a set-ramp"), [done] {
    // Asked inside the job, so the dialog waits for its turn and cannot change `ramp` under a run
    // in progress.
    CurrentTrackPrepDisplay().AskRamp();
    // A ramp of 0 counts as an answer; only negative values stop here. The run is called in place,
    // since queued anew it could let another job come between the answer and its use. With the
    // empty path it works on the source that the page's menu holds.
    if (ramp >= 0) RunTrackPrep(kModeSetRamp, QString(), true);
    if (done) done();
  });
}

void ReadBackProcessSetting() {
  TrackPrepDisplay& display = CurrentTrackPrepDisplay();
  display.ClearFocus();
  std::optional<QString> selection;
  {
    const trackprep::InteractiveSelection asked(true);
    selection = GetSelection(SelectionCaller::ReadBack);
  }
  if (!selection) return;
  const QString path = FirstSelectedTrack(*selection);
  // Ends silently when the first track has no absolute path; the page keeps its settings.
  if (path.isEmpty() || !path.startsWith(u'/')) return;
  TrackProperties values;
  QString error;
  const SaveRestoreResources::TrailerStatus status =
      SaveRestoreResources::ReadProperties(path, values, &error);
  // A trailer that could not be read ends the read-back; only a file without one falls through to
  // the resource fork below.
  if (status == SaveRestoreResources::TrailerStatus::Failed) {
    Logging::LogError(QStringLiteral("Track prep could not read the settings of ") +
                      Logging::VisibleText(path) + QStringLiteral(": ") + error);
    return;
  }
  if (status == SaveRestoreResources::TrailerStatus::NotFound)
    SaveRestoreResources::ReadResource(path, values);
  ProcessSetting = QString::fromUtf8(values.process);
  // Neither place held a settings text: the user is told, and sliders and page stay as they are.
  if (ProcessSetting.isEmpty()) {
    Module1::Alert(NoProcessSettingsText(Module1::UseMusicAPI), QString(), 1);
    return;
  }
  const ReadBackSettings read = ReadSettingsText(ProcessSetting);
  const SliderValues& v = read.sliders;
  // The values are stored first and shown after, one call per slider. In the same way the box and
  // the length go into Page() before ShowSettings receives it.
  SetSliders(v);
  using Preferences::TrackPrepSlider;
  display.SetSliderValue(TrackPrepSlider::Threshold, v.ThresholdSlider);
  display.SetSliderValue(TrackPrepSlider::AddSeconds, v.AddSecondsSlider);
  display.SetSliderValue(TrackPrepSlider::MaxOverlap, v.MaxOverlapCheckbox);
  display.SetSliderValue(TrackPrepSlider::StartTrim, v.StartTrimSlider);
  display.SetSliderValue(TrackPrepSlider::FadeTime, v.FadeTimeSlider);
  Page().MaxTrimBox = read.MaxTrimBox;
  Page().MaxLengthField = read.MaxLengthField;
  display.ShowSettings(Page());
}

void GetProcessSettingFromiTunes(JobDone done) {
  trackprep::QueueJob(QStringLiteral("a read-back of process settings"), [done] {
    // A std::exception is logged here and goes no further, so `done` is still called after a
    // read-back that failed this way.
    try {
      ReadBackProcessSetting();
    } catch (const std::exception& e) {
      Logging::LogError(QStringLiteral("Track prep could not read back process settings: ") +
                        QString::fromLocal8Bit(e.what()));
    }
    if (done) done();
  });
}

void SelectPreset(int row) {
  const std::vector<trackprep::MenuRow> rows =
      trackprep::TrackPrepPresetMenuRows(Module1::TrackPrepPresets);
  // Stored first, because PresetRowSettings and the display below work with a Page() that already
  // holds the row.
  Page().TrackPrepPresetMenu = row;
  // A row outside the menu, such as -1, gives an empty text instead of an access beyond the list.
  const QString text = row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)].text : QString();
  const trackprep::PresetSettings chosen =
      trackprep::PresetRowSettings(Module1::TrackPrepPresets, row, text, CurrentSliders(), Page());
  Page().MaxTrimBox = chosen.MaxTrimBox;
  Page().MaxLengthField = chosen.MaxLengthField;
  SetSliders(chosen.sliders);
  CurrentTrackPrepDisplay().SelectPresetRow(row);
}

std::optional<PresetRunRequest> ParsePresetRunRequest(const QString& parameter) {
  if (parameter.isEmpty()) return std::nullopt;
  // "Rock:Party:x" gives preset "Rock" and playlist "Party". "Rock:" still names a playlist, an
  // empty one, and so differs from "Rock", which stands for the selection. A preset with a colon
  // in its name cannot be asked for this way.
  const QStringList fields = parameter.split(u':');
  PresetRunRequest request;
  request.preset = fields[0];
  if (fields.size() >= 2) {
    request.playlist = fields[1];
    request.namesPlaylist = true;
  }
  return request;
}

void QueuePresetRun(const QString& parameter, std::function<void(bool)> reply) {
  const std::optional<PresetRunRequest> request = ParsePresetRunRequest(parameter);
  if (!request) {
    if (reply) reply(false);
    return;
  }
  // The text is parsed at once, but the rows are looked up when the job's turn comes, so they
  // match the menus of that moment.
  trackprep::QueueJob(QStringLiteral("a \"tprp\" request"), [request = *request, reply] {
    // A playlist that no row offers: nothing runs, and the answer is true.
    if (!request.namesPlaylist) {
      SelectSelectionRow();
    } else if (!SelectPlaylistNamed(request.playlist)) {
      if (reply) reply(true);
      return;
    }
    // By now the playlist row has been changed; when the preset turns out to be unknown that
    // change stays, although nothing runs.
    const int row = PresetRowOf(request.preset);
    if (row >= 0) {
      SelectPreset(row);
      RunTrackPrep(kModeProcess, QString(), false);
    }
    // True says that the preset was found and the run has ended, not that each file could be
    // handled.
    if (reply) reply(row >= 0);
  });
}

void DoTrackPrep(const QString& preset, const QString& path, std::function<void(bool)> done) {
  // No preset, or the row that stands for not processing, is answered at once and without a job.
  if (preset.isEmpty() || preset.compare(trackprep::kDontProcessRow, Qt::CaseInsensitive) == 0) {
    if (done) done(false);
    return;
  }
  trackprep::QueueJob(
      QStringLiteral("the preparation of ") + Logging::VisibleText(path), [preset, path, done] {
        const int row = PresetRowOf(preset);
        if (row >= 0) {
          SelectPreset(row);
          // The path makes this one file the whole list, so the track source chosen on the page is
          // neither used nor changed.
          RunTrackPrep(kModeProcess, path, false);
        } else {
          Logging::LogError(QStringLiteral("Track prep: no preset is named ") +
                            Logging::VisibleText(preset) + QStringLiteral("; ") +
                            Logging::VisibleText(path) + QStringLiteral(" was not prepared"));
        }
        if (done) done(row >= 0);
      });
}

void ResetRunState() {
  trackprep::ResetJobQueue();
  runState() = RunState{};
}

}  // namespace ProcessOverlaps

namespace {

// The call in the initialiser is what matters: it registers the reset while static objects are set
// up. The constant itself is not read, hence the attribute.
[[maybe_unused]] const bool kStateResetRegistered = store::RegisterReset(
    store::ResetRank::Records, "track prep run", &ProcessOverlaps::ResetRunState);

}  // namespace

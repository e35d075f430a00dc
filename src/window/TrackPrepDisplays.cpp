// The window's part in track preparation: the displays of runs, snapshots and restores,
// the two preset menus filled together, and the File menu's track-prep commands.
#include "window/TrackPrepDisplays.h"

#include <QApplication>

#include "podcasts/ui/PodcastsPage.h"
#include "store/Stores.h"
#include "trackprep/PageSettings.h"
#include "trackprep/Presets.h"
#include "trackprep/TrackPrepRun.h"
#include "trackprep/ui/TrackPrepPage.h"
#include "trackprep/ui/TrackPropertiesBackupPage.h"
#include "trackprep/ui/wRamp.h"
#include "ui/controls/Pages.h"
#include "ui/menu/AppCommands.h"
#include "ui/menu/Menu.h"
#include "window/ProgramList.h"

namespace {

// Toolbar positions counted from 0, not the numbers in the members' names: in Toolbar1, position 8
// is ToolItem5 and position 11 is ToolItem6.
constexpr int kTrackPrepItem = 8;
constexpr int kBackupItem = 11;
const QString kBackupCaption = QStringLiteral("Track Properties Backup");

// The application's commands reach the window only while it exists.
template <class Call>
void withWindow(Call call) {
  // Asked first because instance() would otherwise make a window just to serve a late call.
  if (ProgramList::hasInstance()) call(ProgramList::instance());
}

}  // namespace

void WindowTrackPrepDisplay::ClearFocus() {
  QWidget* focused = QApplication::focusWidget();
  // Focus in another top-level window, such as a dialog, is left alone; with no focused widget at
  // all there is nothing to clear.
  if (focused && focused->window() == &window_) focused->clearFocus();
}

void WindowTrackPrepDisplay::ShowRunning() { window_.trackPrepPage()->showRunning(); }

void WindowTrackPrepDisplay::ShowIdle() { window_.trackPrepPage()->showIdle(); }

void WindowTrackPrepDisplay::ShowTrackPrepPage() {
  // The position to press and the page to show are separate numbers, so both are passed.
  window_.HitToolbar(kTrackPrepItem, int(ui::Page::TrackPrep));
}

void WindowTrackPrepDisplay::SetToolbarCaption(const QString& caption) {
  window_.SetToolbarCaption(kTrackPrepItem, caption);
}

void WindowTrackPrepDisplay::SetProcessMenuText(const QString& text) {
  // The menu may not exist, and then the text is dropped.
  if (Menu* menu = Menu::existing()) menu->setCaption(QStringLiteral("FileTrackPrepProcess"), text);
}

void WindowTrackPrepDisplay::ClearResults() { window_.trackPrepPage()->clearResults(); }

void WindowTrackPrepDisplay::AppendResult(const QStringList& cells) {
  window_.trackPrepPage()->appendResult(cells);
}

int WindowTrackPrepDisplay::ResultCount() const { return window_.trackPrepPage()->resultCount(); }

void WindowTrackPrepDisplay::ShowProgress(qint64 current, qint64 total) {
  window_.trackPrepPage()->showProgress(current, total);
}

void WindowTrackPrepDisplay::SetSliderValue(Preferences::TrackPrepSlider slider, int value) {
  window_.trackPrepPage()->SetSliderValue(slider, value);
}

void WindowTrackPrepDisplay::ShowSettings(const ProcessOverlaps::PageSettings& settings) {
  window_.trackPrepPage()->showSettings(settings);
}

void WindowTrackPrepDisplay::SelectPresetRow(int row) {
  window_.trackPrepPage()->selectPresetRow(row);
}

void WindowTrackPrepDisplay::SelectPlaylistRow(int row) {
  window_.trackPrepPage()->selectPlaylistRow(row);
}

void WindowTrackPrepDisplay::AskRamp() { wRamp::ask(&window_); }

QString WindowBackupDisplay::ChooseSnapshotToSave() {
  return window_.trackPropertiesBackupPage()->chooseSnapshotToSave();
}

QString WindowBackupDisplay::ChooseSnapshotToRestore() {
  return window_.trackPropertiesBackupPage()->chooseSnapshotToRestore();
}

void WindowBackupDisplay::InterfaceRunning(bool running) {
  window_.trackPropertiesBackupPage()->showRunning(running);
  // A bullet (U+2022) after the caption marks a run. The text is built from the constant, not from
  // the caption on show, so repeated calls with true never add a second bullet.
  window_.SetToolbarCaption(kBackupItem, running ? kBackupCaption + QChar(0x2022) : kBackupCaption);
}

void WindowBackupDisplay::ShowBackupPage() {
  window_.HitToolbar(kBackupItem, int(ui::Page::TrackPropertiesBackup));
}

void WindowBackupDisplay::ClearReport() { window_.trackPropertiesBackupPage()->clearReport(); }

void WindowBackupDisplay::AppendReport(const QString& line) {
  window_.trackPropertiesBackupPage()->appendReport(line);
}

void WindowBackupDisplay::ShowCounts(qint64 current, qint64 total) {
  window_.trackPropertiesBackupPage()->showCounts(current, total);
}

void WindowBackupDisplay::ShowProgress(int value) {
  window_.trackPropertiesBackupPage()->showProgress(value);
}

void WindowBackupDisplay::ShowFileName(const QString& name) {
  window_.trackPropertiesBackupPage()->showFileName(name);
}

// Both pages are refilled from the same Module1::TrackPrepPresets in one call, so a changed preset
// reaches the Track Prep menu and the Podcasts menu together. No row is selected here;
// LoadTrackPrepPresets() does that itself after the refill.
void ProgramList::RebuildTrackPrepPresetMenu() {
  trackPrepPage_->setPresetRows(trackprep::TrackPrepPresetMenuRows(Module1::TrackPrepPresets));
  trackPrepPage_->setPresetButtons(false, false, false);
  podcastsPage_->setTrackPrepPresetRows(
      trackprep::PodcastTrackPrepMenuRows(Module1::TrackPrepPresets));
}

void ProgramList::LoadTrackPrepPresets() {
  // The stores are read before the refill, which builds its rows from Module1::TrackPrepPresets.
  store::ReadStores({trackprep::kPresetsStore});
  // Copied before the rows are replaced, so a change the refill might make to the page's settings
  // cannot lose the saved row. It is selected once the new rows are in place.
  const int saved = ProcessOverlaps::Page().TrackPrepPresetMenu;
  RebuildTrackPrepPresetMenu();
  trackPrepPage_->selectPresetRow(saved);
}

// The window owns both display objects, while the subsystems receive bare pointers to them.
// unregisterTrackPrepHooks() therefore has to run before the window and its displays are
// destroyed.
void ProgramList::registerTrackPrepHooks() {
  trackPrepDisplay_ = std::make_unique<WindowTrackPrepDisplay>(*this);
  ProcessOverlaps::SetTrackPrepDisplay(trackPrepDisplay_.get());
  backupDisplay_ = std::make_unique<WindowBackupDisplay>(*this);
  SaveRestoreResources::SetBackupDisplay(backupDisplay_.get());
  // This callback holds no pointer to the window, so unlike the displays it needs no counterpart
  // in unregisterTrackPrepHooks().
  AppCommands::setTrackPropertiesRunning(&SaveRestoreResources::BackupRunning);
  trackPrepPage_->setPresetMenusRebuilder([this] { RebuildTrackPrepPresetMenu(); });
}

void ProgramList::unregisterTrackPrepHooks() {
  // The addresses are compared first, so a display that someone else has registered since stays in
  // place. The same holds for the backup display below.
  if (&ProcessOverlaps::CurrentTrackPrepDisplay() == trackPrepDisplay_.get())
    ProcessOverlaps::SetTrackPrepDisplay(nullptr);
  if (&SaveRestoreResources::CurrentBackupDisplay() == backupDisplay_.get())
    SaveRestoreResources::SetBackupDisplay(nullptr);
}

// Handlers registered with this use the window directly. Those registered with nullptr hold no
// window pointer: they look the window up when they run, through withWindow(), or are plain
// functions.
void ProgramList::bindTrackPrepMenus() {
  // Process, or the cancel of the run in progress, wherever the focus is in the window.
  Menu::registerHandler(this, QStringLiteral("FileTrackPrepProcess"),
                        [this] { trackPrepPage_->ProcessButton_Action(); });
  // The application's commands: they answer whatever window is in front.
  const int page = int(ui::Page::TrackPrep);
  Menu::registerHandler(
      nullptr, QStringLiteral("FileGetProcessSettingsfromiTunesSelection"), [page] {
        // The page comes to the front before the settings are read. Without a window this step is
        // skipped and the read still runs.
        withWindow([page](ProgramList& window) { window.HitToolbar(kTrackPrepItem, page); });
        ProcessOverlaps::GetProcessSettingFromiTunes();
      });
  Menu::registerHandler(nullptr, QStringLiteral("FileSetRamps"), [page] {
    // As above, the page is shown first if there is a window, and SetRamp() is called either way.
    withWindow([page](ProgramList& window) { window.HitToolbar(kTrackPrepItem, page); });
    ProcessOverlaps::SetRamp();
  });
  Menu::registerHandler(nullptr, QStringLiteral("FileSnapshotTrackProperties"),
                        &TrackPropertiesBackupPage::StartSnapshot);
  Menu::registerHandler(nullptr, QStringLiteral("FileRestoreTrackProperties"),
                        &TrackPropertiesBackupPage::StartRestore);
}

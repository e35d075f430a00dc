// The Track Prep page and its runs: the buttons that start and cancel them, the files
// dropped on the page as their selection, the running and idle states, the results list
// and the progress of the file in work.
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QUrl>

#include "platform/Folders.h"
#include "store/TextValues.h"
#include "trackprep/ProcessOverlaps.h"
#include "trackprep/Selection.h"
#include "trackprep/TrackPrepRun.h"
#include "trackprep/ui/TrackPrepPage.h"

namespace {

const QString kCountPattern = QStringLiteral("###,###,###");
const QString kCancelCaption = QStringLiteral("Cancel");
// The types a run takes, as the music application's library accepts them.
const QString kAudioFilter =
    QStringLiteral("Audio Files (*.mp3 *.mp4 *.m4v *.m4a *.wav *.aif *.aiff)");

// The local files and folders a drag brings; none when it brings anything else.
QStringList droppedPaths(const QMimeData* data) {
  // A mixed drag keeps its local entries and drops the others. An empty result is what makes the
  // event filter below refuse the drag.
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  return paths;
}

// Takes drops of files and folders anywhere on the page.
class PageDrops : public QObject {
 public:
  // The filter belongs to the page widget, not to the owner, and both are children of that widget.
  // Either may be destroyed first, hence the guarded pointer.
  PageDrops(QWidget* page, TrackPrepPage* owner) : QObject(page), owner_(owner) {
    // Without this the widget would get no drag or drop events for the filter to see.
    page->setAcceptDrops(true);
    page->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Returning false passes the event on to the widget's own handling; true ends it here.
        if (droppedPaths(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = droppedPaths(drop->mimeData());
        if (paths.isEmpty() || !owner_) return false;
        drop->acceptProposedAction();
        owner_->DropObject(paths);
        return true;
      }
      default: return false;
    }
  }

 private:
  QPointer<TrackPrepPage> owner_;
};

}  // namespace

void TrackPrepPage::connectRunHandlers() {
  connect(ProcessButton, &QAbstractButton::clicked, this, [this] { ProcessButton_Action(); });
  connect(RemovePropertiesButton, &QAbstractButton::clicked, this,
          [this] { RemovePropertiesButton_Action(); });
  connect(GetPreviousProcessButton, &QAbstractButton::clicked, this,
          [this] { GetPreviousProcessButton_Action(); });
  new PageDrops(page_, this);
  // The chooser is stored outside this object and, unlike the connections above, is not removed
  // when the page is destroyed. The guarded pointer then makes it return an empty list, the same
  // answer as a cancelled dialog.
  QPointer<TrackPrepPage> self(this);
  trackprep::SetSelectionChooser(
      [self] { return self ? self->chooseAudioFiles() : QStringList(); });
}

void TrackPrepPage::ProcessButton_Action() {
  // The caption is the state: showRunning writes this very text, and showIdle puts "Process" back.
  // If the wording changes in one place only, a click during a run would no longer cancel it.
  if (ProcessButton->text() == kCancelCaption) {
    ProcessOverlaps::Cancel();
    return;
  }
  ProcessOverlaps::ProcessiTunesSelection(ProcessOverlaps::kModeProcess, QString(), true);
}

void TrackPrepPage::RemovePropertiesButton_Action() {
  if (RemovePropertiesButton->text() == kCancelCaption) {
    ProcessOverlaps::Cancel();
    return;
  }
  ProcessOverlaps::ProcessiTunesSelection(ProcessOverlaps::kModeRemove, QString(), true);
}

void TrackPrepPage::GetPreviousProcessButton_Action() {
  ProcessOverlaps::GetProcessSettingFromiTunes();
}

void TrackPrepPage::DropObject(const QStringList& paths) {
  // The files are held before the menu handler runs, so the handler already finds the new
  // selection in place.
  trackprep::HoldDroppedFiles(paths);
  {
    // With signals blocked, the handler runs through the explicit call below, and does so even if
    // row 0 was already chosen.
    const QSignalBlocker blocker(TrackPrepPlaylistMenu);
    TrackPrepPlaylistMenu->setListIndex(0);
  }
  TrackPrepPlaylistMenu_Change();
}

QStringList TrackPrepPage::chooseAudioFiles() {
  QFileDialog dialog(page_->window(), QStringLiteral("Choose the tracks to prepare"),
                     platform::Folders::special(platform::SpecialFolder::Music), kAudioFilter);
  dialog.setObjectName(QStringLiteral("TrackPrepChooser"));
  // The option is set before the other properties, as Qt asks for, because it decides which kind
  // of dialog they apply to.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setWindowModality(Qt::WindowModal);
  // A cancelled dialog gives an empty list, so callers need no separate sign for it.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

void TrackPrepPage::selectPlaylistRow(int row) {
  const QSignalBlocker blocker(TrackPrepPlaylistMenu);
  // A row past the end selects nothing: with 5 rows, 4 is kept and 5 becomes -1.
  TrackPrepPlaylistMenu->setListIndex(row < TrackPrepPlaylistMenu->listCount() ? row : -1);
}

int TrackPrepPage::resultCount() const { return OverlapListBox->listCount(); }

// These controls are enabled again unconditionally after a run. Those whose state depends on
// something else, such as the length field and the Save, Remove and Rename buttons, are handled
// separately by the two methods below.
QList<QWidget*> TrackPrepPage::settingsLockedDuringRun() const {
  return {ThresholdSlider,
          AddSecondsSlider,
          OverrideCheckbox,
          MaxOverlapCheckbox,
          StartTrimSlider,
          FadeTimeSlider,
          GetPreviousProcessButton,
          MaxTrimBox,
          TrackPrepPresetMenu,
          TrackPrepPresetAddButton,
          TrackPrepPlaylistMenu,
          RemovePropertiesButton,
          LeaveLabel};
}

// Save's state must be read before the button is disabled. For the same reason this must not be
// called twice without showIdle in between, as the second call would record false.
void TrackPrepPage::showRunning() {
  ProcessButton->setText(QStringLiteral("Cancel"));
  for (QWidget* control : settingsLockedDuringRun()) control->setEnabled(false);
  MaxLengthField->setEnabled(false);
  TrackPrepPresetRemoveButton->setEnabled(false);
  TrackPrepPresetRenameButton->setEnabled(false);
  // Unsaved changes to the selected preset outlive the run.
  ProcessOverlaps::TrackPrepPresetWasNotSaved = TrackPrepPresetSaveButton->isEnabled();
  TrackPrepPresetSaveButton->setEnabled(false);
}

void TrackPrepPage::showIdle() {
  curTrack1->setText(QStringLiteral("0"));
  ProgressBar1->setValue(0);
  ProcessButton->setText(QStringLiteral("Process"));
  for (QWidget* control : settingsLockedDuringRun()) control->setEnabled(true);
  // The length field was disabled for the run and returns only if its box is checked.
  if (MaxTrimBox->isChecked()) MaxLengthField->setEnabled(true);
  // Remove and Rename apply to user presets, so a built-in row, or no row at all, leaves them
  // disabled.
  if (TrackPrepPresetMenu->listIndex() >= trackprep::kFirstUserPresetRow) {
    TrackPrepPresetRemoveButton->setEnabled(true);
    TrackPrepPresetRenameButton->setEnabled(true);
  }
  TrackPrepPresetSaveButton->setEnabled(ProcessOverlaps::TrackPrepPresetWasNotSaved);
}

void TrackPrepPage::clearResults() { OverlapListBox->deleteAllRows(); }

void TrackPrepPage::appendResult(const QStringList& cells) { OverlapListBox->addRow(cells); }

// The maximum is set before the value because QProgressBar ignores a value outside its range. A
// negative current still updates the total but leaves the label and bar alone.
void TrackPrepPage::showProgress(qint64 current, qint64 total) {
  TotalTracks1->setText(store::formatNumber(double(total), kCountPattern));
  // A maximum of 0 would turn the bar into a busy indicator.
  ProgressBar1->setMaximum(int(std::max<qint64>(total, 1)));
  if (current < 0) return;
  curTrack1->setText(store::formatNumber(double(current), kCountPattern));
  // Capping keeps the bar within its range: file 5 of 3 shows as 3, and a total of 0 gives 0 of 1.
  ProgressBar1->setValue(int(std::min(current, total)));
}

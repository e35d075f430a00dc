/*
 * Lays out the snapshot and restore page, starts its jobs and displays how they go. The two start
 * buttons merely queue a job; the work itself is done by SaveRestoreResources, and Cancel reaches
 * it through a shared flag. showRunning switches the page between running and idle, and the other
 * show and report methods write straight into the controls. The two choose methods ask for the
 * snapshot file and hand back its path. The constructor must create the controls before it sets
 * the tab order and connects them, as both steps use the pointers.
 */
#include "trackprep/ui/TrackPropertiesBackupPage.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>

#include "platform/Folders.h"
#include "store/Module1.h"
#include "store/TextValues.h"
#include "trackprep/BackupDisplay.h"
#include "trackprep/Restore.h"
#include "trackprep/Snapshots.h"
#include "trackprep/TrackPrepRun.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"
#include "ui/controls/Controls.h"
#include "ui/controls/PaletteKeeper.h"

namespace {

const char* const kAboutLine1 =
    "Track properties set in Quillstone DJ such as overlap, ramp, fades and trims are kept in the "
    "audio files.";
// StaticText30_Open looks for the exact word "iTunes" in this text, so a rewording has to keep it
// for the Music app wording to appear.
const char* const kAboutLine2 =
    "You can use this utility to snapshot these settings into a single database file so that you "
    "can restore them later for any reason such as if you re-encode the audio files, even if you "
    "switch from m4a to mp3 or vice-versa. This utility uses the iTunes database as its source "
    "for the audio files.";

using ui::kLeftTopRight;
using ui::kTopRight;

const QString kCountPattern = QStringLiteral("###,###,###");

// A file dialog of the page: its title, the prompt below the chooser, no file-type filter.
QString chooseFile(QWidget* parent, const QString& name, const QString& title,
                   const QString& prompt, QFileDialog::AcceptMode mode,
                   const QString& suggestedName) {
  QFileDialog dialog(parent, title, platform::Folders::special(platform::SpecialFolder::Music));
  dialog.setObjectName(name);
  // The prompt label goes into the layout of Qt's own dialog, which a native dialog does not
  // offer, so this must be set before layout() is asked for.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  // Saving accepts a name that does not exist yet; opening accepts one existing file.
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                     : QFileDialog::ExistingFile);
  dialog.setWindowModality(Qt::WindowModal);
  if (!suggestedName.isEmpty()) dialog.selectFile(suggestedName);
  // If the layout is not a grid, the dialog still works and merely lacks its prompt.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    auto* label = new QLabel(prompt, &dialog);
    label->setObjectName(QStringLiteral("PromptLabel"));
    // rowCount() is the first row below the existing ones, and the label spans the grid's full
    // width.
    grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
  }
  // An accepted dialog without a file gives the same empty string as Cancel, which also keeps
  // first() from being called on an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

// The container is the parent of this object and of the controls, so all of them are destroyed
// with it and nothing here deletes them.
TrackPropertiesBackupPage::TrackPropertiesBackupPage(QWidget* page) : QObject(page), page_(page) {
  QWidget* p = page_;
  PropertiesCancelButton =
      ui::place(new QPushButton(p), "PropertiesCancelButton", QRect(948, 161, 80, 25), kTopRight);
  PropertiesCancelButton->setText("Cancel");
  // The window's cancel button: a widget shortcut only fires while the button is enabled and
  // shown, so Escape does nothing here until a snapshot or restore runs. Set after the
  // caption, since setText replaces a button's shortcut.
  PropertiesCancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
  PropertiesCancelButton->setEnabled(false);

  RestoreButton = ui::place(new QPushButton(p), "RestoreButton", QRect(186, 161, 150, 25));
  RestoreButton->setText(QStringLiteral("Restore from file\u2026"));
  SnapshotButton = ui::place(new QPushButton(p), "SnapshotButton", QRect(24, 161, 150, 25));
  SnapshotButton->setText(QStringLiteral("Snapshot to file\u2026"));

  ProgressBar2 =
      ui::place(new QProgressBar(p), "ProgressBar2", QRect(24, 129, 1004, 20), kLeftTopRight);
  ProgressBar2->setTextVisible(false);
  // showProgress passes its value on unscaled, so callers count from 0 to 900: 450 fills half the
  // bar.
  ProgressBar2->setRange(0, 900);
  ProgressBar2->setValue(0);

  TotalTracks = ui::makeLabel(p, "TotalTracks", {928, 102, 100, 20}, QString(),
                              Qt::AlignRight | Qt::AlignVCenter, kTopRight);
  TotalTracks->setFont(ui::standardFont());
  curTrack = ui::makeLabel(p, "curTrack", {24, 102, 100, 20}, QString());
  curTrack->setFont(ui::standardFont());

  // Two lines; the label shows the stored CR as a line break.
  StaticText30 =
      ui::makeLabel(p, "StaticText30", {24, 41, 808, 49},
                    QString::fromUtf8(kAboutLine1) + u'\n' + QString::fromUtf8(kAboutLine2),
                    Qt::AlignLeft | Qt::AlignTop);
  StaticText30->setWordWrap(true);

  TrackPropertiesEditField = ui::place(new ui::TextArea(p), "TrackPropertiesEditField",
                                       QRect(21, 194, 1011, 443), ui::kAllSides);
  // Read-only stops the user's typing but not appendReport, which writes through a cursor on the
  // document.
  TrackPropertiesEditField->setReadOnly(true);
  TrackPropertiesEditField->setHorizontalScrolling(true);
  TrackPropertiesEditField->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ui::setBlackOnWhite(TrackPropertiesEditField, ui::DisabledText::Black);

  filenameLabel = ui::makeLabel(p, "filenameLabel", {348, 161, 578, 20}, QString(),
                                Qt::AlignLeft | Qt::AlignVCenter, kLeftTopRight);
  applyTabOrder();
  connectHandlers();
}

// Each call continues from the control that ended the one before, giving Cancel, Restore,
// Snapshot, report; in another order the chain would not join up.
void TrackPropertiesBackupPage::applyTabOrder() {
  QWidget::setTabOrder(PropertiesCancelButton, RestoreButton);
  QWidget::setTabOrder(RestoreButton, SnapshotButton);
  QWidget::setTabOrder(SnapshotButton, TrackPropertiesEditField);
}

void TrackPropertiesBackupPage::connectHandlers() {
  connect(SnapshotButton, &QAbstractButton::clicked, this, [this] { SnapshotButton_Action(); });
  connect(RestoreButton, &QAbstractButton::clicked, this, [this] { RestoreButton_Action(); });
  connect(PropertiesCancelButton, &QAbstractButton::clicked, this,
          [this] { PropertiesCancelButton_Action(); });
  StaticText30_Open();
}

void TrackPropertiesBackupPage::SnapshotButton_Action() { StartSnapshot(); }

void TrackPropertiesBackupPage::RestoreButton_Action() { StartRestore(); }

// The Music app or iTunes road is chosen inside the job, so the setting counts as it stands when
// the job runs, not when it was queued. The job captures nothing and so does not depend on this
// page.
void TrackPropertiesBackupPage::StartSnapshot() {
  trackprep::QueueJob(QStringLiteral("a snapshot"), [] {
    if (Module1::UseMusicAPI)
      SaveRestoreResources::SaveTrackPropertiesSnapshotM();
    else
      SaveRestoreResources::SaveTrackPropertiesSnapshot();
  });
}

void TrackPropertiesBackupPage::StartRestore() {
  trackprep::QueueJob(QStringLiteral("a restore"),
                      [] { SaveRestoreResources::LoadTrackPropertiesSnapshot(); });
}

// Cancel is a request: the flag is raised and the page stays in its running state until
// showRunning(false). Disabling the button makes further clicks and Escape do nothing; the next
// showRunning(true) enables it again.
void TrackPropertiesBackupPage::PropertiesCancelButton_Action() {
  SaveRestoreResources::cancelling = true;
  PropertiesCancelButton->setEnabled(false);
}

void TrackPropertiesBackupPage::StaticText30_Open() {
  if (Module1::UseMusicAPI)
    StaticText30->setText(
        StaticText30->text().replace(QStringLiteral("iTunes"), QStringLiteral("Music app")));
}

void TrackPropertiesBackupPage::showRunning(bool running) {
  running_ = running;
  PropertiesCancelButton->setEnabled(running);
  SnapshotButton->setEnabled(!running);
  RestoreButton->setEnabled(!running);
  // Everything below belongs to the idle state. The report is left out on purpose of the resets,
  // so it can still be read after the run, until clearReport.
  if (running) return;
  // The counts go with the bar: at rest the page shows no figure of a finished run.
  ProgressBar2->setValue(0);
  curTrack->clear();
  TotalTracks->clear();
  filenameLabel->clear();
}

void TrackPropertiesBackupPage::clearReport() { TrackPropertiesEditField->clear(); }

void TrackPropertiesBackupPage::appendReport(const QString& line) {
  // At the end of the text whatever the cursor; each line ends with a line break.
  QTextCursor end(TrackPropertiesEditField->document());
  // A cursor of its own has no selection, so inserting cannot replace text the user has selected
  // in the report.
  end.movePosition(QTextCursor::End);
  end.insertText(line + u'\n');
}

// The counts pass through double, which holds whole numbers exactly up to 2^53, far beyond the
// nine digits of the pattern.
void TrackPropertiesBackupPage::showCounts(qint64 current, qint64 total) {
  curTrack->setText(store::formatNumber(double(current), kCountPattern));
  TotalTracks->setText(store::formatNumber(double(total), kCountPattern));
}

// QProgressBar ignores a value outside its range: 901 would leave the bar where it was.
void TrackPropertiesBackupPage::showProgress(int value) { ProgressBar2->setValue(value); }

void TrackPropertiesBackupPage::showFileName(const QString& name) { filenameLabel->setText(name); }

QString TrackPropertiesBackupPage::chooseSnapshotToSave() {
  return chooseFile(page_->window(), QStringLiteral("SnapshotSaveDialog"),
                    QStringLiteral("Save Quillstone Track Properties Snapshot"),
                    QStringLiteral("Choose a name and location for your track properties snapshot"),
                    QFileDialog::AcceptSave,
                    QStringLiteral("Quillstone Track Properties Snapshot"));
}

// The empty suggested name makes chooseFile preselect nothing, whereas saving offers a default
// name.
QString TrackPropertiesBackupPage::chooseSnapshotToRestore() {
  return chooseFile(page_->window(), QStringLiteral("SnapshotOpenDialog"),
                    QStringLiteral("Restore Quillstone Track Properties"),
                    QStringLiteral("Choose a track properties snapshot"), QFileDialog::AcceptOpen,
                    QString());
}

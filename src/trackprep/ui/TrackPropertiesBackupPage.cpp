#include "trackprep/ui/TrackPropertiesBackupPage.h"

#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"
#include "ui/controls/Controls.h"
#include "ui/controls/PaletteKeeper.h"

namespace {

const char* const kAboutLine1 =
    "Track properties set in Quillstone DJ such as overlap, ramp, fades and trims are kept in the "
    "audio files.";
const char* const kAboutLine2 =
    "You can use this utility to snapshot these settings into a single database file so that you "
    "can restore them later for any reason such as if you re-encode the audio files, even if you "
    "switch from m4a to mp3 or vice-versa. This utility uses the iTunes database as its source "
    "for the audio files.";

using ui::kLeftTopRight;
using ui::kTopRight;

}  // namespace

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
  TrackPropertiesEditField->setReadOnly(true);
  TrackPropertiesEditField->setHorizontalScrolling(true);
  TrackPropertiesEditField->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ui::setBlackOnWhite(TrackPropertiesEditField, ui::DisabledText::Black);

  filenameLabel = ui::makeLabel(p, "filenameLabel", {348, 161, 578, 20}, QString(),
                                Qt::AlignLeft | Qt::AlignVCenter, kLeftTopRight);
  applyTabOrder();
  connectHandlers();
}

void TrackPropertiesBackupPage::applyTabOrder() {
  QWidget::setTabOrder(PropertiesCancelButton, RestoreButton);
  QWidget::setTabOrder(RestoreButton, SnapshotButton);
  QWidget::setTabOrder(SnapshotButton, TrackPropertiesEditField);
}

void TrackPropertiesBackupPage::connectHandlers() {}

// What the podcast code shows on the Podcasts page: a channel by the settings tables, the
// empty page, the status line, and the settings read back by the same tables.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <array>

#include "podcasts/DurationField.h"
#include "podcasts/PodcastModule.h"
#include "podcasts/ui/PodcastsPage.h"

namespace {

// The rows of the check-interval and limit menus, as channel values.
constexpr std::array<qint64, 7> kCheckEveryMinutes = {5, 15, 30, 60, 360, 720, 1440};
// Row 3 holds 60 in the table above. It stands in for an interval that matches no row, such as 45.
constexpr int kOneHourRow = 3;
constexpr std::array<qint64, 8> kLimitEpisodes = {1, 2, 5, 10, 15, 25, 50, 9999};
// Row 7 holds 9999. ShowChannel chooses it for a limit the table lacks, so a stored 3 shows as
// this row and reads back as 9999.
constexpr int kAllEpisodesRow = 7;
// SelectPlays needs no table: its value is the row itself, valid from 0 to 10.
constexpr int kPlaysRows = 11;

// Gives -1 when no entry matches, so each caller picks its own fallback row.
template <size_t N>
int rowOf(const std::array<qint64, N>& values, qint64 value) {
  for (size_t i = 0; i < N; ++i)
    if (values[i] == value) return int(i);
  return -1;
}

// The reverse of rowOf for reading a menu back. Row 4 of the interval table gives 360; a row
// outside the table, such as the -1 of a menu without a choice, gives `none`.
template <size_t N>
qint64 valueOf(const std::array<qint64, N>& values, int row, qint64 none) {
  return row >= 0 && row < int(N) ? values[size_t(row)] : none;
}

// The page's own fills go through these three setters. Signals are blocked while the value
// changes, so a fill cannot pass for a user's edit.
void setRow(ui::PopupMenu* menu, int row) {
  const QSignalBlocker quiet(menu);
  menu->setListIndex(row);
}

// A handler that has to follow a fill must be called by hand, as SetUrlFieldText does.
void setText(QLineEdit* field, const QString& text) {
  const QSignalBlocker quiet(field);
  field->setText(text);
}

void setAreaText(QPlainTextEdit* area, const QString& text) {
  const QSignalBlocker quiet(area);
  area->setPlainText(text);
}

// Only the first four letters count, in either case, so http and https both pass and a shorter or
// empty text fails.
bool startsWithHttp(const QString& text) {
  return text.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Fills and enables the controls from the channel. The tables and row rules used here are the ones
// SettingsControls reads back with, so a change to one side needs the same change on the other.
void PodcastsPage::ShowChannel(const PodcastChannelClass& c) {
  setText(PodcastURLField, c.URL);
  PodcastURLField->setEnabled(true);
  // The fill above raises no signal, so the handler is called directly to trim the text and set
  // the Get button.
  PodcastURLField_TextChange();
  if (!c.URL.isEmpty()) PodcastURLGetButton->setEnabled(true);
  setText(PodcastTitleField, c.Title);
  PodcastTitleField->setEnabled(true);
  setText(PodcastLinkField, c.Link);
  PodcastLinkField->setEnabled(true);
  PodcastLinkButton->setEnabled(startsWithHttp(c.Link));
  // The summary is preferred; the description is shown only when there is no summary.
  setAreaText(PodcastDescriptionField, c.Summary.isEmpty() ? c.Description : c.Summary);
  PodcastDescriptionField->setEnabled(true);
  PodcastArtCanvas->update();
  PodcastSelectedEpisodeCanvas->update();
  PodcastXMLField->setEnabled(true);
  // Does nothing unless the feed tab is in front; otherwise the text is filled in when the user
  // turns to that tab.
  fillFeedXml();

  PodcastCheckEveryMenu->setEnabled(true);
  PodcastLimitEpisodesMenu->setEnabled(true);
  const int every = rowOf(kCheckEveryMinutes, c.CheckEveryMinutes);
  // Three cases: 0 shows no row, a listed value such as 360 shows its own row 4, and an unlisted
  // one falls back to one hour.
  setRow(PodcastCheckEveryMenu, c.CheckEveryMinutes == 0 ? -1 : every >= 0 ? every : kOneHourRow);
  PodcastKeepDownloadsMenu->setEnabled(true);
  // The stored value is the row number itself; one outside the menu's rows shows no choice.
  setRow(PodcastKeepDownloadsMenu,
         c.KeepEpisodes >= 0 && c.KeepEpisodes < PodcastKeepDownloadsMenu->listCount()
             ? int(c.KeepEpisodes)
             : -1);
  PodcastTrackPrepMenu->setEnabled(true);
  // Starts from the first preset, which stays chosen when no row bears the channel's preset name.
  // An empty menu gets -1.
  int preset = PodcastTrackPrepMenu->listCount() > 0 ? 0 : -1;
  for (int row = 0; row < PodcastTrackPrepMenu->listCount(); ++row) {
    if (PodcastTrackPrepMenu->rowText(row).compare(c.TrackPrep, Qt::CaseInsensitive) == 0) {
      preset = row;
      break;
    }
  }
  setRow(PodcastTrackPrepMenu, preset);
  const int limit = rowOf(kLimitEpisodes, c.LimitEpisodes);
  setRow(PodcastLimitEpisodesMenu, limit >= 0 ? limit : kAllEpisodesRow);
  PodcastReverseCheckbox->setEnabled(true);
  {
    const QSignalBlocker quiet(PodcastReverseCheckbox);
    PodcastReverseCheckbox->setChecked(c.Reverse);
  }
  PodcastLastCheckedLabel->setText(QStringLiteral("Last checked: ") + c.FeedLastChecked);
  PodcastLatestDownloadLabel->setText(c.LatestDownload);
  // Without a date the whole label is blank, prefix included.
  PodcastLastDownloadedLabel->setText(
      c.LastDownloaded.isEmpty() ? QString() : QStringLiteral("Received: ") + c.LastDownloaded);
  showRules(c);
}

// The yes/no rules are menus whose row 1 means true and row 0 false; SettingsControls tests for
// row 1 in the same way.
void PodcastsPage::showRules(const PodcastChannelClass& c) {
  PodcastSelectOrderMenu->setEnabled(true);
  setRow(PodcastSelectOrderMenu, c.SelectOrder ? 1 : 0);
  PodcastSelectDurationMenu->setEnabled(true);
  setRow(PodcastSelectDurationMenu, c.SelectDuration ? 1 : 0);
  PodcastSelectDurationField->setEnabled(true);
  // The channel keeps seconds while the field shows text. Reading back hands over that text
  // unconverted, as SelectDurationText.
  setText(PodcastSelectDurationField, PodcastModule::DurationFieldText(c.SelectDurationSeconds));
  PodcastSelectTitleMenu->setEnabled(true);
  setRow(PodcastSelectTitleMenu, c.SelectTitle ? 1 : 0);
  PodcastSelectTitleField->setEnabled(true);
  setText(PodcastSelectTitleField, c.SelectTitleText);
  PodcastSelectPlaysMenu->setEnabled(true);
  setRow(PodcastSelectPlaysMenu,
         c.SelectPlays >= 0 && c.SelectPlays < kPlaysRows ? int(c.SelectPlays) : -1);
}

// The counterpart of ShowChannel: what that enables is emptied and disabled here.
// PodcastURLField_TextChange is not called, so clearing the address does not itself run
// PodcastInterfaceChange.
void PodcastsPage::ShowEmptyPage() {
  setText(PodcastURLField, QString());
  PodcastURLField->setEnabled(false);
  PodcastURLGetButton->setEnabled(false);
  for (QLineEdit* field : {PodcastTitleField, PodcastLinkField}) {
    setText(field, QString());
    field->setEnabled(false);
  }
  PodcastLinkButton->setEnabled(false);
  setAreaText(PodcastDescriptionField, QString());
  PodcastDescriptionField->setEnabled(false);
  PodcastArtCanvas->update();
  PodcastSelectedEpisodeCanvas->update();
  setAreaText(PodcastXMLField, QString());
  PodcastXMLField->setEnabled(false);
  // The area is now empty, so the record of what it showed goes too. Otherwise choosing the same
  // channel again would match the record in fillFeedXml and leave the tab blank.
  shownFeedSerial_.clear();
  shownFeed_.clear();
  for (ui::PopupMenu* menu : {PodcastCheckEveryMenu, PodcastLimitEpisodesMenu}) {
    menu->setEnabled(false);
    setRow(menu, -1);
  }
  PodcastReverseCheckbox->setEnabled(false);
  {
    const QSignalBlocker quiet(PodcastReverseCheckbox);
    PodcastReverseCheckbox->setChecked(false);
  }
  PodcastLastCheckedLabel->setText(QStringLiteral("Last checked:"));
  PodcastLatestDownloadLabel->clear();
  PodcastLastDownloadedLabel->clear();
  for (ui::PopupMenu* menu : {PodcastKeepDownloadsMenu, PodcastTrackPrepMenu,
                              PodcastSelectOrderMenu, PodcastSelectDurationMenu}) {
    menu->setEnabled(false);
    setRow(menu, -1);
  }
  PodcastSelectDurationField->setEnabled(false);
  setText(PodcastSelectDurationField, QString());
  PodcastSelectTitleMenu->setEnabled(false);
  setRow(PodcastSelectTitleMenu, -1);
  PodcastSelectTitleField->setEnabled(false);
  setText(PodcastSelectTitleField, QString());
  PodcastSelectPlaysMenu->setEnabled(false);
  setRow(PodcastSelectPlaysMenu, -1);
  // The hidden column's heading: no order shown; the rows go.
  ShowEpisodeOrder(ColumnNumber(EpisodeColumn::Blank), false);
  DeleteAllEpisodeRows();
}

// Only reads the controls and changes nothing. Without a selected row, Name keeps its default
// value.
PodcastSettingsControls PodcastsPage::SettingsControls() const {
  PodcastSettingsControls s;
  const int row = SelectedChannelRow();
  if (row >= 0) s.Name = PodcastListbox->cell(row, 0);
  s.URL = PodcastURLField->text();
  // No chosen row gives 0, which ShowChannel in turn shows as no row.
  s.CheckEveryMinutes = valueOf(kCheckEveryMinutes, PodcastCheckEveryMenu->listIndex(), 0);
  s.KeepEpisodes = PodcastKeepDownloadsMenu->listIndex();
  const int preset = PodcastTrackPrepMenu->listIndex();
  s.TrackPrep = preset >= 0 ? PodcastTrackPrepMenu->rowText(preset) : QString();
  s.LimitEpisodes = valueOf(kLimitEpisodes, PodcastLimitEpisodesMenu->listIndex(), 0);
  s.Reverse = PodcastReverseCheckbox->isChecked();
  // A menu without a choice (-1) reads as false, just like row 0.
  s.SelectOrder = PodcastSelectOrderMenu->listIndex() == 1;
  s.SelectDuration = PodcastSelectDurationMenu->listIndex() == 1;
  s.SelectDurationText = PodcastSelectDurationField->text();
  s.SelectTitle = PodcastSelectTitleMenu->listIndex() == 1;
  s.SelectTitleText = PodcastSelectTitleField->text();
  s.SelectPlays = PodcastSelectPlaysMenu->listIndex();
  return s;
}

// Works from SelectedPodcast, not from a channel passed in, so the selection must be set before
// this is called.
void PodcastsPage::fillFeedXml() {
  const PodcastChannel c = PodcastModule::SelectedPodcast;
  if (!c || PodcastTabPanel->currentIndex() != FeedXmlTab) return;
  // Both serial and bytes must match: another channel or a newly fetched feed refills the area. An
  // unchanged feed is left alone, since setting the text again would lose the reader's scroll
  // position.
  if (c->Serial == shownFeedSerial_ && c->RAWfeed == shownFeed_) return;
  shownFeedSerial_ = c->Serial;
  shownFeed_ = c->RAWfeed;
  setAreaText(PodcastXMLField, QString::fromUtf8(c->RAWfeed));
}

void PodcastsPage::SetTitleText(const QString& text) { setText(PodcastTitleField, text); }
void PodcastsPage::SetLinkText(const QString& text) { setText(PodcastLinkField, text); }
void PodcastsPage::SetDescriptionText(const QString& text) {
  setAreaText(PodcastDescriptionField, text);
}
bool PodcastsPage::FeedXmlTabShown() const { return PodcastTabPanel->currentIndex() == FeedXmlTab; }
// The text given here need not be the selected channel's stored feed, so the record is cleared and
// the next fillFeedXml writes the feed afresh.
void PodcastsPage::SetFeedXmlText(const QString& text) {
  setAreaText(PodcastXMLField, text);
  shownFeedSerial_.clear();
  shownFeed_.clear();
}
void PodcastsPage::SetLastCheckedText(const QString& text) {
  PodcastLastCheckedLabel->setText(text);
}
void PodcastsPage::SetLatestDownloadText(const QString& text) {
  PodcastLatestDownloadLabel->setText(text);
}
void PodcastsPage::SetLastDownloadedText(const QString& text) {
  PodcastLastDownloadedLabel->setText(text);
}
void PodcastsPage::RedrawSelectedEpisode() { PodcastSelectedEpisodeCanvas->update(); }
QString PodcastsPage::UrlFieldText() const { return PodcastURLField->text(); }
// Unlike the title and link setters, this one runs the change handler, so the Get button and
// PodcastInterfaceChange follow the new address.
void PodcastsPage::SetUrlFieldText(const QString& text) {
  setText(PodcastURLField, text);
  PodcastURLField_TextChange();
}
void PodcastsPage::SetGetButtonEnabled(bool enabled) { PodcastURLGetButton->setEnabled(enabled); }
void PodcastsPage::RedrawArtwork() { PodcastArtCanvas->update(); }
void PodcastsPage::SetDownloadProgress(int value) { PodCastDownloadProgressBar->setValue(value); }
void PodcastsPage::SetDownloadProgressVisible(bool visible) {
  PodCastDownloadProgressBar->setVisible(visible);
}
void PodcastsPage::SetDownloadLabelText(const QString& text) {
  PodcastDownloadLabel->setText(text);
}
void PodcastsPage::SetDownloadLabelVisible(bool visible) {
  PodcastDownloadLabel->setVisible(visible);
}
void PodcastsPage::SetDeleteButtonEnabled(bool enabled) {
  DeletePodcastButton->setEnabled(enabled);
}
// The timer arrives through setPlayerTimer; until then a request to start or stop is ignored.
// Starting uses the interval already set on the timer.
void PodcastsPage::SetPlayerTimerRunning(bool running) {
  if (!playerTimer_) return;
  if (running)
    playerTimer_->start();
  else
    playerTimer_->stop();
}

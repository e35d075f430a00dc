/*
 * Takes the page's place for the podcast code and leaves a trace a test can read. Calls that
 * change or redraw the page append a line to calls, and many also store their value in a public
 * field, so the fields show the final state and calls shows the order. The getters answer from the
 * same fields and log nothing. A test can therefore steer the podcast code by assigning a field
 * first, and that assignment leaves no line either.
 */
#pragma once

#include <QString>
#include <QStringList>

#include "podcasts/PodcastPageView.h"

// A Podcasts page without a window: it keeps what the podcast code set (the channel rows,
// texts, the address field, the status line, the episode rows' Size cells) and lists
// every call in order, so tests and qs-drive can see what the page would show.
class RecordingPodcastView : public PodcastPageView {
 public:
  QStringList calls;  // "Name(argument)" per call, in order

  QStringList channelRows;
  // The setters here only ever put this back to -1; a test assigns a row itself to act as the
  // user's selection.
  int selectedChannelRow = -1;
  QString title, link, description, feedXml, lastChecked, latestDownload, lastDownloaded;
  bool feedXmlTabShown = false;
  // Works both ways: SetUrlFieldText stores here and UrlFieldText reads it back, so a test can
  // type an address by assigning it.
  QString urlField;
  bool getButtonEnabled = false;
  int downloadProgress = 0;
  bool downloadProgressVisible = false;
  QString downloadLabel;
  bool downloadLabelVisible = false;
  QStringList episodeTitles;  // the episode list's rows, column 0
  QStringList episodeSizes;   // column 1, as set; grows with the rows it names
  bool playerTimerRunning = false;

  // Records and store
  void DeleteAllChannelRows() override {
    record("DeleteAllChannelRows");
    channelRows.clear();
    // The selection goes with the rows, otherwise it would point into an empty list.
    selectedChannelRow = -1;
  }
  void AddChannelRow(const QString& name) override {
    record("AddChannelRow", name);
    channelRows.append(name);
  }
  int ChannelRowCount() const override { return int(channelRows.size()); }
  int SelectedChannelRow() const override { return selectedChannelRow; }

  // Parser, local state, selection, play marks
  void RedrawChannelRow(int row) override { record("RedrawChannelRow", QString::number(row)); }
  void SetTitleText(const QString& text) override { set("SetTitleText", title, text); }
  void SetLinkText(const QString& text) override { set("SetLinkText", link, text); }
  void SetDescriptionText(const QString& text) override {
    set("SetDescriptionText", description, text);
  }
  bool FeedXmlTabShown() const override { return feedXmlTabShown; }
  void SetFeedXmlText(const QString& text) override { set("SetFeedXmlText", feedXml, text); }
  void SetLastCheckedText(const QString& text) override {
    set("SetLastCheckedText", lastChecked, text);
  }
  void SetLatestDownloadText(const QString& text) override {
    set("SetLatestDownloadText", latestDownload, text);
  }
  void SetLastDownloadedText(const QString& text) override {
    set("SetLastDownloadedText", lastDownloaded, text);
  }
  void RedrawSelectedEpisode() override { record("RedrawSelectedEpisode"); }

  // Fetching and artwork
  QString UrlFieldText() const override { return urlField; }
  void SetUrlFieldText(const QString& text) override { set("SetUrlFieldText", urlField, text); }
  void SetGetButtonEnabled(bool enabled) override {
    getButtonEnabled = enabled;
    record("SetGetButtonEnabled", enabled ? "true" : "false");
  }
  void RedrawArtwork() override { record("RedrawArtwork"); }

  // Downloads, archive, timer
  void SetDownloadProgress(int value) override {
    downloadProgress = value;
    record("SetDownloadProgress", QString::number(value));
  }
  void SetDownloadProgressVisible(bool visible) override {
    downloadProgressVisible = visible;
    record("SetDownloadProgressVisible", visible ? "true" : "false");
  }
  void SetDownloadLabelText(const QString& text) override {
    set("SetDownloadLabelText", downloadLabel, text);
  }
  void SetDownloadLabelVisible(bool visible) override {
    downloadLabelVisible = visible;
    record("SetDownloadLabelVisible", visible ? "true" : "false");
  }
  int EpisodeRowCount() const override { return int(episodeTitles.size()); }
  QString EpisodeRowTitle(int row) const override {
    // A row outside the list gives an empty title, because indexing a QStringList out of range is
    // not allowed.
    return row >= 0 && row < episodeTitles.size() ? episodeTitles[row] : QString();
  }
  void SetEpisodeSizeCell(int row, const QString& text) override {
    // Logged before the row is checked, so a negative row still shows in calls although no cell
    // changes.
    record("SetEpisodeSizeCell", QString::number(row) + ", " + text);
    if (row < 0) return;
    while (episodeSizes.size() <= row) episodeSizes.append(QString());
    // The loop has made sure that this cell exists. With two sizes held, row 4 appends three empty
    // ones and then sets the fifth. episodeTitles is not padded, so EpisodeRowCount() stays the
    // same.
    episodeSizes[row] = text;
  }

  // Page operations
  void SetPlayerTimerRunning(bool running) override {
    playerTimerRunning = running;
    record("SetPlayerTimerRunning", running ? "true" : "false");
  }
  void SetDeleteButtonEnabled(bool enabled) override {
    // No field keeps this state; the line in calls is its only trace.
    record("SetDeleteButtonEnabled", enabled ? "true" : "false");
  }
  // The line reads ShowChannel() whichever channel is passed, and no text field changes.
  void ShowChannel(const PodcastChannelClass&) override { record("ShowChannel"); }
  // Drops the episode rows and their selection as DeleteAllEpisodeRows does, but leaves the
  // channel rows and the texts alone.
  void ShowEmptyPage() override {
    record("ShowEmptyPage");
    episodeTitles.clear();
    episodeSizes.clear();
    selectedEpisodeRow = -1;
  }
  PodcastSettingsControls SettingsControls() const override { return settings; }
  int SelectedEpisodeRow() const override { return selectedEpisodeRow; }
  void DeleteAllEpisodeRows() override {
    record("DeleteAllEpisodeRows");
    episodeTitles.clear();
    episodeSizes.clear();
    selectedEpisodeRow = -1;
  }
  void ShowEpisodeOrder(qint64 sortColumn, bool reverse) override {
    // Column 2 in reverse is logged as ShowEpisodeOrder(2,reverse); the stored rows keep their
    // order.
    record("ShowEpisodeOrder", QString::number(sortColumn) + (reverse ? ",reverse" : ""));
  }
  void AddEpisodeRow(const QStringList& cells, bool bold, bool checked) override {
    // value() gives an empty string for a missing cell, so a short list is allowed. A bold,
    // unchecked row titled Pilot is logged as AddEpisodeRow(Pilot,bold).
    record("AddEpisodeRow", cells.value(0) + (bold ? ",bold" : "") + (checked ? ",checked" : ""));
    episodeTitles.append(cells.value(0));
    // Appended at the end, so title and size share an index only while both lists are equally
    // long.
    episodeSizes.append(cells.value(1));
  }
  void SelectEpisodeRow(int row) override {
    record("SelectEpisodeRow", QString::number(row));
    selectedEpisodeRow = row;
  }
  void ShowPlayerReset(bool description) override {
    record("ShowPlayerReset", description ? "description" : "");
  }
  // A test fills this in beforehand; the podcast code gets a copy.
  PodcastSettingsControls settings;  // what SettingsControls() answers
  int selectedEpisodeRow = -1;

 private:
  void record(const char* name, const QString& argument = {}) {
    // The parentheses are there without an argument too, as in RedrawArtwork(), so a test must
    // compare with them.
    calls.append(QString::fromLatin1(name) + '(' + argument + ')');
  }
  // Stores a text in the member passed as field and logs it. Setting the same text again adds
  // another line, so repeated writes can be counted.
  void set(const char* name, QString& field, const QString& text) {
    field = text;
    record(name, text);
  }
};

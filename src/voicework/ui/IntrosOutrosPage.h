#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <array>
#include <optional>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"
#include "voicework/VoiceworkDisplay.h"

struct MenuFill;

class QKeyEvent;
class QLabel;
class QPainter;
class QPushButton;
class VoiceworkListModel;

// The Intros & Outros page (panel value 5): the track list and the voice-file tools. It is
// the voicework library's display from its making until it goes.
class IntrosOutrosPage : public QObject, public Voicework::VoiceworkDisplay {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit IntrosOutrosPage(QWidget* page);
  ~IntrosOutrosPage() override;
  QWidget* page() const { return page_; }

  // The folder menus' chosen rows changed, the DJ-voice menu's also when the program
  // editor refilled it: the page works out its voice folder again.
  void VoiceworkDJVoiceMenu_Change();
  void VoiceworkIntroOutroMenu_Change();
  void VoiceworkInnerFolderMenu_Change();
  // The page's commands: the voice folder shown in the file manager; the playlist chosen
  // by the user imported; the next voice file of a key column made; the chosen voice
  // file opened in the audio editor or shown; the track's ramp set at the player's
  // position.
  void VoiceworkOpenButton_Action();
  void VoiceworkPlaylistMenu_Change();
  void AddAIFButton_Action(int column);
  void VoiceFileEditButton_Action();
  void VoiceFileRevealButton_Action();
  void VoiceworkSetRampButton_Action();

  // The DJ voices read again: the voice menu refilled with "Default" and the voices, the
  // row shown before chosen again (case ignored), else "Default"; then the menu's change
  // handler runs, as the row may stand for another folder now.
  void SetVoices(const QStringList& voices);
  // The menu refill's playlist rows, the choice kept by the playlist's name; nothing is
  // imported.
  void FillPlaylistMenu(const MenuFill& fill);
  // The page comes into view: the track selected when it was left is selected again and
  // its voice files are looked up. It goes out of view: the selection is kept for then
  // and cleared.
  void PageShown();
  void PageLeft();
  // The local path of the selected track; none without a selection or when its location
  // is no file URL.
  std::optional<QString> SelectedTrackPath() const;

  // What the voicework library shows here and reads of the folder menus.
  void ListReset() override;
  void ListCellsChanged(int firstRow, int lastRow) override;
  void SetListVisible(bool visible) override;
  int SelectedRow() const override;
  void SelectRow(int row) override;
  void FocusList() override;
  void SetHeading(int column, const QString& text) override;
  void SetTrackCountLabel(const QString& text) override;
  void SetProgressVisible(bool visible) override;
  // Whether the page is in view (the window's page change calls the non-const
  // PageShown above).
  bool PageShown() const override;
  QString DJVoiceText() const override;
  int IntroOutroRow() const override;
  QString IntroOutroText() const override;
  int InnerFolderRow() const override;
  QString InnerFolderText() const override;
  void SetInnerFolderRows(const QStringList& rows, int selected) override;

  // The window's timers: search results into the list (every 100 ms) and the preview
  // players (every 50 ms, while the page is shown).
  void LibSearchTimer_Action();
  void VoiceworkPlayerTimer_Action();

  // The list's handlers. A heading pressed (by the user or by code) makes its column the
  // sort column, flipping the direction when it was already; the list never sorts itself:
  // the search does.
  bool VoiceworkList_HeaderPressed(int column);
  bool VoiceworkList_CellBackgroundPaint(QPainter& g, int row, int column);
  bool VoiceworkList_CellTextPaint(QPainter& g, int row, int column, int x, int y);
  void VoiceworkList_MouseMove(int x, int y);
  void VoiceworkList_MouseExit();
  // True when the key was used here.
  bool VoiceworkList_KeyDown(const QKeyEvent& key);
  // The list's selection changed (also by code): the selected track goes into the track
  // player and its voice files into the voice-file menu. A voice file chosen there goes
  // into the voice player.
  void VoiceworkList_Change();
  void VoiceFilesMenu_Change();

  // The name of the picture a transport button shows ("playbtn", "pausebtn" …).
  static QString pictureOf(const ui::BevelButton* button);

  // The preview players' buttons: the track's play, cue, 5 s back and forward; the
  // voice's play and cue; the mix of voice over track.
  void VoiceworkPlayButton_Action();
  void VoiceworkCueButton_Action();
  void VoiceworkRWButton_Action();
  void VoiceworkFFButton_Action();
  void VoiceworkVPlayButton_Action();
  void VoiceworkVCueButton_Action();
  void VoiceworkPreviewMixButton_Action();

  // The track list and the busy wheel shown over it while a playlist is imported.
  ui::Listbox* VoiceworkList = nullptr;
  ui::ProgressWheel* iTunesLibProgress = nullptr;

  // Header and source row.
  QLabel* Label27 = nullptr;
  QLabel* Label21 = nullptr;
  ui::PopupMenu* VoiceworkPlaylistMenu = nullptr;
  QLabel* Label20 = nullptr;
  ui::PopupMenu* VoiceworkDJVoiceMenu = nullptr;
  ui::PopupMenu* VoiceworkIntroOutroMenu = nullptr;
  ui::PopupMenu* VoiceworkInnerFolderMenu = nullptr;
  QPushButton* VoiceworkOpenButton = nullptr;

  // Track row: the track player and the Add buttons (indexes 2 to 6, the list's key columns).
  QLabel* Label26 = nullptr;
  ui::BevelButton* VoiceworkCueButton = nullptr;
  ui::BevelButton* VoiceworkPlayButton = nullptr;
  ui::BevelButton* VoiceworkRWButton = nullptr;
  ui::BevelButton* VoiceworkFFButton = nullptr;
  QLabel* VoiceworkTPlayerRampLabel = nullptr;
  QLabel* Label24 = nullptr;
  ui::BevelButton* VoiceworkSetRampButton = nullptr;
  QLabel* VoiceworkTPlayerTimeLabel = nullptr;
  QLabel* Label23 = nullptr;
  std::array<QPushButton*, 7> AddAIFButton{};

  // Voiceover row: the voice-file player and the voice files.
  QLabel* Label25 = nullptr;
  ui::BevelButton* VoiceworkVCueButton = nullptr;
  ui::BevelButton* VoiceworkVPlayButton = nullptr;
  QLabel* VoiceworkVPlayerTimeLabel = nullptr;
  QLabel* Label22 = nullptr;
  ui::BevelButton* VoiceworkPreviewMixButton = nullptr;
  ui::PopupMenu* VoiceFilesMenu = nullptr;
  QPushButton* VoiceFileEditButton = nullptr;
  QPushButton* VoiceFileRevealButton = nullptr;

  // Footer.
  QLabel* VoiceworkPathLabel = nullptr;
  QLabel* VoiceworkPlayerNotice = nullptr;
  QLabel* VoiceworkTrackCountLabel = nullptr;

 private:
  void createTrackList();
  void createHeaderAndSource();
  void createTrackRow();
  void createVoiceoverRow();
  void createFooter();
  void connectHandlers();
  void folderMenuChanged();
  // Runs a step of the preview on what the controls show now, then shows its outcome.
  template <typename Step>
  auto runPreview(Step step);
  void readPreviewControls();
  void showPreviewControls();
  // The chosen voice file when it exists, else empty.
  QString chosenVoiceFile() const;
  // A transport button's state and picture; the name of the picture it shows.
  static void setTransport(ui::BevelButton* button, bool enabled, const QString& picture);
  void setMixButton(bool enabled, bool down);

  QWidget* page_;
  VoiceworkListModel* rows_ = nullptr;
  // The sort column and direction the heading shows; -1 before the first press.
  int sortColumn_ = -1;
  // A hide of the list asked and not yet undone: applied once events are served.
  bool hideAsked_ = false;
  // Lets the list paint its rows again after a refill.
  QTimer rowsPaintHeld_;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// The program editor's property controls: the left-hand column of the first tab, the
// Pre/Post Schedule tab and the Notes tab.
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "store/LocalizedStrings.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"
#include "ui/programs/ProgramRows.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/programs/ProgramsPageBuild.h"

using ProgramsPageBuild::editorBevel;
using ProgramsPageBuild::takesFocus;
using ui::kLeftBottom;
using ui::kLeftOnly;

namespace {

// The labels of this column end next to the control they name.
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// A separation: 0 to 100 tracks in whole steps, reported while the thumb is dragged.
QSlider* separationSlider(QWidget* tab, const char* name, const QRect& rect) {
  auto* slider = ui::makeSlider(tab, QString::fromLatin1(name), rect, 0, 100, 0);
  // With a page step of zero, Page Up and Page Down do not move the value; dragging and the single
  // step still do.
  slider->setPageStep(0);
  slider->setEnabled(false);
  return slider;
}

ui::TextField* textField(QWidget* tab, const char* name, const QRect& rect, ui::Anchors anchors) {
  auto* field = ui::makeField(tab, QString::fromLatin1(name), rect, anchors);
  // The limit is in QString units of 16 bits, so a character outside the basic plane, such as an
  // emoji, counts as two of the 250.
  field->setMaxLength(250);
  field->setEnabled(false);
  return field;
}

}  // namespace

// The page's tabs must exist before this runs. No signal is connected here, and the controls start
// disabled, so they do nothing until other code fills and enables them. Qt's focus chain follows
// the order of creation unless it is set otherwise, so moving these blocks can change where the
// Tab key goes.
void ProgramsPage::createVoicesAndArtistSeparation() {
  // tabPages_ counts its pages from one: page 1 is the tab that TabPanel1 reports as index 0,
  // where NewProgramButton_Action gives the focus to ProgramNameField.
  QWidget* tab = tabPages_[1];
  // The menu is made without rows; ResetPrefSetMenu fills it, with "Default" ahead of the voices.
  // That method falls back to row 0 only when the menu is enabled, so starting disabled also keeps
  // a first fill from choosing a voice through that fallback.
  DJVoiceMenu = ui::startDisabled(ui::makeMenu(tab, "DJVoiceMenu", QRect(356, 400, 200, 20)));
  DJVoiceTitle = ui::startDisabled(
      ui::makeLabel(tab, "DJVoiceTitle", QRect(251, 401, 98, 20),
                    ui::captionText(QStringLiteral("DJ Voices Folder:")), kRight));
  // ResetPrefSetMenu puts two rows ahead of the folder's names here, a blank one and "Default", so
  // row 0 is the blank in this menu but "Default" in DJVoiceMenu. Code that works with row numbers
  // must not treat the two menus alike.
  PreferenceSetMenu =
      ui::startDisabled(ui::makeMenu(tab, "PreferenceSetMenu", QRect(356, 370, 200, 20)));
  PreferenceSetTitle = ui::startDisabled(
      ui::makeLabel(tab, "PreferenceSetTitle", QRect(245, 371, 104, 20),
                    ui::captionText(LocalizedStrings::dkPreferenceSet()), kRight));
  // The number stands in a label of its own, aligned right, so that "5" and "100" both end just
  // before "tracks". Nothing here ties it to the slider: whatever changes the slider's value has
  // to update this text as well.
  ArtistSepField = ui::startDisabled(ui::makeLabel(tab, "ArtistSepField", QRect(562, 273, 18, 20),
                                                   ui::captionText(QStringLiteral("0")), kRight));
  TracksLabel = ui::startDisabled(ui::makeLabel(tab, "TracksLabel", QRect(584, 273, 46, 20),
                                                ui::captionText(QStringLiteral("tracks"))));
  // A slider's top lies 4 points below that of its number, here 277 against 273. The album row
  // (308 and 304) and the title row (340 and 336) keep the same offset, so a row has to be moved
  // as a whole.
  ArtistSepSlider = separationSlider(tab, "ArtistSepSlider", QRect(356, 277, 200, 22));
  ArtistSepLabel = ui::startDisabled(
      ui::makeLabel(tab, "ArtistSepLabel", QRect(245, 270, 104, 31),
                    ui::captionText(QStringLiteral("Artist/Composer Separation:")), kRight));
  ArtistSepLabel->setWordWrap(true);
}

// Continues the first tab with the dates, length and name at the top and the program file and
// send-to rows at the bottom. The upper rows are placed from the top of the page, while the rows
// from y 460 down are anchored to its bottom edge and move with it when the height changes.
void ProgramsPage::createDatesToSendTo() {
  QWidget* tab = tabPages_[1];
  ProgramStopTimeButton = editorBevel(tab, QStringLiteral("ProgramStopTimeButton"),
                                      QRect(356, 242, 150, 22), QStringLiteral("Never"));
  ProgramStopDateLabel = ui::startDisabled(
      ui::makeLabel(tab, "ProgramStopDateLabel", QRect(245, 243, 103, 20),
                    ui::captionText(QStringLiteral("Stop Date && Time:")), kRight));
  ProgramStartTimeButton = editorBevel(tab, QStringLiteral("ProgramStartTimeButton"),
                                       QRect(356, 212, 150, 22), QStringLiteral("Always"));
  ProgramStartDateLabel = ui::startDisabled(
      ui::makeLabel(tab, "ProgramStartDateLabel", QRect(245, 213, 104, 20),
                    ui::captionText(QStringLiteral("Start Date && Time:")), kRight));

  // Row k stands for (k + 1) half hours; the rows are the program list's length labels.
  ProgramLengthMenu =
      ui::startDisabled(ui::makeMenu(tab, "ProgramLengthMenu", QRect(356, 182, 148, 20)));
  // Row 0 is 30 minutes, row 3 is (3 + 1) * 30 = 120 and the last row, 15, is 480, or eight hours.
  // The way back from a length in minutes is minutes / 30 - 1, which gives a valid row only for
  // multiples of 30 from 30 to 480.
  for (int k = 0; k < 16; ++k) ProgramLengthMenu->addRow(ProgramRows::LengthLabel((k + 1) * 30));
  // No length is chosen until one is set for a program, so code reading this menu has to expect an
  // index of -1.
  ProgramLengthMenu->setListIndex(-1);
  LengthLabel =
      ui::startDisabled(ui::makeLabel(tab, "LengthLabel", QRect(302, 183, 49, 20),
                                      ui::captionText(QStringLiteral("Length:")), kRight));

  // NewProgramButton_Action focuses this field and selects its whole text, so that typing replaces
  // the name of a new program. Qt ignores setFocus on a disabled widget, so loading the program
  // must have enabled the field by then.
  ProgramNameField = textField(tab, "ProgramNameField", QRect(355, 69, 260, 20), ui::kLeftTop);
  ProgramNameLabel =
      ui::startDisabled(ui::makeLabel(tab, "ProgramNameLabel", QRect(258, 70, 90, 20),
                                      ui::captionText(QStringLiteral("Program Name:")), kRight));
  StopDatePopup =
      ui::startDisabled(ui::makeMenu(tab, "StopDatePopup", QRect(526, 243, 90, 20), {}, kLeftOnly));

  ProgramFileCopyStatic = ui::startDisabled(
      ui::makeLabel(tab, "ProgramFileCopyStatic", QRect(245, 491, 104, 20),
                    ui::captionText(QStringLiteral("Program File:")), kRight, kLeftBottom));
  // The three buttons of this row form one strip, each sharing a point with the next: the left one
  // covers 356 to 423, this one 422 to 594 and the right one 593 to 615. A change of one width
  // means moving its neighbours.
  ShowProgramButton = editorBevel(tab, QStringLiteral("ShowProgramButton"),
                                  QRect(422, 490, 172, 22), QStringLiteral("None"), kLeftBottom);
  // The sign lies beyond the 16-bit range, so it is given as UTF-32 and fromUcs4 turns it into the
  // surrogate pair that a QString holds.
  RemoveProgramButton =
      editorBevel(tab, QStringLiteral("RemoveProgramButton"), QRect(593, 490, 22, 22),
                  QString::fromUcs4(U"\U0001F5D1"), kLeftBottom);
  RemoveProgramButton->setCaptionAtLeadingEdge(1);
  ChooseProgramButton =
      editorBevel(tab, QStringLiteral("ChooseProgramButton"), QRect(356, 490, 67, 22),
                  QStringLiteral("Create…"), kLeftBottom);
  SendToStatic = ui::startDisabled(ui::makeLabel(tab, "SendToStatic", QRect(245, 461, 104, 20),
                                                 ui::captionText(QStringLiteral("Send to:")),
                                                 kRight, kLeftBottom));
  // One choice of three toggles overlapping by a point: the send-to handler releases the
  // others, and a click on the pressed one releases it.
  const QStringList targets = {QStringLiteral("DJ"), QStringLiteral("File"),
                               QStringLiteral("Both")};
  for (int i = 0; i < 3; ++i) {
    // The index is the choice itself: 0 is DJ, 1 is File and 2 is Both, so the order of the
    // captions must not change alone. The buttons start at 356, 442 and 528, and the last one ends
    // at 615, level with the program file row below.
    SendtoButton[static_cast<size_t>(i)] = editorBevel(
        tab, QStringLiteral("SendtoButton(%1)").arg(i), QRect(356 + i * 86, 460, 87, 22),
        targets[i], kLeftBottom, ui::BevelButton::Toggle);
  }
}

void ProgramsPage::createColourToNotes() {
  QWidget* tab = tabPages_[1];
  ColorLabel =
      ui::startDisabled(ui::makeLabel(tab, "ColorLabel", QRect(308, 128, 41, 20),
                                      ui::captionText(LocalizedStrings::dkColor()), kRight));
  // The button has to be made before the canvas: Qt stacks a later sibling above an earlier one,
  // so in the other order the button would cover the colour.
  ColorButton =
      editorBevel(tab, QStringLiteral("ColorButton"), QRect(356, 129, 150, 43), QString());
  // The well lies over the button, 2 points inside its edges; clicks go through to it.
  ColorCanvas = ui::place(new ui::Canvas(tab), QStringLiteral("ColorCanvas"),
                          QRect(358, 131, 146, 39), ui::kLeftTop);
  ColorCanvas->setAttribute(Qt::WA_TransparentForMouseEvents);
  StartDatePopup = ui::startDisabled(
      ui::makeMenu(tab, "StartDatePopup", QRect(526, 213, 90, 20), {}, kLeftOnly));

  // Two rows of five, 21 points apart: members 0 to 4 above, 5 to 9 below.
  for (int member : {9, 4, 8, 3, 7, 2, 1, 6, 5, 0}) {
    // Member 7, for example, has column 7 % 5 = 2 and row 7 / 5 = 1, which puts it at x 556, y
    // 152. The squares are 18 points wide with gaps of 3, so they never overlap and the mixed
    // order of creation affects the focus chain, not the picture.
    const QRect rect(514 + (member % 5) * 21, 131 + (member / 5) * 21, 18, 18);
    PickerCanvas1[static_cast<size_t>(member)] = ui::place(
        new PickerCanvas(tab), QStringLiteral("PickerCanvas1(%1)").arg(member), rect, ui::kLeftTop);
  }

  TitleSepField = ui::startDisabled(ui::makeLabel(tab, "TitleSepField", QRect(562, 336, 18, 20),
                                                  ui::captionText(QStringLiteral("0")), kRight));
  TracksLabel2 = ui::startDisabled(ui::makeLabel(tab, "TracksLabel2", QRect(584, 336, 46, 20),
                                                 ui::captionText(QStringLiteral("tracks"))));
  TitleSepSlider = separationSlider(tab, "TitleSepSlider", QRect(356, 340, 200, 22));
  // The line break is fixed in the text, which needs the full 31 points of height for its two
  // lines; word wrap only steps in when a line is wider than the label.
  TitleSepLabel = ui::startDisabled(ui::makeLabel(
      tab, "TitleSepLabel", QRect(234, 333, 115, 31),
      ui::captionText(QStringLiteral("Same Title Different\nArtist Separation:")), kRight));
  TitleSepLabel->setWordWrap(true);

  PlayiTunesPlaylistLabel = ui::startDisabled(
      ui::makeLabel(tab, "PlayiTunesPlaylistLabel", QRect(251, 529, 98, 20),
                    ui::captionText(QStringLiteral("•Rotated Playlist:")), kRight, kLeftBottom));
  RotatedDescription = ui::startDisabled(ui::makeLabel(
      tab, "RotatedDescription", QRect(343, 554, 273, 32),
      ui::captionText(
          QStringLiteral("Append a space and #/max like \"Classical 32/60\"\nto rotate through "
                         "playlists such as \"Classical 32\"")),
      kRight, kLeftBottom));
  RotatedDescription->setWordWrap(true);
  Displaybox = ui::place(new QCheckBox(tab), QStringLiteral("Displaybox"), QRect(442, 100, 62, 20),
                         ui::kLeftTop);
  Displaybox->setText(QStringLiteral("Display"));
  // The two check boxes are placed directly, without startDisabled, so each needs this call of its
  // own.
  Displaybox->setEnabled(false);
  PlayRotatediniTunesCheckbox =
      ui::place(new QCheckBox(tab), QStringLiteral("PlayRotatediniTunesCheckbox"),
                QRect(229, 591, 273, 20), kLeftBottom);
  PlayRotatediniTunesCheckbox->setText(
      QStringLiteral("Play Rotated Playlist in iTunes at start time"));
  PlayRotatediniTunesCheckbox->setEnabled(false);
  PlayiTunesPlaylistTestButton =
      editorBevel(tab, QStringLiteral("PlayiTunesPlaylistTestButton"), QRect(514, 589, 102, 23),
                  QStringLiteral("Test Play iTunes"), kLeftBottom);
  // Unlike the program name, this field is anchored to the bottom, so it stays beside its label
  // and above the check box and test button of the same group when the page changes height.
  PlayiTunesPlaylistField =
      textField(tab, "PlayiTunesPlaylistField", QRect(356, 528, 192, 20), kLeftBottom);

  // The notes keep their size whatever the window's.
  NotesArea = ui::place(new ui::TextArea(tabPages_[4]), QStringLiteral("NotesArea"),
                        QRect(198, 65, 836, 530), ui::kLeftTop);
  NotesArea->setFont(ui::standardFont());
  NotesArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  NotesArea->setHorizontalScrolling(false);
  // Keeps macOS from drawing its focus ring around the large text area; the attribute has no
  // effect on other platforms.
  NotesArea->setAttribute(Qt::WA_MacShowFocusRect, false);
  NotesArea->setEnabled(false);
}

// Fills two pages: the script rows go to page 3, while the album separation goes to the first tab.
// The Pre and Post rows are built alike, 32 points apart, so a change to one usually belongs in
// the other too.
void ProgramsPage::createPrePostScheduleAndAlbumSeparation() {
  QWidget* tab = tabPages_[3];
  Label2 = ui::startDisabled(
      ui::makeLabel(tab, "Label2", QRect(204, 87, 153, 20),
                    ui::captionText(QStringLiteral("Pre-schedule AppleScript:")), kRight));
  // startDisabled has just greyed the label; this and the same call for Label3 undo it, so both
  // captions stay readable while their menus are disabled.
  Label2->setEnabled(true);
  Label3 = ui::startDisabled(
      ui::makeLabel(tab, "Label3", QRect(204, 119, 153, 20),
                    ui::captionText(QStringLiteral("Post-schedule AppleScript:")), kRight));
  Label3->setEnabled(true);
  // Their initial text is one line break: a blank row on either side of it, none chosen.
  PreAppleScriptMenu = ui::startDisabled(
      ui::makeMenu(tab, "PreAppleScriptMenu", QRect(369, 87, 230, 20), {}, kLeftOnly));
  PreAppleScriptMenu->addRows({QString(), QString()});
  // Row 0 is blank and would look the same, but -1 says that nothing has been chosen, which code
  // reading the index can tell from a chosen blank.
  PreAppleScriptMenu->setListIndex(-1);
  PostAppleScriptMenu = ui::startDisabled(
      ui::makeMenu(tab, "PostAppleScriptMenu", QRect(369, 119, 230, 20), {}, kLeftOnly));
  PostAppleScriptMenu->addRows({QString(), QString()});
  PostAppleScriptMenu->setListIndex(-1);
  PreAppleScriptEdit = editorBevel(tab, QStringLiteral("PreAppleScriptEdit"),
                                   QRect(611, 87, 60, 22), QStringLiteral("Edit…"));
  // Edit and New of both rows are given the keyboard focus, so the Tab key can reach them once
  // they are enabled.
  takesFocus(PreAppleScriptEdit);
  PostAppleScriptEdit = editorBevel(tab, QStringLiteral("PostAppleScriptEdit"),
                                    QRect(611, 119, 60, 22), QStringLiteral("Edit…"));
  takesFocus(PostAppleScriptEdit);

  // The album row fills the space left on the first tab between the artist row at y 273 and the
  // title row at y 336. It needs that page as its parent, since the same position on page 3 would
  // be a different place.
  QWidget* first = tabPages_[1];
  AlbumSepField = ui::startDisabled(ui::makeLabel(first, "AlbumSepField", QRect(562, 304, 18, 20),
                                                  ui::captionText(QStringLiteral("0")), kRight));
  AlbumSepLabel = ui::startDisabled(
      ui::makeLabel(first, "AlbumSepLabel", QRect(251, 299, 98, 31),
                    ui::captionText(QStringLiteral("Album Separation:")), kRight));
  AlbumSepSlider = separationSlider(first, "AlbumSepSlider", QRect(356, 308, 200, 22));
  TracksLabel1 = ui::startDisabled(ui::makeLabel(first, "TracksLabel1", QRect(584, 304, 46, 20),
                                                 ui::captionText(QStringLiteral("tracks"))));

  PreAppleScriptNew = editorBevel(tab, QStringLiteral("PreAppleScriptNew"), QRect(683, 87, 60, 22),
                                  QStringLiteral("New…"));
  takesFocus(PreAppleScriptNew);
  PostAppleScriptNew = editorBevel(tab, QStringLiteral("PostAppleScriptNew"),
                                   QRect(683, 119, 60, 22), QStringLiteral("New…"));
  takesFocus(PostAppleScriptNew);
}

void ProgramsPage::createSilenceProfile() {
  QWidget* tab = tabPages_[1];
  // Unlike the rows from y 460 down, this one names no bottom anchor, so the two groups are laid
  // out independently and the distance between them can change with the height of the page.
  SilenceSensorProfileMenu =
      ui::startDisabled(ui::makeMenu(tab, "SilenceSensorProfileMenu", QRect(356, 430, 200, 20)));
  // SetSilenceProfileNames clears the menu and adds these same two rows before the names, so the
  // blank is row 0, Off is row 1 and the profiles begin at row 2. The two places must be kept
  // alike.
  SilenceSensorProfileMenu->addRows({QString(), QStringLiteral("•Off•")});
  // If the blank row is still chosen when SetSilenceProfileNames first runs, the remembered text
  // is empty, no profile with a name matches it and the menu ends with index -1 instead of 0. Both
  // therefore have to be read as no profile chosen.
  SilenceSensorProfileMenu->setListIndex(0);
  SilenceSensorProfileLabel = ui::startDisabled(
      ui::makeLabel(tab, "SilenceSensorProfileLabel", QRect(211, 431, 138, 20),
                    ui::captionText(QStringLiteral("Silence Sensor Profile:")), kRight));
}

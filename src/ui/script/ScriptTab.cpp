/*
 * Builds the script editor's controls on a given page and offers the calls that enable, mark and
 * operate them. The constructor creates the widgets from the outside in, because later groups are
 * children of earlier ones, and connects the handlers last. Nested controls are given rectangles
 * in the same coordinates as their containers, not relative to them. Afterwards the list and the
 * line editor are switched separately: the list methods leave BuildGroupBox alone, and that box
 * decides whether attribute keys are taken.
 */
#include "ui/script/ScriptTab.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>

#include "store/LocalizedStrings.h"
#include "store/PlaylistAudit.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Builders.h"

namespace {

using ui::kLeftBottom;
using ui::kLeftOnly;
using ui::kLeftTopBottom;
using ui::kRightBottom;
using ui::kTopOnly;
using ui::kTopRight;

// The time fields take minutes and seconds, up to "495:00".
ui::TextField* makeTimeField(QWidget* container, const QString& name, const QRect& rect,
                             ui::Anchors anchors) {
  // Used for the interrupt, minimum, maximum and studio timer fields, so a change here reaches all
  // four. The length limit counts characters only; it does not check that the text is a valid
  // time.
  auto* field = ui::makeField(container, name, rect, anchors);
  field->setPlaceholderText(QStringLiteral("mm:ss"));
  field->setMaxLength(6);
  return field;
}

}  // namespace

// The order matters: createCommandRow makes BuildGroupBox, the parent used by the time row, the
// playlist rows, the attributes and the actions. The handlers come last because a connection needs
// widgets that already exist.
ScriptTab::ScriptTab(QWidget* page) : QObject(page), page_(page) {
  createHeadingStrip();
  createScriptList();
  createCommandRow();
  createTimeRow();
  createPlaylistRows();
  createAttributes();
  createActions();
  connectHandlers();
}

// Lays a grey strip over the top of the list and puts the ten headings in it. The strip ends at 65
// + 35 = 100 and the list starts at 99, so their borders share one line.
void ScriptTab::createHeadingStrip() {
  ProgScriptRectangle =
      ui::place(new ui::Shape(page_, ui::Shape::Rectangle), QStringLiteral("ProgScriptRectangle"),
                QRect(198, 65, 833, 35), kTopOnly);
  ProgScriptRectangle->setFillColor(QColor(0xF6F6F6));
  ProgScriptRectangle->setBorderColor(QColor(0xBABABA));
  ProgScriptRectangle->setBorderWidth(1);
  // The headings below are created as children of the shape, so it is prepared as a container
  // first.
  ui::makeContainer(ProgScriptRectangle);

  // The list's column headings; the indexes are not the column numbers.
  struct Heading {
    int index;
    QRect rect;
    const char* text;
    Qt::Alignment alignment;
    ui::Anchors anchors;
  };
  // Headings 7 and 0, "#" and "Cmd", both stand over the list's first column, which is why the
  // later indexes run one ahead of their columns: 8 is over column 7 and 9 over column 8. A
  // leading line break pushes a one-line caption down to the second line, level with the two-line
  // ones.
  const Heading headings[] = {
      {1, {268, 69, 53, 29}, "Interrupt\nmm:ss", Qt::AlignHCenter, ui::kLeftTop},
      {2, {320, 69, 53, 29}, "Min\nmm:ss", Qt::AlignHCenter, ui::kLeftTop},
      {4, {425, 69, 58, 29}, "Attributes\nActions", Qt::AlignHCenter, ui::kLeftTop},
      {3, {371, 69, 53, 29}, "Max\nmm:ss", Qt::AlignHCenter, ui::kLeftTop},
      {5,
       {510, 69, 109, 29},
       "Playlist/Program\nDJ Voice/Category",
       Qt::AlignHCenter,
       ui::kLeftTop},
      {6, {672, 69, 111, 29}, "\nFallback Playlist", Qt::AlignHCenter, ui::kLeftTop},
      {8, {798, 69, 114, 29}, "\nFallback Steps", Qt::AlignHCenter, ui::kLeftTop},
      {9, {915, 69, 100, 29}, "\nAppleScript", Qt::AlignHCenter, ui::kLeftTop},
      {0, {229, 69, 29, 29}, "\nCmd", Qt::AlignLeft, ui::kLeftTop},
      {7, {206, 69, 15, 29}, "\n#", Qt::AlignLeft, kTopRight},
  };
  for (const Heading& h : headings) {
    QLabel* label =
        ui::makeLabel(ProgScriptRectangle, QStringLiteral("ProgramScriptLabel(%1)").arg(h.index),
                      h.rect, QString::fromUtf8(h.text), h.alignment | Qt::AlignTop, h.anchors);
    // Headings start greyed out; EnableHeadings lights them and DisableScriptList greys them
    // again.
    label->setEnabled(false);
    // Indexes 0 to 9 each occur once in the table. A gap would leave a slot unset, and the
    // enabling loops use the slots without a test.
    ProgramScriptLabel[static_cast<size_t>(h.index)] = label;
  }
}

// Creates the add and remove buttons, both disabled, and then the list. The columns, row height
// and drag settings have to agree with the painting and drop code of ListBoxScript.cpp.
void ScriptTab::createScriptList() {
  RemoveScriptLineButton =
      ui::makeBevelButton(page_, QStringLiteral("RemoveScriptLineButton"), QRect(220, 386, 23, 23),
                          QStringLiteral("-"), kLeftBottom);
  RemoveScriptLineButton->setFont(ui::standardFont(true));
  RemoveScriptLineButton->setEnabled(false);
  AddScriptLineButton =
      ui::makeBevelButton(page_, QStringLiteral("AddScriptLineButton"), QRect(198, 386, 23, 23),
                          QStringLiteral("+"), kLeftBottom);
  AddScriptLineButton->setFont(ui::standardFont(true));
  AddScriptLineButton->setEnabled(false);

  ScriptListBox = ui::place(new ListBoxScript(page_), QStringLiteral("ScriptListBox"),
                            QRect(198, 99, 833, 290), kLeftTopBottom);
  ScriptListBox->setColumnCount(10);
  // Nine widths for ten columns: the last one (the hidden list column) never shows.
  ScriptListBox->setColumnWidths(QStringLiteral("72,51,51,51,60,164,164,90,130"));
  ScriptListBox->setHasHeading(false);
  // ScriptListEvents passes the same 18 when it paints the empty rows; with different values the
  // background would break below the last line.
  ScriptListBox->setRowHeight(18);
  // Several lines can be selected, so a drag can carry more than one row.
  ScriptListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ScriptListBox->setDragEnabled(true);
  ScriptListBox->setAcceptDrops(true);
  // The view only starts and follows the drag. ScriptListEvents takes the drop itself and asks the
  // tab to reorder the rows.
  ScriptListBox->setDragDropMode(QAbstractItemView::InternalMove);
  ScriptListBox->setDefaultDropAction(Qt::MoveAction);
  ScriptListBox->setDropIndicatorShown(false);
  ScriptListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ScriptListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScriptListBox->header()->setSectionResizeMode(QHeaderView::Fixed);
  ScriptListBox->setAttribute(Qt::WA_MacShowFocusRect, false);
}

// Creates the line editor's group box and its first row: the command popup, the help line and the
// "How many" popup.
void ScriptTab::createCommandRow() {
  BuildGroupBox = ui::makeGroupBox(page_, QStringLiteral("BuildGroupBox"),
                                   QRect(198, 413, 833, 205), QString(), kLeftBottom);
  // Disabling a parent disables its children in Qt, so this single call keeps the whole line
  // editor off until the box is enabled.
  BuildGroupBox->setEnabled(false);

  StaticText15 =
      ui::makeLabel(BuildGroupBox, QStringLiteral("StaticText15"), QRect(232, 427, 71, 20),
                    QStringLiteral("Command:"), Qt::AlignRight | Qt::AlignVCenter, kLeftOnly);
  CommandMenu = ui::place(new ui::PopupMenu(BuildGroupBox), QStringLiteral("CommandMenu"),
                          QRect(310, 427, 83, 20), kLeftOnly);
  CommandMenu->addRows(CommandLayout::commands());
  CommandMenu->setListIndex(0);

  // The command's help line; it wraps the text the editor writes into it.
  CommandTip = ui::makeLabel(BuildGroupBox, QStringLiteral("CommandTip"), QRect(405, 424, 433, 30),
                             QString(), Qt::AlignLeft | Qt::AlignTop);
  CommandTip->setFont(ui::systemFont(10));
  CommandTip->setWordWrap(true);
  // The tip doubles as the parent of the "How many" label and popup. Those two lie inside its
  // right part, the popup 680 - 405 = 275 points from its left edge, and they disappear with the
  // tip if it is hidden.
  ui::makeContainer(CommandTip);

  SpotSetMenu = ui::place(new ui::PopupMenu(CommandTip), QStringLiteral("SpotSetMenu"),
                          QRect(680, 427, 42, 20), ui::kLeftTop);
  SpotSetMenu->addRows({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  SpotSetMenu->setFont(ui::systemFont(11));
  // Row 0 reads "1", so the number shown is the list index plus one.
  SpotSetMenu->setListIndex(0);
  // The popup and its label start hidden and are separate widgets, so they have to be shown and
  // hidden together.
  SpotSetMenu->setVisible(false);
  spotSetStaticText = ui::makeLabel(CommandTip, QStringLiteral("spotSetStaticText"),
                                    QRect(615, 427, 64, 20), QStringLiteral("How many:"));
  spotSetStaticText->setFont(ui::systemFont(11));
  spotSetStaticText->setVisible(false);
}

// Creates the interrupt, minimum and maximum times, which share the line at 462 and run in that
// order from left to right whatever the order of creation. Each field has a "None" button; the
// minimum also has "TOTH".
void ScriptTab::createTimeRow() {
  MinimumStatic =
      ui::makeLabel(BuildGroupBox, QStringLiteral("MinimumStatic"), QRect(444, 462, 32, 20),
                    QStringLiteral("Min:"), Qt::AlignRight | Qt::AlignVCenter, kLeftOnly);
  MinimumField = makeTimeField(BuildGroupBox, QStringLiteral("MinimumField"),
                               QRect(483, 462, 50, 20), kLeftOnly);
  MaximumStatic =
      ui::makeLabel(BuildGroupBox, QStringLiteral("MaximumStatic"), QRect(677, 462, 35, 20),
                    QStringLiteral("Max:"), Qt::AlignRight | Qt::AlignVCenter, kLeftOnly);
  MaximumField = makeTimeField(BuildGroupBox, QStringLiteral("MaximumField"),
                               QRect(719, 462, 50, 20), kLeftOnly);
  MinimumNoneBtn = ui::makeBevelButton(BuildGroupBox, QStringLiteral("MinimumNoneBtn"),
                                       QRect(540, 462, 54, 20), QStringLiteral("None"), kLeftOnly);
  MaximumNoneBtn = ui::makeBevelButton(BuildGroupBox, QStringLiteral("MaximumNoneBtn"),
                                       QRect(776, 462, 54, 20), QStringLiteral("None"), kLeftOnly);
  MinimumTOTHBtn = ui::makeBevelButton(BuildGroupBox, QStringLiteral("MinimumTOTHBtn"),
                                       QRect(600, 462, 54, 20), QStringLiteral("TOTH"), kLeftOnly);
  InterruptNoneBtn =
      ui::makeBevelButton(BuildGroupBox, QStringLiteral("InterruptNoneBtn"),
                          QRect(366, 462, 54, 20), QStringLiteral("None"), kLeftOnly);
  InterruptField = makeTimeField(BuildGroupBox, QStringLiteral("InterruptField"),
                                 QRect(309, 462, 50, 20), kLeftOnly);
  InterruptStatic =
      ui::makeLabel(BuildGroupBox, QStringLiteral("InterruptStatic"), QRect(232, 462, 71, 20),
                    QStringLiteral("Interrupt:"), Qt::AlignRight | Qt::AlignVCenter, kLeftOnly);

  Label1 = ui::makeLabel(BuildGroupBox, QStringLiteral("Label1"), QRect(264, 486, 276, 17),
                         QStringLiteral("Times are measured from the program start time"),
                         Qt::AlignRight | Qt::AlignTop);
  Label1->setFont(ui::systemFont(11, true));
  // The warning colour, dimmed while the editor is disabled.
  QPalette colours = Label1->palette();
  // A colour built from a plain RGB number is opaque, so the 24-bit value needs no alpha part.
  const QColor warning(0xFB3400);
  // Qt keeps separate colours for active and inactive windows. Setting both keeps the warning from
  // changing when the window loses focus.
  colours.setColor(QPalette::Active, QPalette::WindowText, warning);
  colours.setColor(QPalette::Inactive, QPalette::WindowText, warning);
  QColor dimmed = warning;
  // Half opacity lets the background through, so the disabled text fades on a light or a dark
  // window alike. Qt picks this group by itself once BuildGroupBox is disabled.
  dimmed.setAlphaF(0.5);
  colours.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
  Label1->setPalette(colours);
}

// Creates the captions first and then the three choices, in rows 29 points apart: the playlist at
// 522, its fallback at 551 and the fallback steps at 580. The two playlist boxes are left empty
// here.
void ScriptTab::createPlaylistRows() {
  PlaylistStatic = ui::makeLabel(BuildGroupBox, QStringLiteral("PlaylistStatic"),
                                 QRect(208, 523, 96, 20), LocalizedStrings::dkiTunesPlaylist(),
                                 Qt::AlignRight | Qt::AlignVCenter, kLeftOnly);
  StaticText14 = ui::makeLabel(BuildGroupBox, QStringLiteral("StaticText14"),
                               QRect(217, 552, 87, 20), QStringLiteral("Fallback Playlist:"),
                               Qt::AlignRight | Qt::AlignVCenter, kLeftOnly);
  StaticText17 = ui::makeLabel(BuildGroupBox, QStringLiteral("StaticText17"),
                               QRect(217, 581, 87, 20), QStringLiteral("Fallback Steps:"),
                               Qt::AlignRight | Qt::AlignVCenter, kLeftOnly);

  FallbackStepsMenu =
      ui::place(new ui::PopupMenu(BuildGroupBox), QStringLiteral("FallbackStepsMenu"),
                QRect(310, 580, 230, 20), kLeftOnly);
  FallbackStepsMenu->addRows({"None", "a off", "a then h off", "a, h, then u off"});
  // No row is selected at -1, which differs from row 0, the explicit choice "None".
  FallbackStepsMenu->setListIndex(-1);

  FallbackplaylistMenu =
      ui::place(new ui::ComboBox(BuildGroupBox), QStringLiteral("FallbackplaylistMenu"),
                QRect(310, 551, 230, 20), ui::kLeftTop);
  PlaylistMenu = ui::place(new ui::ComboBox(BuildGroupBox), QStringLiteral("PlaylistMenu"),
                           QRect(310, 522, 230, 20), ui::kLeftTop);
}

// Creates the eight attribute boxes from a table. The letter that opens each caption is the key
// PressAttributeKey accepts for that box, so the two tables must be kept in step.
void ScriptTab::createAttributes() {
  AttributesGroupBox =
      ui::makeGroupBox(BuildGroupBox, QStringLiteral("AttributesGroupBox"),
                       QRect(551, 495, 280, 126), QStringLiteral("Attributes"), kLeftOnly);
  // Holds the address of the class member, so the loop can store the new box in it. A row with the
  // wrong address would overwrite another box's pointer.
  struct Box {
    QCheckBox** member;
    const char* name;
    QRect rect;
    const char* caption;
    const char* tip;
  };
  const Box boxes[] = {
      {&HourAvoidanceCheckbox,
       "HourAvoidanceCheckbox",
       {561, 588, 136, 20},
       "h=Hour avoidance",
       "Avoid scheduling tracks if they played the same hour of any day in the last week"},
      {&ArtistCheckbox,
       "ArtistCheckbox",
       {561, 565, 157, 20},
       "a=All separations",
       "Applies artist/composer, album, and title separation. Amounts determined on the "
       "Program Properties & Times pane."},
      {&UniqueCheckbox,
       "UniqueCheckbox",
       {561, 542, 120, 20},
       "u=Unique tracks",
       "Avoid programming same track twice in this segment or in queue"},
      {&RandomCheckbox,
       "RandomCheckbox",
       {561, 519, 100, 20},
       "r=Random",
       "Shuffle. Mutually exclusive of n=No loop"},
      {&FailoverCheckbox,
       "FailoverCheckbox",
       {718, 519, 100, 20},
       "f=Failover",
       "Only execute this script line if the previous script line failed. Mutually exclusive "
       "of d=Dependent"},
      {&DependentCheckbox,
       "DependentCheckbox",
       {718, 542, 100, 20},
       "d=Dependent",
       "Only execute this script line if the previous script line succeeded. Mutually "
       "exclusive of f=Failover"},
      {&ContingentCheckbox,
       "ContingentCheckbox",
       {718, 565, 100, 20},
       "c=Contingent",
       "Only include this script line if the next script line succeeds."},
      {&noLoopCheckbox,
       "noLoopCheckbox",
       {718, 588, 100, 20},
       "n=No loop",
       "Prevents command from looping back to the first track in the playlist. Mutually "
       "exclusive of r=Random"},
  };
  for (const Box& b : boxes) {
    *b.member = ui::makeCheckBox(AttributesGroupBox, QString::fromUtf8(b.name), b.rect,
                                 QString::fromUtf8(b.caption));
    ui::setPlainToolTip(*b.member, QString::fromUtf8(b.tip));
  }
}

// Creates the station ID box, the AppleScript and stream popups, the line-in buttons and the
// studio timer. The group is a child of BuildGroupBox, so it follows the editor's enabled state.
void ScriptTab::createActions() {
  // Its box reaches a few pixels past the line editor's; it lies in the editor all the same.
  ActionsGroupBox = ui::makeGroupBox(BuildGroupBox, QStringLiteral("ActionsGroupBox"),
                                     QRect(851, 412, 183, 209), QString(), kRightBottom);
  QWidget* box = ActionsGroupBox;
  IDCheckbox = ui::makeCheckBox(box, QStringLiteral("IDCheckbox"), QRect(860, 424, 100, 20),
                                QStringLiteral("i=Station ID"));
  ui::setPlainToolTip(IDCheckbox,
                      QStringLiteral("Press the Station ID reminder button when this track plays"));
  AppleScriptMenu = ui::place(new ui::PopupMenu(box), QStringLiteral("AppleScriptMenu"),
                              QRect(861, 465, 158, 20), kLeftOnly);
  // The popup begins with one blank row and nothing selected: -1 means no row at all, while 0
  // would be the blank one. The stream popup below starts the same way.
  AppleScriptMenu->addRow(QString());
  AppleScriptMenu->setListIndex(-1);
  StaticText18 =
      ui::makeLabel(box, QStringLiteral("StaticText18"), QRect(862, 445, 87, 20),
                    QStringLiteral("s=AppleScript:"), Qt::AlignLeft | Qt::AlignVCenter, kLeftOnly);
  LineInLabel =
      ui::makeLabel(box, QStringLiteral("LineInLabel"), QRect(861, 539, 56, 20),
                    QStringLiteral("\u21E1=Line In:"), Qt::AlignLeft | Qt::AlignVCenter, kLeftOnly);
  LineInOffButton =
      ui::makeBevelButton(box, QStringLiteral("LineInOffButton"), QRect(920, 538, 50, 20),
                          QStringLiteral("Off"), kLeftOnly, ui::BevelButton::Toggle);
  LineInOnButton =
      ui::makeBevelButton(box, QStringLiteral("LineInOnButton"), QRect(969, 538, 50, 20),
                          QStringLiteral("On"), kLeftOnly, ui::BevelButton::Toggle);
  StudioTimerLabel = ui::makeLabel(box, QStringLiteral("StudioTimerLabel"), QRect(862, 566, 90, 16),
                                   QStringLiteral("t=Studio Timer:"), Qt::AlignLeft | Qt::AlignTop);
  StudioTimerMenu = ui::place(new ui::PopupMenu(box), QStringLiteral("StudioTimerMenu"),
                              QRect(861, 586, 97, 19), ui::kLeftTop);
  StudioTimerMenu->addRows({"Off", "Time", "Length"});
  // Starts at "Off", unlike the popups with a blank row, so the timer has a definite value from
  // the beginning.
  StudioTimerMenu->setListIndex(0);
  StudioTimerField =
      makeTimeField(box, QStringLiteral("StudioTimerField"), QRect(970, 585, 50, 20), kLeftOnly);
  StreamMenu = ui::place(new ui::PopupMenu(box), QStringLiteral("StreamMenu"),
                         QRect(861, 509, 158, 20), kLeftOnly);
  StreamMenu->addRow(QString());
  StreamMenu->setListIndex(-1);
  Label8 = ui::makeLabel(box, QStringLiteral("Label8"), QRect(862, 489, 87, 20),
                         QStringLiteral("m=Stream:"), Qt::AlignLeft | Qt::AlignVCenter, kLeftOnly);
}

// Needs every control in place, so it must remain the constructor's last step.
void ScriptTab::connectHandlers() {
  connectListHandlers();
  connectEditorHandlers();
}

// Lets the user select and add lines. The remove button stays as it was, and the headings need
// their own call to EnableHeadings.
void ScriptTab::EnableScriptList() {
  ScriptListBox->setEnabled(true);
  AddScriptLineButton->setEnabled(true);
}

void ScriptTab::EnableHeadings() {
  for (QLabel* heading : ProgramScriptLabel) heading->setEnabled(true);
}

// Undoes both enabling methods and also switches off the remove button, which neither of them
// turns on. The line editor is not touched.
void ScriptTab::DisableScriptList() {
  ScriptListBox->setEnabled(false);
  AddScriptLineButton->setEnabled(false);
  for (QLabel* heading : ProgramScriptLabel) heading->setEnabled(false);
  RemoveScriptLineButton->setEnabled(false);
}

void ScriptTab::ScrollScriptListToTop() { ScriptListBox->scrollToTop(); }

void ScriptTab::FocusScriptList() { ScriptListBox->setFocus(Qt::OtherFocusReason); }

// Line j of the audit belongs to row j of the list, so the result must come from the rows in their
// present order. Each mark is kept in three places, the script's rows, the shown rows and the
// cell's tag, and they have to agree.
void ScriptTab::ShowPlaylistOrphans(const std::vector<store::PlaylistAuditLine>& lines) {
  const QString orphan = QStringLiteral("orphan");
  // A tag set only when it changes, so an unchanged row is not repainted.
  const auto mark = [this](int row, int column, const QString& tag) {
    // The row is tested against each store separately, as their lengths may differ. Both flags are
    // written before the early return below, so they are brought up to date even when the tag
    // already matches.
    if (row < int(list_.rows.size())) {
      ScriptRow& kept = list_.rows[std::size_t(row)];
      (column == 5 ? kept.orphanPlaylist : kept.orphanFallback) = !tag.isEmpty();
    }
    if (row < int(shownRows_.size())) {
      ScriptRow& shown = shownRows_[std::size_t(row)];
      (column == 5 ? shown.orphanPlaylist : shown.orphanFallback) = !tag.isEmpty();
    }
    if (ScriptListBox->cellTag(row, column).toString() == tag) return;
    // An empty tag is stored as an invalid QVariant, which clears the cell's tag; it reads back as
    // an empty string, so the comparison above still works.
    ScriptListBox->setCellTag(row, column, tag.isEmpty() ? QVariant() : QVariant(tag));
  };
  // The shorter length wins: with 5 rows and 3 audit lines, rows 3 and 4 keep their marks.
  const int rows = qMin(ScriptListBox->listCount(), static_cast<int>(lines.size()));
  for (int j = 0; j < rows; ++j) {
    const store::PlaylistAuditLine& line = lines[static_cast<size_t>(j)];
    // A line that was not audited says nothing about its playlists, so its earlier marks stay. An
    // audited line without orphans does clear them.
    if (!line.audited) continue;
    // Columns 5 and 6 are the playlist and the fallback playlist; mark treats any column other
    // than 5 as the fallback.
    mark(j, 5, line.playlistOrphan ? orphan : QString());
    mark(j, 6, line.fallbackOrphan ? orphan : QString());
  }
}

// Swaps the heading strip's colour only when it is the standard one of the other appearance. Any
// other fill is kept, and a repeated call with the same value changes nothing.
void ScriptTab::FollowDarkAppearance(bool dark) {
  constexpr QRgb kLightStrip = 0xF6F6F6;
  constexpr QRgb kDarkStrip = 0x222222;
  // rgb() includes the alpha byte, so the light strip reads as 0xFFF6F6F6; the mask cuts it to
  // 0xF6F6F6, the form of the constants.
  const QRgb fill = ProgScriptRectangle->fillColor().rgb() & 0xFFFFFF;
  if (dark && fill == kLightStrip)
    ProgScriptRectangle->setFillColor(QColor(kDarkStrip));
  else if (!dark && fill == kDarkStrip)
    ProgScriptRectangle->setFillColor(QColor(kLightStrip));
}

// Both groups are tested although the attributes lie inside the editor, because the inner group
// can also be disabled on its own.
bool ScriptTab::TakesAttributeKeys() const {
  return BuildGroupBox->isEnabled() && AttributesGroupBox->isEnabled();
}

// Does for a typed letter what a click on its box would do. Letters are compared exactly, so a
// capital D matches nothing, and an unknown letter has no effect. The caller is expected to ask
// TakesAttributeKeys first, since this method does not call it.
void ScriptTab::PressAttributeKey(QChar letter) {
  // Eight letters belong to the attributes group; "i" is the station ID box in the actions group,
  // so its parent test below looks at that other group.
  const std::pair<QChar, QCheckBox*> boxes[] = {
      {u'd', DependentCheckbox}, {u'c', ContingentCheckbox},    {u'f', FailoverCheckbox},
      {u'r', RandomCheckbox},    {u'n', noLoopCheckbox},        {u'u', UniqueCheckbox},
      {u'a', ArtistCheckbox},    {u'h', HourAvoidanceCheckbox}, {u'i', IDCheckbox},
  };
  for (const auto& [key, box] : boxes) {
    if (letter != key) continue;
    if (box->isEnabled()) {
      // A click toggles the box and emits clicked, so the same handler runs as for the mouse. It
      // does nothing on a disabled button, hence the separate branch below.
      box->click();
    } else if (box->parentWidget() && box->parentWidget()->isEnabled()) {
      // A box disabled on its own still takes its letter: set to the opposite of its
      // value, then its click handler runs as for a click.
      box->setChecked(!box->isChecked());
      // setChecked emits toggled but not clicked, so the signal is sent by hand, after the change,
      // with the new value. If the parent group is disabled too, neither branch runs and the
      // letter is dropped.
      emit box->clicked(box->isChecked());
    }
  }
}

// The line editor: the selected row shown in its controls, their handlers, the layout.
// Each handler reads the controls into the editor's state, runs the script action and
// shows the state again with the controls' signals held.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

#include "library/MenuLists.h"
#include "library/PopulateMenus.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ScopedFlag.h"
#include "store/ScriptEdit.h"
#include "ui/controls/Controls.h"
#include "ui/controls/MenuFill.h"
#include "ui/resources/Pictures.h"
#include "ui/script/ScriptTab.h"
#include "ui/script/ScriptTabHost.h"

namespace {

// How long typing in a parameter box rests before the playlist audit runs.
constexpr int kTypingPauseMs = 300;

// A command whose parameter rows are of each kind: the first in the menu; "pick" for none.
QString commandOfKind(MenuKind kind) {
  for (const CommandLayout::CommandEntry& entry : CommandLayout::entries())
    if (entry.menu == kind) return QString::fromLatin1(entry.name);
  return QStringLiteral("pick");
}

// The key as the time fields' filter reads it: one character, the editing keys by their
// codes; a null character for a key it does not know (a function key, a modifier alone).
QChar keyCharacter(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Backspace: return QChar(TimeField::kBackspace);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QChar(TimeField::kTab);
    case Qt::Key_Escape: return QChar(TimeField::kEscape);
    case Qt::Key_Delete: return QChar(TimeField::kForwardDelete);
    case Qt::Key_Left: return QChar(TimeField::kLeftArrow);
    case Qt::Key_Right: return QChar(TimeField::kRightArrow);
    case Qt::Key_Up: return QChar(TimeField::kUpArrow);
    case Qt::Key_Down: return QChar(TimeField::kDownArrow);
    case Qt::Key_Return: return QChar(13);
    case Qt::Key_Enter: return QChar(3);
    default: break;
  }
  const QString text = key.text();
  return text.size() == 1 ? text.front() : QChar();
}

bool isPopup(const QEvent& event) {
  return static_cast<const QFocusEvent&>(event).reason() == Qt::PopupFocusReason;
}

bool isReturn(const QKeyEvent& key) {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// Every row of the box, a marked extra row included, with its value.
std::vector<MenuRow> rowsShown(const QComboBox& box) {
  std::vector<MenuRow> rows;
  rows.reserve(std::size_t(box.count()));
  for (int i = 0; i < box.count(); ++i)
    rows.push_back({box.itemText(i), ui::menuRowValue(&box, i)});
  return rows;
}

// The menu's rows put into the box, each shown as it is, its value beside it, a kept stored
// name as the marked extra row.
void fillMenu(QComboBox& box, const MenuState& menu) {
  box.clear();
  const int offered = menu.offeredCount();
  for (int i = 0; i < offered; ++i) {
    const MenuRow& row = menu.rows[std::size_t(i)];
    box.addItem(row.text);
    box.setItemData(i, row.value, ui::kMenuValueRole);
  }
  if (menu.extraLast) ui::chooseExtraRow(&box, menu.rows.back().value);
}

// The box's chosen row and text into the menu's state. A combo box whose text is not its
// chosen row's was typed into: no row is chosen.
void readMenu(const QComboBox& box, MenuState& menu) {
  menu.extraLast = ui::isExtraRow(&box, box.count() - 1);
  menu.chosen = box.currentIndex();
  if (box.isEditable()) {
    menu.text = box.currentText();
    if (menu.chosen >= 0 && box.itemText(menu.chosen) != menu.text) menu.chosen = -1;
  } else {
    menu.text = menu.chosen >= 0 ? box.itemText(menu.chosen) : QString();
  }
}

void setText(QLineEdit* field, const QString& text) {
  if (field->text() != text) field->setText(text);
}

// The field's text as `clean` makes it, the cursor after the same characters as before.
void cleanEdited(QLineEdit* field, QString (*clean)(const QString&)) {
  const QString text = field->text();
  const QString cleaned = clean(text);
  if (cleaned == text) return;
  const int at = int(clean(text.left(field->cursorPosition())).size());
  const QSignalBlocker blocker(field);
  field->setText(cleaned);
  field->setCursorPosition(at);
}

}  // namespace

// The time fields' keys, focus and leaving.
class TimeFieldEvents : public QObject {
 public:
  TimeFieldEvents(ScriptTab* tab, ui::TextField* field, TimeField::Kind kind)
      : QObject(field), tab_(tab), field_(field), kind_(kind) {
    field->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: return key(*static_cast<QKeyEvent*>(event));
      case QEvent::FocusIn:
        // A field holding text offers it whole, so typing replaces it.
        if (!field_->text().isEmpty())
          QTimer::singleShot(0, field_, [field = field_] { field->selectAll(); });
        return false;
      case QEvent::FocusOut:
        // A popup (the field's context menu) leaves the field where it was.
        if (!isPopup(*event)) tab_->TimeField_LostFocus(field_, kind_);
        return false;
      default: return false;
    }
  }

 private:
  bool key(const QKeyEvent& event) {
    // A key with Ctrl held is a menu's shortcut (Edit > Paste reaches the field so).
    if (event.modifiers() & Qt::ControlModifier) return false;
    const QChar key = keyCharacter(event);
    if (key.isNull()) return false;
    TimeField::Edit edit;
    edit.text = field_->text();
    const bool selection = field_->hasSelectedText();
    edit.selectionStart = selection ? field_->selectionStart() : field_->cursorPosition();
    edit.selectionLength = selection ? int(field_->selectedText().size()) : 0;
    const TimeField::KeyOutcome outcome = TimeField::filterKey(edit, key, tab_->programLengthRow());
    if (!outcome.consumed) return false;
    if (outcome.replaced) tab_->TimeField_Replaced(field_, *outcome.replaced);
    return true;
  }

  ScriptTab* tab_;
  ui::TextField* field_;
  TimeField::Kind kind_;
};

// A parameter box's Return, Enter, focus loss and mouse press.
class ComboBoxEvents : public QObject {
 public:
  ComboBoxEvents(ScriptTab* tab, ui::ComboBox* box) : QObject(box), tab_(tab), box_(box) {
    box->installEventFilter(this);
    if (box->lineEdit()) box->lineEdit()->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (!isReturn(*static_cast<QKeyEvent*>(event))) return false;
        tab_->ComboBox_CheckText(box_, true);
        return true;
      case QEvent::FocusOut:
        // The focus moving between the box and its own text part, or into its list, is no
        // leaving.
        if (isPopup(*event) || box_->hasFocus() ||
            (box_->lineEdit() && box_->lineEdit()->hasFocus()))
          return false;
        tab_->ComboBox_CheckText(box_, false);
        return false;
      case QEvent::MouseButtonPress: box_->setFocus(Qt::MouseFocusReason); return false;
      default: return false;
    }
  }

 private:
  ScriptTab* tab_;
  ui::ComboBox* box_;
};

void ScriptTab::connectEditorHandlers() {
  auditAfterTyping_ = new QTimer(this);
  auditAfterTyping_->setSingleShot(true);
  auditAfterTyping_->setInterval(kTypingPauseMs);
  connect(auditAfterTyping_, &QTimer::timeout, this, [this] {
    if (host_) host_->AuditPlaylists();
  });
  for (QComboBox* box : menus()) {
    // A refill from elsewhere is read back at the next action.
    QAbstractItemModel* model = box->model();
    const auto changed = [this, box] {
      if (!writingControls_) rowsChanged_.insert(box);
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    rowsChanged_.insert(box);
  }

  const std::pair<ui::TextField*, TimeField::Kind> timeFields[] = {
      {InterruptField, TimeField::Kind::Interrupt},
      {MinimumField, TimeField::Kind::Minimum},
      {MaximumField, TimeField::Kind::Maximum},
      {StudioTimerField, TimeField::Kind::StudioTimer},
  };
  for (const auto& [field, kind] : timeFields) {
    new TimeFieldEvents(this, field, kind);
    connect(field, &QLineEdit::textEdited, this, [this, field = field] {
      // Pasted or dropped: control characters go before the line is written.
      cleanEdited(field, &LineEditor::timeFieldText);
      ScriptListInterfaceChange();
    });
  }
  const std::pair<ui::BevelButton*, ui::TextField*> noneButtons[] = {
      {InterruptNoneBtn, InterruptField},
      {MinimumNoneBtn, MinimumField},
      {MaximumNoneBtn, MaximumField},
  };
  for (const auto& [button, field] : noneButtons) {
    connect(button, &QAbstractButton::clicked, this, [this, field = field] {
      field->clear();
      field->selectAll();
      ScriptListInterfaceChange();
    });
  }
  connect(MinimumTOTHBtn, &QAbstractButton::clicked, this, [this] {
    MinimumField->setText(QStringLiteral("TOTH"));
    ScriptListInterfaceChange();
  });

  connect(CommandMenu, &QComboBox::activated, this, [this] { CommandMenu_Change(); });
  for (ui::PopupMenu* menu :
       {SpotSetMenu, FallbackStepsMenu, AppleScriptMenu, StreamMenu, StudioTimerMenu})
    connect(menu, &QComboBox::activated, this, [this] { ScriptListInterfaceChange(); });
  for (ui::ComboBox* box : {PlaylistMenu, FallbackplaylistMenu}) {
    new ComboBoxEvents(this, box);
    connect(box, &QComboBox::activated, this, [this] { ComboBox_Change(); });
    if (QLineEdit* text = box->lineEdit())
      connect(text, &QLineEdit::textEdited, this, [this, text] {
        // Typed or pasted: TAB, CR and LF become blanks.
        cleanEdited(text, &LineEditor::comboText);
        ComboBox_Typed();
      });
  }

  const std::pair<QCheckBox*, std::optional<LineEditor::Toggle>> boxes[] = {
      {RandomCheckbox, LineEditor::Toggle::Random},
      {noLoopCheckbox, LineEditor::Toggle::NoLoop},
      {FailoverCheckbox, LineEditor::Toggle::Failover},
      {DependentCheckbox, LineEditor::Toggle::Dependent},
      {UniqueCheckbox, std::nullopt},
      {ArtistCheckbox, std::nullopt},
      {HourAvoidanceCheckbox, std::nullopt},
      {ContingentCheckbox, std::nullopt},
      {IDCheckbox, std::nullopt},
  };
  for (const auto& [box, toggle] : boxes)
    connect(box, &QAbstractButton::clicked, this,
            [this, toggle = toggle] { ScriptListInterfaceChange(toggle); });
  connect(LineInOffButton, &QAbstractButton::clicked, this,
          [this] { ScriptListInterfaceChange(LineEditor::Toggle::LineInOff); });
  connect(LineInOnButton, &QAbstractButton::clicked, this,
          [this] { ScriptListInterfaceChange(LineEditor::Toggle::LineInOn); });
}

std::vector<QComboBox*> ScriptTab::menus() const {
  return {CommandMenu, PlaylistMenu,    FallbackplaylistMenu, FallbackStepsMenu,
          SpotSetMenu, AppleScriptMenu, StudioTimerMenu,      StreamMenu};
}

MenuState& ScriptTab::menuState(QComboBox* box) {
  if (box == CommandMenu) return state_.command;
  if (box == PlaylistMenu) return state_.playlist;
  if (box == FallbackplaylistMenu) return state_.fallbackPlaylist;
  if (box == FallbackStepsMenu) return state_.fallbackSteps;
  if (box == SpotSetMenu) return state_.spotCount;
  if (box == AppleScriptMenu) return state_.appleScript;
  if (box == StudioTimerMenu) return state_.studioTimer;
  return state_.stream;
}

int ScriptTab::programLengthRow() const { return host_ ? host_->programLengthRow() : -1; }

ScriptEditTarget ScriptTab::editTarget() {
  FormatSegment* program = host_ ? host_->scriptProgram() : nullptr;
  return {list_, scriptUndo, program ? &program->Script : nullptr};
}

ParameterRowsFor ScriptTab::parameterRows() const {
  return [](MenuKind kind) { return ScriptTab::ParameterRows(kind); };
}

ParameterMenus ScriptTab::ParameterRows(MenuKind kind) {
  // The rows the menu refill gives the parameter menus for that kind, from the lists as
  // they are now.
  Module1::MenuSources sources;
  sources.command = commandOfKind(kind);
  sources.selectedPrograms = 1;
  if (const Module1::MenusView* view = Module1::CurrentMenusView())
    sources.voiceMenuRows = view->VoiceMenuRows();
  sources.playlists = Module1::ITPlaylists;
  sources.playlistNames = Module1::ExistingPlaylists;
  sources.programs = Module1::ITPrograms;
  sources.programTimes = Module1::ITProgramTimes;
  sources.spotCategories = Module1::SpotCategories;
  const Module1::MenuRefill refill =
      Module1::MenuRefillRows(sources, -1, MenuKind::None, std::nullopt);
  ParameterMenus menus;
  if (refill.playlist)
    menus.playlist.assign(refill.playlist->rows.begin(), refill.playlist->rows.end());
  if (refill.fallback)
    menus.fallback.assign(refill.fallback->rows.begin(), refill.fallback->rows.end());
  return menus;
}

void ScriptTab::readControls() {
  for (QComboBox* box : menus()) {
    MenuState& menu = menuState(box);
    if (rowsChanged_.contains(box)) {
      menu.rows = rowsShown(*box);
      shownMenuRows_[box] = menu.rows;
      rowsChanged_.remove(box);
    }
    readMenu(*box, menu);
  }
  state_.interrupt = InterruptField->text();
  state_.minimum = MinimumField->text();
  state_.maximum = MaximumField->text();
  state_.studioTimerTime = StudioTimerField->text();
  state_.failover = FailoverCheckbox->isChecked();
  state_.dependent = DependentCheckbox->isChecked();
  state_.contingent = ContingentCheckbox->isChecked();
  state_.random = RandomCheckbox->isChecked();
  state_.unique = UniqueCheckbox->isChecked();
  state_.artist = ArtistCheckbox->isChecked();
  state_.hourAvoidance = HourAvoidanceCheckbox->isChecked();
  state_.stationId = IDCheckbox->isChecked();
  state_.noLoop = noLoopCheckbox->isChecked();
  state_.lineInOff = LineInOffButton->value();
  state_.lineInOn = LineInOnButton->value();
}

void ScriptTab::showControls(const CommandLayout::Layout& layout) {
  ScopedFlag changing(ScriptListBoxItemChanging);
  writingControls_ = true;
  for (QComboBox* box : menus()) {
    const QSignalBlocker blocker(box);
    const MenuState& menu = menuState(box);
    const auto shown = shownMenuRows_.constFind(box);
    const bool current = !rowsChanged_.contains(box) && shown != shownMenuRows_.constEnd();
    if (!current || *shown != menu.rows ||
        ui::isExtraRow(box, box->count() - 1) != menu.extraLast) {
      fillMenu(*box, menu);
      shownMenuRows_[box] = menu.rows;
      rowsChanged_.remove(box);
    }
    if (box->currentIndex() != menu.chosen) box->setCurrentIndex(menu.chosen);
    if (box->isEditable() && box->currentText() != menu.text) box->setEditText(menu.text);
  }
  writingControls_ = false;
  const std::pair<ui::TextField*, const QString*> fields[] = {
      {InterruptField, &state_.interrupt},
      {MinimumField, &state_.minimum},
      {MaximumField, &state_.maximum},
      {StudioTimerField, &state_.studioTimerTime},
  };
  for (const auto& [field, text] : fields) {
    const QSignalBlocker blocker(field);
    setText(field, *text);
  }
  const std::pair<QAbstractButton*, bool> ticks[] = {
      {FailoverCheckbox, state_.failover},
      {DependentCheckbox, state_.dependent},
      {ContingentCheckbox, state_.contingent},
      {RandomCheckbox, state_.random},
      {UniqueCheckbox, state_.unique},
      {ArtistCheckbox, state_.artist},
      {HourAvoidanceCheckbox, state_.hourAvoidance},
      {IDCheckbox, state_.stationId},
      {noLoopCheckbox, state_.noLoop},
      {LineInOffButton, state_.lineInOff},
      {LineInOnButton, state_.lineInOn},
  };
  for (const auto& [button, on] : ticks) {
    const QSignalBlocker blocker(button);
    button->setChecked(on);
  }

  AttributesGroupBox->setEnabled(layout.attributesEnabled);
  ActionsGroupBox->setEnabled(layout.actionsEnabled);
  IDCheckbox->setEnabled(layout.stationIdEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{LineInLabel, LineInOffButton, LineInOnButton})
    w->setEnabled(layout.lineInEnabled);
  for (QWidget* w :
       std::initializer_list<QWidget*>{StudioTimerLabel, StudioTimerMenu, StudioTimerField})
    w->setEnabled(layout.studioTimerEnabled);
  StreamMenu->setEnabled(layout.streamEnabled);
  InterruptField->setEnabled(layout.interruptEnabled);
  InterruptNoneBtn->setEnabled(layout.interruptEnabled);
  for (QWidget* w :
       std::initializer_list<QWidget*>{MinimumStatic, MinimumField, MinimumNoneBtn, MinimumTOTHBtn,
                                       MaximumField, MaximumStatic, MaximumNoneBtn})
    w->setEnabled(layout.lengthLimitsEnabled);
  PlaylistMenu->setEnabled(layout.playlistEnabled);
  FallbackplaylistMenu->setEnabled(layout.fallbackPlaylistEnabled);
  FallbackStepsMenu->setEnabled(layout.fallbackStepsEnabled);
  SpotSetMenu->setVisible(layout.spotCountShown);
  spotSetStaticText->setVisible(layout.spotCountShown);
  PlaylistStatic->setText(layout.parameterCaption);
  // The help's two lines are joined by CR; the label breaks the line there.
  showHelp(QString(layout.help).replace(u'\r', u'\n'));
}

void ScriptTab::showHelp(const QString& text) {
  // A long folder name wraps the help past the label's height: a smaller size keeps every
  // line in sight.
  constexpr int kLargest = 10, kSmallest = 7;
  const QRect room(0, 0, CommandTip->contentsRect().width(), 1 << 20);
  int pixels = kLargest;
  for (; pixels > kSmallest; --pixels) {
    const QFontMetrics metrics(ui::systemFont(pixels));
    const int height = metrics.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, text).height();
    if (height <= CommandTip->contentsRect().height()) break;
  }
  CommandTip->setFont(ui::systemFont(pixels));
  CommandTip->setText(text);
}

void ScriptTab::afterRowChange(const CommandLayout::Layout& layout) {
  showRows();
  BuildGroupBox->setEnabled(list_.selected.size() == 1);
  RemoveScriptLineButton->setEnabled(!list_.selected.empty());
  showControls(layout);
  // The menus refilled for the command shown, as after every layout; the parameter menus
  // hold that command's kind of rows from then on.
  Module1::PopulateMenus();
  if (rowsChanged_.contains(PlaylistMenu))
    state_.playlistKind = CommandLayout::menuKind(CommandMenu->currentText());
  readControls();
}

void ScriptTab::ScriptListInterfaceChange(std::optional<LineEditor::Toggle> toggle) {
  if (ScriptListBoxItemChanging) return;
  takeSelection();
  readControls();
  if (toggle) LineEditor::applyExclusion(state_, *toggle);
  afterRowChange(ScriptEdit::lineEdited(state_, editTarget()));
}

void ScriptTab::CommandMenu_Change() {
  if (ScriptListBoxItemChanging) return;
  takeSelection();
  readControls();
  afterRowChange(ScriptEdit::commandChosen(state_, editTarget()));
}

void ScriptTab::ComboBox_Change() {
  if (ScriptListBoxItemChanging) return;
  ScriptListInterfaceChange();
  auditAfterTyping_->stop();
  if (host_) host_->AuditPlaylists();
}

void ScriptTab::ComboBox_Typed() {
  if (ScriptListBoxItemChanging) return;
  ScriptListInterfaceChange();
  auditAfterTyping_->start();
}

void ScriptTab::ComboBox_CheckText(ui::ComboBox* box, bool returnKey) {
  if (ScriptListBoxItemChanging) return;
  readControls();
  const MenuState& menu = menuState(box);
  QLineEdit* text = box->lineEdit();
  if (LineEditor::textMatchesARow(menu)) {
    acceptCompletion(box);
    if (text) text->end(false);
    if (returnKey) box->clearFocus();
    return;
  }
  {
    const QSignalBlocker blocker(box);
    box->setEditText(QString());
  }
  ScriptListInterfaceChange();
  if (text) text->end(false);
}

void ScriptTab::checkTypedName() {
  for (ui::ComboBox* box : {PlaylistMenu, FallbackplaylistMenu})
    if (box->hasFocus() || (box->lineEdit() && box->lineEdit()->hasFocus()))
      ComboBox_CheckText(box, false);
}

void ScriptTab::acceptCompletion(ui::ComboBox* box) {
  // The row the text completed to is the one the line names, whatever the typing stored.
  const int row = box->findText(box->currentText(), Qt::MatchFixedString);
  if (row < 0 || (row == box->currentIndex() && box->itemText(row) == box->currentText())) return;
  {
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(row);
  }
  ComboBox_Change();
}

void ScriptTab::TimeField_Replaced(ui::TextField* field, const TimeField::Edit& edit) {
  {
    const QSignalBlocker blocker(field);
    field->setText(edit.text);
    field->setCursorPosition(edit.selectionStart);
  }
  ScriptListInterfaceChange();
}

void ScriptTab::TimeField_LostFocus(ui::TextField* field, TimeField::Kind kind) {
  const QString normal = TimeField::normalise(kind, field->text());
  if (normal == field->text()) return;
  {
    const QSignalBlocker blocker(field);
    field->setText(normal);
  }
  ScriptListInterfaceChange();
}

void ScriptTab::ScriptListBox_Change() {
  if (removingScriptLines) return;
  takeSelection();
  readControls();
  afterRowChange(ScriptEdit::selectionChanged(state_, list_, parameterRows()));
}

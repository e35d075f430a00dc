// The flight editor: the account, category, notes, dates with their half hours and the audio
// of the selected flight, and the "Run overbookings" setting beside them.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QToolTip>
#include <initializer_list>

#include "platform/Calendar.h"
#include "settings/PreferenceValues.h"
#include "settings/Preferences.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/ScopedFlag.h"
#include "store/SystemServices.h"
#include "store/Utilities.h"
#include "traffic/CategoryLabels.h"
#include "traffic/FlightColumns.h"
#include "traffic/TrafficFlight.h"
#include "traffic/TrafficModule.h"
#include "traffic/TrafficText.h"
#include "traffic/ui/TrafficEditorPage.h"
#include "ui/controls/NotesText.h"
#include "ui/controls/VeriDevovFIDialog.h"
#include "ui/dialogs/DateTimeWindow.h"

namespace FlightColumn = TrafficModule::FlightColumn;

using platform::LocalSeconds;

namespace {

// The flight-times grid: its tick column and the hidden slot key.
constexpr int kTickColumn = 0;
constexpr int kSlotKeyColumn = 7;
// The date chooser's value for a traffic flight.
constexpr int kFlightDates = 1;

// The flight editor as the date chooser's target 1: a picked day or "None" reaches the
// page. A child of the page, it leaves the chooser's table when the page goes.
class FlightDatesTarget : public QObject, public DateChooserTarget {
 public:
  explicit FlightDatesTarget(TrafficEditorPage* page) : QObject(page), page_(page) {
    Date_Time_Container::registerTarget(kFlightDates, this);
  }
  ~FlightDatesTarget() override {
    if (Date_Time_Container::target(kFlightDates) == this)
      Date_Time_Container::registerTarget(kFlightDates, nullptr);
  }
  void DateChosen(bool isStart, const QDate& day) override {
    page_->FlightDateChosen(isStart, day);
  }
  void DateRemoved(bool isStart) override { page_->FlightDateRemoved(isStart); }

 private:
  TrafficEditorPage* page_;
};

}  // namespace

void TrafficEditorPage::connectEditorHandlers() {
  // The half-hour menus get their 48 rows once; the first row is chosen under the guard, so
  // no flight takes it.
  for (ui::PopupMenu* menu : {TrafficStartMenu, TrafficStopMenu}) {
    menu->addItems(Module1::HourArray);
    const ScopedFlag guard(host().trafficInterfaceIsChanging());
    menu->setListIndex(0);
  }
  new FlightDatesTarget(this);

  AccountNameField->installEventFilter(this);
  connect(AccountNameField, &QLineEdit::textEdited, this,
          &TrafficEditorPage::AccountNameField_TextChange);
  connect(FlightInfoTextArea, &QPlainTextEdit::textChanged, this,
          &TrafficEditorPage::FlightInfoTextArea_TextChange);
  connect(FlightCategoryMenu, &QComboBox::activated, this,
          &TrafficEditorPage::FlightCategoryMenu_Change);
  connect(TrafficStartMenu, &QComboBox::activated, this,
          &TrafficEditorPage::TrafficStartMenu_Change);
  connect(TrafficStopMenu, &QComboBox::activated, this, &TrafficEditorPage::TrafficStopMenu_Change);
  connect(StartTimeButton, &QAbstractButton::clicked, this,
          &TrafficEditorPage::StartTimeButton_Action);
  connect(StopTimeButton, &QAbstractButton::clicked, this,
          &TrafficEditorPage::StopTimeButton_Action);
  connect(ChooseAudioButton, &QAbstractButton::clicked, this,
          &TrafficEditorPage::ChooseAudioButton_Action);
  connect(RemoveAudioButton, &QAbstractButton::clicked, this,
          &TrafficEditorPage::RemoveAudioButton_Action);
  connect(ShowAudioButton, &QAbstractButton::clicked, this,
          &TrafficEditorPage::ShowAudioButton_Action);
  connect(RunOverbookingsCheckbox, &QAbstractButton::clicked, this,
          &TrafficEditorPage::RunOverbookingsCheckbox_Action);
}

void TrafficEditorPage::clearEditorHooks() {
  if (TrafficModule::CurrentFlightEditorView() == this) TrafficModule::SetFlightEditorView(nullptr);
}

bool TrafficEditorPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == page_ && event->type() == QEvent::Show) countNewRunsSoon();
  if (watched == AccountNameField) {
    if (event->type() == QEvent::KeyPress &&
        AccountNameField_KeyDown(static_cast<QKeyEvent*>(event)->text()))
      return true;
    // The window going inactive (or closing) or a pop-up opening leaves the field the
    // window's focus: only a focus moved elsewhere is lost.
    if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        AccountNameField_LostFocus();
    }
  }
  return QObject::eventFilter(watched, event);
}

void TrafficEditorPage::SetTrafficInterfaceIsChanging(bool changing) {
  host().trafficInterfaceIsChanging() = changing;
}

void TrafficEditorPage::DisableTrafficDetail(bool several) {
  AccountNameField->setEnabled(false);
  AccountNameField->setText(QString());
  AccountStatic->setEnabled(false);
  CategoryStatic->setEnabled(false);
  FlightCategoryMenu->setEnabled(false);
  FlightCategoryMenu->setListIndex(-1);
  FlightInfoTextArea->setEnabled(false);
  FlightInfoTextArea->setPlainText(QString());
  for (QWidget* w : std::initializer_list<QWidget*>{
           FlightInfoStatic,     AudioFileStatic,        FlightParametersStatic,
           FlightTimesStatic,    StartTimeButton,        StopTimeButton,
           TrafficStartMenu,     TrafficStopMenu,        TrafficStartStatic,
           TrafficStopStatic,    TrafficAudioStatic,     ChooseAudioButton,
           ShowAudioButton,      RemoveAudioButton,      FlightTimesBox,
           CheckAllButton,       UncheckAllButton,       CheckButtonDaysMenu,
           CheckButtonHoursMenu, CheckButtonProgramsMenu})
    w->setEnabled(false);
  StartTimeButton->setText(QStringLiteral("None"));
  TrafficStartMenu->setListIndex(0);
  StopTimeButton->setText(QStringLiteral("None"));
  TrafficStopMenu->setListIndex(0);
  AudioFileStatic->setText(QString());
  NewFlightButton->setEnabled(!several);
  DeleteFlightButton->setEnabled(several);
  for (QWidget* w : {ViewFlightLogButton, PreflightButton, ResetActualButton}) w->setEnabled(false);
  TickFlightTimes({});
}

void TrafficEditorPage::EnableTrafficDetail() {
  for (QWidget* w : std::initializer_list<QWidget*>{
           AccountNameField,        AccountStatic,      CategoryStatic,      FlightCategoryMenu,
           FlightInfoTextArea,      FlightInfoStatic,   AudioFileStatic,     FlightParametersStatic,
           FlightTimesStatic,       StartTimeButton,    StopTimeButton,      TrafficStartMenu,
           TrafficStopMenu,         TrafficStartStatic, TrafficStopStatic,   TrafficAudioStatic,
           ChooseAudioButton,       ShowAudioButton,    RemoveAudioButton,   FlightTimesBox,
           CheckAllButton,          UncheckAllButton,   CheckButtonDaysMenu, CheckButtonHoursMenu,
           CheckButtonProgramsMenu, DeleteFlightButton, NewFlightButton})
    w->setEnabled(true);
}

void TrafficEditorPage::ShowFlight(const TrafficModule::FlightEditorValues& values) {
  AccountNameField->setText(values.AccountName);
  FlightCategoryMenu->setListIndex(int(values.category));
  FlightInfoTextArea->setPlainText(ui::NotesToShow(values.FlightInfo));
  StartTimeButton->setText(values.StartCaption);
  TrafficStartMenu->setListIndex(int(values.starttimeIndex));
  StopTimeButton->setText(values.StopCaption);
  TrafficStopMenu->setListIndex(int(values.stoptimeIndex));
  TickFlightTimes(values.FlightTimes);
  for (QWidget* w : {ViewFlightLogButton, PreflightButton, ResetActualButton}) w->setEnabled(true);
  // The label shows the path as it is written; the values double its "&".
  AudioFileStatic->setText(ui::captionText(values.AudioFileText));
}

QWidget* TrafficEditorPage::dialogOwner() const {
  QWidget* window = host().hostWindow();
  return window ? window : page_->window();
}

bool TrafficEditorPage::FocusInTrafficText() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == AccountNameField || focus == FlightInfoTextArea);
}

void TrafficEditorPage::ShowRunOverbookings(bool on) { RunOverbookingsCheckbox->setChecked(on); }

bool TrafficEditorPage::AccountNameField_KeyDown(const QString& key) {
  // Keys that insert nothing (Tab, Return, arrows) are the field's own.
  if (key.isEmpty() || !key.front().isPrint()) return false;
  const bool colon = key == QStringLiteral(":");
  QString name = AccountNameField->text();
  const bool selection = AccountNameField->hasSelectedText();
  name.replace(selection ? AccountNameField->selectionStart() : AccountNameField->cursorPosition(),
               selection ? AccountNameField->selectedText().size() : 0,
               colon ? QStringLiteral("-") : key);
  if (const QString why = TrafficModule::AccountNameRefusal(name);
      !why.isEmpty() && !TrafficModule::IsStartOfAccountName(name)) {
    AccountNameRefused(why);
    return true;
  }
  if (!colon) return false;
  // Replaces the selection, as typing does, and counts as the user's edit.
  AccountNameField->insert(QStringLiteral("-"));
  return true;
}

void TrafficEditorPage::AccountNameField_TextChange() {
  if (host().trafficInterfaceIsChanging()) return;
  TrafficFlight* flight = CurrentFlight();
  if (!flight) return;
  if (AccountNameField->text().contains(u':')) {
    // A pasted ":" becomes "-"; the same length, so the cursor stays where it was.
    const int cursor = AccountNameField->cursorPosition();
    AccountNameField->setText(AccountNameField->text().replace(u':', u'-'));
    AccountNameField->setCursorPosition(cursor);
  }
  const QString name = AccountNameField->text();
  if (const QString why = TrafficModule::AccountNameRefusal(name); !why.isEmpty()) {
    AccountNameRefused(why);
    // "." and ".." stay in the field while more is typed; the flight keeps its name.
    if (!TrafficModule::IsStartOfAccountName(name)) AccountNameField->setText(flight->AccountName);
    return;
  }
  flight->AccountName = name;
  FlightsListBox->setCell(FlightsListBox->listIndex(), FlightColumn::Account, flight->AccountName);
}

void TrafficEditorPage::AccountNameField_LostFocus() {
  if (host().trafficInterfaceIsChanging()) return;
  const QString name = AccountNameField->text();
  if (TrafficModule::IsStartOfAccountName(name)) {
    // Left as "." or "..": the field shows the flight's name again.
    AccountNameRefused(TrafficModule::AccountNameRefusal(name));
    if (const TrafficFlight* flight = CurrentFlight())
      AccountNameField->setText(flight->AccountName);
  }
  if (!AccountNameField->text().isEmpty()) return;
  // Setting the text runs the change handler, which names the flight.
  AccountNameField->setText(QStringLiteral("Account"));
  AccountNameField_TextChange();
}

void TrafficEditorPage::AccountNameRefused(const QString& why) {
  QToolTip::showText(AccountNameField->mapToGlobal(QPoint(0, AccountNameField->height())), why,
                     AccountNameField);
  const TrafficFlight* flight = CurrentFlight();
  LogHook::LogIt(QStringLiteral("The account name typed for traffic flight %1 was refused: %2")
                     .arg(flight ? flight->Serial : QString(), why));
}

void TrafficEditorPage::FlightInfoTextArea_TextChange() {
  if (host().trafficInterfaceIsChanging()) return;
  if (TrafficFlight* flight = CurrentFlight())
    flight->FlightInfo = ui::NotesToRecord(FlightInfoTextArea->document()->toRawText());
}

void TrafficEditorPage::FlightCategoryMenu_Change() {
  if (host().trafficInterfaceIsChanging()) return;
  const int category = FlightCategoryMenu->listIndex();
  TrafficFlight* flight = CurrentFlight();
  // A menu with no row chosen names no category: the flight keeps its own.
  if (!flight || category < 0) return;
  flight->category = category;
  FlightsListBox->setCell(
      FlightsListBox->listIndex(), FlightColumn::Category,
      QString::number(category) + u'-' + TrafficModule::CategoryLabel(category));
  RequestTrafficRefresh();
}

void TrafficEditorPage::RefreshCategoryMenu() {
  // A refill while a flight is shown keeps its category in view; otherwise no row is chosen.
  const int shown = FlightCategoryMenu->isEnabled() ? FlightCategoryMenu->listIndex() : -1;
  const QSignalBlocker blocker(FlightCategoryMenu);
  FlightCategoryMenu->clear();
  // Added as they are: the rows read as the flights list's category cells.
  for (int n = 0; n < Module1::SpotCategories.size(); ++n)
    FlightCategoryMenu->addItem(QString::number(n) + u'-' + Module1::SpotCategories[n]);
  FlightCategoryMenu->setListIndex(shown < FlightCategoryMenu->listCount() ? shown : -1);
}

void TrafficEditorPage::TrafficStartMenu_Change() { halfHourChange(true); }

void TrafficEditorPage::TrafficStopMenu_Change() { halfHourChange(false); }

void TrafficEditorPage::halfHourChange(bool isStart) {
  if (host().trafficInterfaceIsChanging()) return;
  TrafficFlight* flight = CurrentFlight();
  if (!flight) return;
  recordDate(*flight, isStart);
  const std::optional<double>& date = isStart ? flight->Start : flight->Stop;
  if (date)
    FlightsListBox->setCell(FlightsListBox->listIndex(),
                            isStart ? FlightColumn::Start : FlightColumn::Stop,
                            TrafficModule::ListDateText(date));
  RequestTrafficRefresh();
}

void TrafficEditorPage::recordDate(TrafficFlight& flight, bool isStart) const {
  if (isStart)
    flight.RecordStart(StartTimeButton->text(), TrafficStartMenu->listIndex());
  else
    flight.RecordStop(StopTimeButton->text(), TrafficStopMenu->listIndex());
}

void TrafficEditorPage::StartTimeButton_Action() { openDateChooser(true); }

void TrafficEditorPage::StopTimeButton_Action() { openDateChooser(false); }

void TrafficEditorPage::openDateChooser(bool isStart) {
  ui::BevelButton* button = isStart ? StartTimeButton : StopTimeButton;
  // The date the caption shows; "None" (or any text that is no date) opens on today.
  const QDate shown = TrafficModule::ParseDateCaption(button->text()).value_or(QDate());
  DateTimeWindow::OpenBeside(dialogOwner(), button, shown, isStart, kFlightDates);
}

void TrafficEditorPage::FlightDateChosen(bool isStart, const QDate& day) {
  TrafficFlight* flight = CurrentFlight();
  if (!flight) return;
  (isStart ? StartTimeButton : StopTimeButton)
      ->setText(TrafficModule::DateCaption(LocalSeconds::from(day)));
  recordDate(*flight, isStart);
  FlightsListBox->setCell(FlightsListBox->listIndex(),
                          isStart ? FlightColumn::Start : FlightColumn::Stop,
                          TrafficModule::ListDateText(isStart ? flight->Start : flight->Stop));
  RequestTrafficRefresh();
}

void TrafficEditorPage::FlightDateRemoved(bool isStart) {
  TrafficFlight* flight = CurrentFlight();
  if (!flight) return;
  (isStart ? StartTimeButton : StopTimeButton)->setText(QStringLiteral("None"));
  FlightsListBox->setCell(FlightsListBox->listIndex(),
                          isStart ? FlightColumn::Start : FlightColumn::Stop, QString());
  (isStart ? flight->Start : flight->Stop).reset();
  // A date taken away changes the flight's runs as a date chosen does: the next refresh
  // counts this flight, so its runs cell never keeps the old dates' count.
  RequestTrafficRefresh();
}

void TrafficEditorPage::ChooseAudioButton_Action() {
  VeriDevovFIDialog dialog(dialogOwner(), QStringLiteral("Select audio file or folder"),
                           QStringLiteral("Select"));
  dialog.setWindowModality(Qt::WindowModal);
  if (const TrafficFlight* flight = CurrentFlight(); flight && !flight->AudioFile.isEmpty())
    dialog.setDirectory(QFileInfo(flight->AudioFile).absolutePath());
  if (dialog.exec() != QDialog::Accepted) return;
  const QString chosen = dialog.chosenItem();
  // The selection may have changed while the panel was open: the flight is found again.
  TrafficFlight* flight = CurrentFlight();
  if (chosen.isEmpty() || !flight) return;
  flight->AudioFile = chosen;
  AudioFileStatic->setText(ui::captionText(Module1::CleanforLabel(chosen)));
  FlightsListBox->setCell(FlightsListBox->listIndex(), FlightColumn::Audio,
                          QFileInfo(chosen).fileName());
  RequestTrafficRefresh();
}

void TrafficEditorPage::RemoveAudioButton_Action() {
  TrafficFlight* flight = CurrentFlight();
  if (!flight) return;
  flight->AudioFile.clear();
  AudioFileStatic->setText(QString());
  FlightsListBox->setCell(FlightsListBox->listIndex(), FlightColumn::Audio, QStringLiteral("None"));
  RequestTrafficRefresh();
}

void TrafficEditorPage::ShowAudioButton_Action() {
  const TrafficFlight* flight = CurrentFlight();
  if (flight && !flight->AudioFile.isEmpty()) Module1::RevealinFinder(flight->AudioFile);
}

void TrafficEditorPage::RunOverbookingsCheckbox_Action() {
  if (host().windowOpening()) return;
  Module1::RunOverbookings = RunOverbookingsCheckbox->isChecked();
  Module1::WritePreferences();
}

/*
 * Edits the settings held in Module1 through a single application-modal window. Show raises the
 * open window or builds one, and Event_Open copies the settings into the controls while `opening`
 * keeps the library options' handlers quiet. Changes then live in the controls alone until
 * OKButton_Action copies them back and has them written; Cancel drops them. Module1::UseMusicAPI
 * takes the iTunes library rows out of both directions, and the update rows count only while an
 * updater is available.
 */
#include "ui/dialogs/PreferencesWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "clock/ClockState.h"
#include "clock/SlotWalk.h"
#include "library/LibraryLocation.h"
#include "platform/Calendar.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "settings/Preferences.h"
#include "settings/WindowSettings.h"
#include "store/FileTypes.h"
#include "store/Module1.h"
#include "store/SystemServices.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/Controls.h"

namespace {

// OK stores the editor button's caption as it stands, so this mark itself becomes
// Module1::AudioEditor1 when no editor is chosen.
const QString kNoEditor = QStringLiteral("…");
const QString kEditorChooserTitle = QStringLiteral("Select an audio editing application");

// The QPointer empties itself when the closed window is deleted, so Show then builds a new one.
QPointer<PreferencesWindow>& openWindow() {
  static QPointer<PreferencesWindow> window;
  return window;
}

// The quotes let SplitLibraryPathField tell a blank inside a path from the one between the two
// paths. A part without a blank stays bare.
QString quotedIfBlanks(const QString& part) {
  return part.contains(u' ') ? u'"' + part + u'"' : part;
}

// The updater, when it can act; the update rows are ignored otherwise.
Preferences::UpdaterHooks* availableUpdater() {
  // Hooks may be registered and still not be able to act, so both are checked; callers need to
  // test just for null.
  Preferences::UpdaterHooks* updater = Preferences::updaterHooks();
  return updater && updater->Available() ? updater : nullptr;
}

}  // namespace

PreferencesWindow* PreferencesWindow::Show(QWidget* mainWindow) {
  if (PreferencesWindow* open = openWindow()) {
    ui::showInFront(open);
    return open;
  }
  auto* window = new PreferencesWindow(mainWindow);
  // Recorded before Event_Open runs, so a call to Show or Existing made meanwhile finds this
  // window instead of building a second one.
  openWindow() = window;
  window->Event_Open();
  // Application-modal, and the caller goes on at once (QDialog::open() would make it
  // modal to its parent only).
  ui::showInFront(window);
  return window;
}

PreferencesWindow* PreferencesWindow::Existing() { return openWindow(); }

QString PreferencesWindow::LibraryPathFieldText(const QString& search, const QString& replace) {
  // Trimming removes the separating blank when there is no replacement, and leaves the field empty
  // when both parts are empty.
  return (quotedIfBlanks(search) + u' ' + quotedIfBlanks(replace)).trimmed();
}

// Reads the field back into search and replacement text by walking it once and ending a part at
// each blank outside quotes. For "/Users/my name" /Volumes/x the quote at 0 closes at 15, the
// blank at 16 ends the first part as /Users/my name, and the rest becomes the second. Parts after
// the second are ignored, and a missing one comes back empty.
std::pair<QString, QString> PreferencesWindow::SplitLibraryPathField(const QString& text) {
  QStringList parts;
  QString part;
  bool atStart = true;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A quote opens a quoted stretch only as the first character of a part; further in it is
    // ordinary text.
    if (atStart && c == u'"') {
      const qsizetype close = text.indexOf(u'"', i + 1);
      // Without a closing quote the whole remainder, blanks included, belongs to this part.
      if (close < 0) {
        part += text.mid(i + 1);
        break;
      }
      part += text.mid(i + 1, close - i - 1);
      // Continues from the closing quote, which the loop's increment then steps over. Text
      // directly after it still joins the same part, up to the next blank.
      i = close;
      atStart = false;
    } else if (c == u' ') {
      parts << part;
      part.clear();
      atStart = true;
    } else {
      part += c;
      atStart = false;
    }
  }
  // The last part has no blank after it to end it, so it is added here. The list therefore holds
  // at least one entry, even for empty text.
  parts << part;
  return {parts.value(0), parts.value(1)};
}

PreferencesWindow::PreferencesWindow(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("PreferencesWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Quillstone Scheduler Preferences"));
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(kWidth, kHeight);
  ui::setDesignRoot(this, QSize(kWidth, kHeight));
  new ui::AnchorLayout(this);
  // The three _Open calls below change controls that this call creates, so it must come first.
  buildControls();
  FadeiTunesCheckbox_Open();
  UseiTunesPreferencesButton_Open();
  CustomButton_Open();
}

void PreferencesWindow::buildControls() {
  using ui::place;
  // The rows from y 300 down are anchored to the bottom edge, so they go with it when Event_Open
  // gives the window its other height; the rows above stay put.
  const ui::Anchors bottom = ui::kLeftBottom;
  // The run of blanks in the caption leaves room for schBMinsField, which lies over the label from
  // x 102 to 137. A change to the wording or to either position has to keep the gap under the
  // field.
  Label1 = place(
      new QLabel(QStringLiteral("Schedule             minutes before program start time"), this),
      QStringLiteral("Label1"), QRect(39, 15, 334, 20));
  OKButton = place(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("OKButton"),
                   QRect(390, 460, 80, 20), ui::kRightBottom);
  CancelButton = place(new QPushButton(QStringLiteral("Cancel"), this),
                       QStringLiteral("CancelButton"), QRect(298, 460, 80, 20), ui::kRightBottom);
  UpdateCheckbox = place(new QCheckBox(QStringLiteral("Automatically check for updates"), this),
                         QStringLiteral("UpdateCheckbox"), QRect(20, 390, 256, 20), bottom);
  MonitorDJCheckbox = place(new QCheckBox(QStringLiteral("Make sure DJ is always running"), this),
                            QStringLiteral("MonitorDJCheckbox"), QRect(20, 330, 307, 20), bottom);
  betaCheckbox = place(new QCheckBox(QStringLiteral("Subscribe to Betas"), this),
                       QStringLiteral("betaCheckbox"), QRect(39, 420, 200, 20), bottom);
  FadeiTunesCheckbox = place(
      new QCheckBox(QStringLiteral("Fade iTunes when playing iTunes playlist in iTunes"), this),
      QStringLiteral("FadeiTunesCheckbox"), QRect(20, 75, 450, 20));
  schBMinsField =
      place(new ui::TextField(this), QStringLiteral("schBMinsField"), QRect(102, 14, 35, 22));
  schBMinsField->setMaxLength(3);
  schBMinsField->setDigitMask(3);
  OpenAudioFilesToGetTimesCheckbox =
      place(new QCheckBox(QStringLiteral("Open audio files to get true durations"), this),
            QStringLiteral("OpenAudioFilesToGetTimesCheckbox"), QRect(20, 105, 353, 20));
  DefaultButton = place(new QPushButton(QStringLiteral("Defaults"), this),
                        QStringLiteral("DefaultButton"), QRect(20, 460, 80, 20), bottom);
  UseComposerSeparationCheckbox =
      place(new QCheckBox(QStringLiteral("Use composer separation with artist separation"), this),
            QStringLiteral("UseComposerSeparationCheckbox"), QRect(20, 45, 333, 20));
  iTunesXMLLocationLabel =
      place(new QLabel(this), QStringLiteral("iTunesXMLLocationLabel"), QRect(76, 182, 368, 29));
  iTunesXMLLocationLabel->setWordWrap(true);
  iTunesXMLLocationLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LibraryPathReplaceLabel =
      place(new QLabel(QStringLiteral("Library Path Replace:"), this),
            QStringLiteral("LibraryPathReplaceLabel"), QRect(39, 226, 137, 20));
  LibraryPathReplaceField = place(
      new ui::TextField(this), QStringLiteral("LibraryPathReplaceField"), QRect(176, 225, 294, 22));
  LibraryReplaceDescLabel =
      place(new QLabel(QStringLiteral("Use a space between search and replace\n"
                                      "eg. /Users/username /Volumes/username"),
                       this),
            QStringLiteral("LibraryReplaceDescLabel"), QRect(183, 254, 261, 34));
  LibraryReplaceDescLabel->setWordWrap(true);
  LibraryReplaceDescLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  UseiTunesPreferencesButton =
      place(new QRadioButton(QStringLiteral("Use this Mac's iTunes library"), this),
            QStringLiteral("UseiTunesPreferencesButton"), QRect(53, 135, 391, 20));
  CustomButton =
      place(new QRadioButton(QStringLiteral("Use custom iTunes XML file location"), this),
            QStringLiteral("CustomButton"), QRect(53, 157, 391, 20));
  // The group is exclusive, so selecting one option clears the other. The cleared one also emits
  // toggled, with false, which the handlers connected below ignore.
  auto* library = new QButtonGroup(this);
  library->addButton(UseiTunesPreferencesButton);
  library->addButton(CustomButton);
  CheckForUnscheduledCheckBox = place(
      new QCheckBox(QStringLiteral("On startup, schedule missed current/upcoming program"), this),
      QStringLiteral("CheckForUnscheduledCheckBox"), QRect(20, 300, 424, 20), bottom);
  AudioEditorsLabel = place(new QLabel(QStringLiteral("Audio Editor:"), this),
                            QStringLiteral("AudioEditorsLabel"), QRect(39, 360, 86, 20), bottom);
  AudioEditorsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  AudioEditor1Button = place(new ui::BevelButton(this), QStringLiteral("AudioEditor1Button"),
                             QRect(138, 361, 160, 22), bottom);
  AudioEditor1Button->setText(kNoEditor);

  // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would then
  // take Return. With this off, Return goes to the OK button, which Event_Open makes the default.
  for (QPushButton* button : {OKButton, CancelButton, DefaultButton}) button->setAutoDefault(false);
  connect(OKButton, &QPushButton::clicked, this, &PreferencesWindow::OKButton_Action);
  connect(CancelButton, &QPushButton::clicked, this, &PreferencesWindow::CancelButton_Action);
  connect(DefaultButton, &QPushButton::clicked, this, &PreferencesWindow::DefaultButton_Action);
  // The library options act whenever they become selected, by the user or by code.
  connect(UseiTunesPreferencesButton, &QRadioButton::toggled, this, [this](bool on) {
    if (on) UseiTunesPreferencesButton_Action();
  });
  connect(CustomButton, &QRadioButton::toggled, this, [this](bool on) {
    if (on) CustomButton_Action();
  });
  connect(AudioEditor1Button, &QToolButton::clicked, this,
          &PreferencesWindow::AudioEditor1Button_Action);
}

// Replaces each "iTunes" in the caption, which then reads "Fade Music app when playing Music app
// playlist in Music app".
void PreferencesWindow::FadeiTunesCheckbox_Open() {
  if (Module1::UseMusicAPI)
    FadeiTunesCheckbox->setText(
        FadeiTunesCheckbox->text().replace(QStringLiteral("iTunes"), QStringLiteral("Music app")));
}

void PreferencesWindow::UseiTunesPreferencesButton_Open() {
  if (Module1::UseMusicAPI) UseiTunesPreferencesButton->hide();
}

void PreferencesWindow::CustomButton_Open() {
  if (Module1::UseMusicAPI) CustomButton->hide();
}

// Uses the window's present size, so the final height must be set beforehand. A main window at
// left 100 and 1000 wide puts a window 500 wide at 100 + 500 - 250 = 350. Without a main window
// the position is left alone.
void PreferencesWindow::centreOn(const QWidget* mainWindow) {
  if (!mainWindow) return;
  const QRect main = mainWindow->geometry();
  const int top = int(main.top() + main.height() * 0.5 - height() * 0.5);
  const int left = int(main.left() + main.width() * 0.5 - width() * 0.5);
  setGeometry(left, top, width(), height());
}

void PreferencesWindow::Event_Open() {
  // Selecting a library option from code fires its handler just as a click does. Without this
  // flag, a stored custom location would bring up the file panel each time the window opens.
  opening = true;
  // The height is settled before centreOn, which calculates from it.
  if (Module1::UseMusicAPI) setFixedSize(kWidth, kShortHeight);
  centreOn(mainWindow_);
  OKButton->setDefault(true);
  // Without an updater the two boxes keep their unchecked state, which says nothing about the
  // settings; OK skips them under the same condition.
  if (Preferences::UpdaterHooks* updater = availableUpdater()) {
    UpdateCheckbox->setChecked(updater->AutomaticallyChecks());
    betaCheckbox->setChecked(Module1::SubscribeToBetas);
  }
  MonitorDJCheckbox->setChecked(Module1::MonitorDJ);
  FadeiTunesCheckbox->setChecked(Module1::FadeiTunes);
  schBMinsField->setText(QString::number(Module1::schBMins));
  OpenAudioFilesToGetTimesCheckbox->setChecked(Module1::OpenAudioFilesToGetTimes);
  UseComposerSeparationCheckbox->setChecked(Module1::UseComposerSeparation);
  if (Module1::UseMusicAPI) {
    // The two library option buttons were already hidden by their _Open methods; this takes away
    // the rest of the library rows.
    for (QWidget* row :
         std::initializer_list<QWidget*>{iTunesXMLLocationLabel, LibraryPathReplaceLabel,
                                         LibraryPathReplaceField, LibraryReplaceDescLabel})
      row->hide();
  } else {
    loadLibraryRows();
  }
  AudioEditor1Button->setText(Module1::AudioEditor1);
  CheckForUnscheduledCheckBox->setChecked(Module1::CheckForUnscheduled);
  schBMinsField->selectAll();
  opening = false;
}

void PreferencesWindow::loadLibraryRows() {
  // An empty stored location means the automatic library, a non-empty one the custom option.
  // OKButton_Action stores by the same rule.
  const bool custom = !Module1::iTunesXMLLocation.isEmpty();
  (custom ? CustomButton : UseiTunesPreferencesButton)->setChecked(true);
  // The rewriting shows whether or not a library file is found, and the custom option
  // shows the stored path even while its file is away (a volume not mounted), so OK
  // keeps both.
  LibraryPathReplaceField->setText(
      LibraryPathFieldText(Module1::LibraryPathSearch, Module1::LibraryPathReplace));
  // A failed lookup only brings up the alert; the window goes on opening. In that case the label
  // is left empty for the automatic option, while the custom one still shows its stored path.
  const QString found = Module1::GetiTunesLibFile();
  if (found.isEmpty())
    Module1::Alert(QStringLiteral("Unable to find iTunes library"),
                   QStringLiteral("In iTunes-->Preferences-->Advanced, make sure \"Share iTunes "
                                  "Library XML with other applications\" is checked."),
                   0);
  iTunesXMLLocationLabel->setText(custom ? Module1::iTunesXMLLocation : found);
}

// Copies the controls back to Module1, has the settings written and ends the dialog. The writing
// comes after the last assignment, so a new setting has to be assigned above WritePreferences to
// be included.
void PreferencesWindow::OKButton_Action() {
  if (Preferences::UpdaterHooks* updater = availableUpdater()) {
    updater->SetAutomaticallyChecks(UpdateCheckbox->isChecked());
    Module1::SubscribeToBetas = betaCheckbox->isChecked();
    updater->UsePrereleaseFeed(Module1::SubscribeToBetas);
  }
  Module1::MonitorDJ = MonitorDJCheckbox->isChecked();
  Module1::FadeiTunes = FadeiTunesCheckbox->isChecked();
  // An empty field reads as 0, and the field's limit of three characters keeps the number within
  // int.
  Module1::schBMins = schBMinsField->text().toInt();
  hide();
  // The new lead time is already in Module1::schBMins when the check runs.
  Module1::CheckForNextProgram(platform::LocalSeconds::now());
  // The library rows are hidden on the framework road: their settings stay as they are.
  if (!Module1::UseMusicAPI) {
    const auto [search, replace] = SplitLibraryPathField(LibraryPathReplaceField->text());
    Module1::LibraryPathSearch = search;
    Module1::LibraryPathReplace = replace;
    // The label's text is itself the stored value here, so whatever is written to
    // iTunesXMLLocationLabel becomes the custom location at OK.
    Module1::iTunesXMLLocation =
        UseiTunesPreferencesButton->isChecked() ? QString() : iTunesXMLLocationLabel->text();
  }
  Module1::RefreshInSecs = 2;
  Module1::OpenAudioFilesToGetTimes = OpenAudioFilesToGetTimesCheckbox->isChecked();
  Module1::UseComposerSeparation = UseComposerSeparationCheckbox->isChecked();
  Module1::CheckForUnscheduled = CheckForUnscheduledCheckBox->isChecked();
  Module1::AudioEditor1 = AudioEditor1Button->text();
  Module1::WritePreferences();
  Preferences::ShowLeadTimeLabel();
  // The earlier hide() only took the window off the screen; done() sets the result and closes the
  // dialog, which lets WA_DeleteOnClose delete it.
  done(QDialog::Accepted);
}

// The base class is named on purpose: a plain reject() would come back here through the override
// below and never end.
void PreferencesWindow::CancelButton_Action() { QDialog::reject(); }

// Escape and the title bar's close button reach a QDialog through reject(), so both act as Cancel
// does.
void PreferencesWindow::reject() { CancelButton_Action(); }

// Changes the controls alone, so Cancel still undoes it and OK makes it last. `opening` is false
// by now, so selecting the automatic library, if it was not selected, also runs its handler and
// refreshes the path shown.
void PreferencesWindow::DefaultButton_Action() {
  schBMinsField->setText(QStringLiteral("20"));
  UseComposerSeparationCheckbox->setChecked(true);
  FadeiTunesCheckbox->setChecked(false);
  OpenAudioFilesToGetTimesCheckbox->setChecked(true);
  UseiTunesPreferencesButton->setChecked(true);
  LibraryPathReplaceField->clear();
  MonitorDJCheckbox->setChecked(false);
  UpdateCheckbox->setChecked(true);
  betaCheckbox->setChecked(false);
  schBMinsField->selectAll();
  CheckForUnscheduledCheckBox->setChecked(false);
  AudioEditor1Button->setText(kNoEditor);
}

void PreferencesWindow::UseiTunesPreferencesButton_Action() {
  // During opening loadLibraryRows fills the label itself.
  if (opening) return;
  // The automatic file, looked up without the custom location, which stays as stored.
  iTunesXMLLocationLabel->setText(Library::FindLibraryFile(QString()));
}

// Runs when the custom option becomes selected and asks for the XML file at once. The chosen path
// goes only into the label, from where OK takes it.
void PreferencesWindow::CustomButton_Action() {
  if (opening) return;
  QFileDialog dialog(this, QString(), platform::Folders::special(platform::SpecialFolder::Music));
  dialog.setObjectName(QStringLiteral("CustomLibraryDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setNameFilter(FileTypes::DialogFilter(FileTypes::FilterText({&FileTypes::XMLFile()})));
  // A cancelled panel leaves the label's text as it was; the option stays selected.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  iTunesXMLLocationLabel->setText(dialog.selectedFiles().first());
}

void PreferencesWindow::AudioEditor1Button_Action() {
  // Only the caption changes; the setting follows at OK.
  platform::Dialogs* dialogs = platform::registeredDialogs();
  // With no dialogs registered the choice stays empty and is handled like an empty answer from the
  // chooser.
  const QString chosen = dialogs
                             ? dialogs->chooseApplication(kEditorChooserTitle, kEditorChooserTitle,
                                                          QStringLiteral("Choose"))
                             : QString();
  // An empty choice puts the mark back, even over an editor named before. Otherwise only the last
  // suffix is removed, so "My Editor 2.1.app" becomes "My Editor 2.1"; the folder is not kept.
  AudioEditor1Button->setText(chosen.isEmpty() ? kNoEditor : QFileInfo(chosen).completeBaseName());
}

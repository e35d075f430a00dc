// The window's menu commands, the enabling of its items and its key handler.
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTabWidget>

#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "store/Module1.h"
#include "store/SystemServices.h"
#include "store/Utilities.h"
#include "trackprep/ui/TrackPrepPage.h"
#include "ui/controls/Listbox.h"
#include "ui/controls/Pages.h"
#include "ui/menu/Menu.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/script/ScriptTab.h"
#include "voicework/ui/IntrosOutrosPage.h"
#include "window/ProgramList.h"

namespace {

// Page numbers to compare with currentPage(), not toolbar positions.
constexpr int kTrackPrepPage = int(ui::Page::TrackPrep);
constexpr int kIntrosOutrosPage = int(ui::Page::IntrosOutros);
constexpr int kScriptTab = 1;
// A missing list counts as one without a selection, so callers test for -1 alone.
int selectedRow(const ui::Listbox* list) { return list ? list->listIndex() : -1; }

}  // namespace

void ProgramList::bindMenuHandlers() {
  // The commands of later subsystems (Select All, the builds, Track Prep Process, the
  // restores) are bound by them.
  const std::pair<const char*, void (ProgramList::*)()> handlers[] = {
      {"FileShowinFinder", &ProgramList::_FileShowinFinder_Action},
      {"FileCloseWindow", &ProgramList::_FileCloseWindow_Action},
      {"WindowZoom", &ProgramList::_WindowZoom_Action},
      {"WindowMinimize", &ProgramList::_WindowMinimize_Action},
      {"EditFindReplaceMenu", &ProgramList::_EditFindReplaceMenu_Action},
  };
  for (const auto& entry : handlers) {
    // The member pointer is copied into the lambda, which outlives the local handlers table.
    const auto handler = entry.second;
    Menu::registerHandler(this, QString::fromLatin1(entry.first),
                          [this, handler] { (this->*handler)(); });
  }
  // Each View command presses its toolbar item and shows that item's page.
  const auto& entries = ui::ToolbarEntries();
  for (int position = 0; position < ui::kToolbarItemCount; ++position) {
    const ui::ToolbarEntry& entry = entries[std::size_t(position)];
    // Spaces have a negative page, and an entry may have a null or empty view item; neither gets a
    // handler.
    if (entry.page < 0 || !entry.viewItem || !*entry.viewItem) continue;
    const int page = entry.page;
    Menu::registerHandler(this, QString::fromUtf8(entry.viewItem),
                          [this, position, page] { HitToolbar(position, page); });
  }
  // Select All of the script list answers wherever the focus is in the window, while the
  // list is enabled; a focused text field's own Select All comes first.
  Menu::registerHandler(
      this, QStringLiteral("EditSelectAll"),
      [this] { programsPage_->script->SelectAllScriptRows(); },
      [this] { return programsPage_->script->ScriptListBox->isEnabled(); });
  // The rule calls EnableMenuItems() with the menu to update, so the state is worked out from the
  // pages at that moment and nothing is cached here.
  Menu::registerEnablingRule(this, [this](Menu& menu) { EnableMenuItems(menu); });
  bindTrackPrepMenus();
}

// Turns items on from the selections first, then takes some of them back while a build runs. That
// order matters: with the blocks swapped, a selected start time would enable Build to File again
// in the middle of a build.
void ProgramList::EnableMenuItems(Menu& menu) {
  const ScriptTab* script = programsPage_->script;
  if (script && script->ScriptListBox && script->ScriptListBox->isEnabled())
    menu.enable(QStringLiteral("EditSelectAll"));
  if (selectedRow(programsPage_->TimeListbox) != -1) {
    menu.enable(QStringLiteral("FileScheduletoFile"));
    menu.enable(QStringLiteral("FileBuildNow"));
  }
  // Two pages share this command, so a selection counts only while its own page is in front, the
  // same choice that _FileShowinFinder_Action() makes.
  if (currentPage() == kTrackPrepPage && selectedRow(trackPrepPage_->OverlapListBox) != -1)
    menu.enable(QStringLiteral("FileShowinFinder"));
  if (currentPage() == kIntrosOutrosPage && selectedRow(introsOutrosPage_->VoiceworkList) != -1)
    menu.enable(QStringLiteral("FileShowinFinder"));
  const int programsSelected =
      programsPage_->ProgramListBox ? programsPage_->ProgramListBox->selectedCount() : 0;
  // Find and Replace works on one or more programs, a restore on exactly one: with three selected,
  // the first is enabled here and the second is not.
  if (programsSelected >= 1) menu.enable(QStringLiteral("EditFindReplaceMenu"));
  if (programsSelected == 1) menu.enable(QStringLiteral("FileRestoreSelectedProgramfromBackup"));
  // Nothing may change the program set or the build's output file while a build runs.
  if (Module1::Scheduling) {
    menu.enable(QStringLiteral("FileScheduletoFile"), false);
    menu.enable(QStringLiteral("FileRestoreAllProgramsfromBackup"), false);
    menu.enable(QStringLiteral("FileRestoreSelectedProgramfromBackup"), false);
  }
  // The caption gets the folder's own modification time, which moves when entries are added or
  // removed. Without the folder the caption stays as it is.
  const QFileInfo backups(
      platform::Folders::data(platform::SpecialFolder::ApplicationSupport, Module1::KVFolder) +
      QStringLiteral("/Backups"));
  if (backups.isDir())
    menu.setCaption(QStringLiteral("FileShowBackups"),
                    QStringLiteral("Show Backups (") +
                        platform::sqlDateTimeText(backups.lastModified()) + u')');
}

QList<int> ProgramList::SelectedProgramRows() const {
  return programsPage_->ProgramListBox->selectedRowNumbers();
}

void ProgramList::ProgramListBoxSelChange() { programsPage_->ProgramListBoxSelChange(); }

void ProgramList::_EditFindReplaceMenu_Action() { SearchWindow::Show(this, this); }

// The event is accepted whatever KeyDown() did with it, so it does not travel on to a parent.
void ProgramList::keyPressEvent(QKeyEvent* event) {
  KeyDown(event);
  event->accept();
}

// Help keys work on every page. Other keys reach the script only on page 0, with the script tab in
// front and the tab ready to take them. The result is true on every path, also for a key that did
// nothing.
bool ProgramList::KeyDown(QKeyEvent* key) {
  if (key->key() == Qt::Key_Help || key->key() == Qt::Key_F1) {
    if (helpOpener_) helpOpener_(QString());
    return true;
  }
  ScriptTab* script = programsPage_->script;
  const QTabWidget* tabs = programsPage_->TabPanel1;
  if (currentPage() != 0 || !script || !tabs || tabs->currentIndex() != kScriptTab ||
      !script->TakesAttributeKeys())
    return true;
  // Lower case makes "A" and "a" the same attribute key. Keys without a text, such as the arrows,
  // give an empty string and stop at the size test.
  const QString text = key->text().toLower();
  if (text.size() != 1) return true;
  script->PressAttributeKey(text.at(0));
  return true;
}

// On any other page, or when the page has no path to give, path stays empty and nothing is
// revealed.
void ProgramList::_FileShowinFinder_Action() {
  std::optional<QString> path;
  if (currentPage() == kTrackPrepPage)
    path = trackPrepPage_->SelectedTrackPath();
  else if (currentPage() == kIntrosOutrosPage)
    path = introsOutrosPage_->SelectedTrackPath();
  if (path) Module1::RevealinFinder(*path);
}

// Hides the window without destroying it, so its pages and registered handlers stay alive.
void ProgramList::_FileCloseWindow_Action() { hide(); }

void ProgramList::_WindowMinimize_Action() { showMinimized(); }

void ProgramList::_WindowZoom_Action() {
  if (zoomed) {
    restoreFromZoom();
  } else {
    showMaximized();
  }
}

#include "ui/programs/ProgramsPage.h"

#include <QStandardItem>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/MenuRows.h"
#include "store/Module1.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/programs/ProgramRows.h"

namespace {
std::unique_ptr<ProgramsPageHost> makeStandAloneHost(ProgramsPage& page);
}  // namespace

// The controls come in the window's order of creation: the new-program button, the tab
// panel and the two columns of its first tab interleaved as the layout builds them, the
// script tab, the other tabs, then the program list and the controls of the layout's
// second half.
ProgramsPage::ProgramsPage(QWidget* page)
    : QObject(page), page_(page), standAloneHost_(makeStandAloneHost(*this)) {
  NewProgramButton = ui::place(new ui::BevelButton(page_), QStringLiteral("NewProgramButton"),
                               QRect(0, 627, 23, 23), ui::kLeftBottom);
  NewProgramButton->setText(QStringLiteral("+"));
  NewProgramButton->setFont(ui::standardFont(true));

  createTabPanel();
  createWeekdayBoxes();
  createStartTimes();
  script = new ScriptTab(tabPages_[2]);
  script->setHost(this);
  createVoicesAndArtistSeparation();
  createDatesToSendTo();
  createWeekButtons();
  createWeekdayButtonsAndBuildOptions();
  createColourToNotes();
  createPrePostScheduleAndAlbumSeparation();
  createSilenceProfile();
  createProgramList();
  createEditorChecksAndNotice();
  connectHandlers();
}

QWidget* ProgramsPage::tabPage(int tab) const {
  return tab >= 1 && tab <= 4 ? tabPages_[static_cast<size_t>(tab)] : nullptr;
}

void ProgramsPage::AssembleProgramList() {
  const int count = static_cast<int>(Module1::FormatSet.size());
  for (int i = 0; i < count; ++i) AssembleAProgram(i, true);
}

void ProgramsPage::AssembleAProgram(int i, bool newRow) {
  if (i < 0 || i >= static_cast<int>(Module1::FormatSet.size())) return;
  const FormatSegment* program = Module1::FormatSet[static_cast<size_t>(i)].get();
  // An empty slot still takes its row, so row i stays program i.
  const QStringList cells =
      program ? ProgramRows::RowCells(*program, Module1::HourArray) : QStringList(3);
  if (newRow)
    ProgramListBox->addRow({cells[0]});
  else if (i < ProgramListBox->listCount())
    ProgramListBox->setCell(i, 0, cells[0]);
  else
    return;
  ProgramListBox->setCell(i, 1, cells[1]);
  ProgramListBox->setCell(i, 2, cells[2]);
  setNameItalic(i, program && ProgramRows::ItalicName(program->Display, program->enabled));
}

void ProgramsPage::setNameItalic(int row, bool italic) {
  QStandardItem* name = ProgramListBox->items()->item(row, 0);
  if (!name) return;
  // An upright name with no font of its own stays without one.
  const QVariant set = name->data(Qt::FontRole);
  if (!italic && !set.isValid()) return;
  QFont font = set.isValid() ? set.value<QFont>() : ProgramListBox->font();
  font.setItalic(italic);
  name->setData(font, Qt::FontRole);
}

void ProgramsPage::connectHandlers() {
  connectListHandlers();
  connectLoadHandlers();
  connectPropertyHandlers();
  connectTimeHandlers();
  connectBuildHandlers();
  connectDateHandlers();
}

namespace {

// The host of a page built without its window: its own DayClick, nothing shown on other
// pages; the script menus are the page's own.
class StandAloneHost : public ProgramsPageHost {
 public:
  explicit StandAloneHost(ProgramsPage& page) : page_(page) {}
  QWidget* hostWindow() override { return nullptr; }
  bool& dayClick() override { return dayClick_; }
  void ClearScriptUndo() override { page_.script->ClearScriptUndo(); }
  void refreshweek() override {}
  void ShowProgramNames(const QStringList&) override {}
  void ShowVoices(const QStringList&) override {}
  void PopulateMenus() override { page_.FillScriptMenus(MenuRows::scriptFill(Module1::Scripts)); }

 private:
  ProgramsPage& page_;
  bool dayClick_ = false;
};

std::unique_ptr<ProgramsPageHost> makeStandAloneHost(ProgramsPage& page) {
  return std::make_unique<StandAloneHost>(page);
}

}  // namespace

ProgramsPage::~ProgramsPage() = default;

void ProgramsPage::setHost(ProgramsPageHost* host) { host_ = host; }

ProgramsPageHost& ProgramsPage::host() const { return host_ ? *host_ : *standAloneHost_; }

bool ProgramsPage::RefusedDuringBuild(const QString& what) {
  if (!Module1::Scheduling) return false;
  Logging::LogIt(QStringLiteral("A build is running: ") + what +
                 QStringLiteral(" is refused until it has ended."));
  return true;
}

QString ProgramsPage::DateCaption(double moment) {
  const QDate day = platform::LocalSeconds::date(moment);
  return Module1::WeekArray.value(platform::dayOfWeek(day) - 1) + QStringLiteral(", ") +
         platform::abbreviatedDateText(day);
}

int ProgramsPage::selectedIndex() const {
  return ProgramListBox ? ProgramListBox->listIndex() : -1;
}

FormatSegment* ProgramsPage::selectedProgram() const {
  const int i = selectedIndex();
  if (i < 0 || i >= static_cast<int>(Module1::FormatSet.size())) return nullptr;
  return Module1::FormatSet[static_cast<size_t>(i)].get();
}

FormatSegment* ProgramsPage::scriptProgram() {
  return ProgramListBox && ProgramListBox->selectedCount() == 1 ? selectedProgram() : nullptr;
}

int ProgramsPage::programLengthRow() {
  return ProgramLengthMenu ? ProgramLengthMenu->listIndex() : -1;
}

void ProgramsPage::BuildScriptList(int program) { script->BuildScriptList(program); }

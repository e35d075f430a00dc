#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "BenchTiming.h"
#include "StationFiles.h"
#include "library/MenuLists.h"
#include "library/PopulateMenus.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "store/SystemServices.h"
#include "ui/controls/Listbox.h"
#include "ui/programs/ProgramListView.h"
#include "ui/programs/ProgramsPage.h"
#include "window/ProgramList.h"

// The program editor at work in the real window, offscreen at 1400 x 900, on a generated
// station: 999 programs (1 to 4 start times, 2 KB of notes and a 30-line script each), 200
// preference sets, 40 voice folders, 60 scripts and 2,000 playlists. Timed:
//   (a) 200 random programs selected one after another, each from the selection change to
//       the load's return with the events served: median (target 30 ms) and worst, with the
//       shares of the Traffic filter refill and the script list, each timed on its own;
//   (b) one keystroke in the name field (target 5 ms median);
//   (c) the preference-set and voice menus' refill (target 10 ms median);
//   (d) a drag of 10 rows dropped on the list (the drop handler's move), printed.
// The figures are printed against their targets; a missed target does not fail the run. No
// other tool edits these programs, so there is no peer to time beside it.
namespace {

using bench::median;
using bench::msSince;
using bench::timed;
using bench::verdict;
using bench::worst;

constexpr int kPrograms = 999;
constexpr int kPreferenceSets = 200;
constexpr int kVoiceFolders = 40;
constexpr int kScripts = 60;
constexpr int kPlaylists = 2000;
constexpr int kScriptLines = 30;
constexpr int kSelections = 200;
constexpr int kKeystrokes = 200;
constexpr int kMenuRefills = 50;
constexpr int kDrags = 10;

QString playlistName(int n) { return QString("Playlist %1").arg(n, 4, 10, QChar('0')); }

// Program files "NNN - Program NNN" with the editor's line layout.
void writeStation(const QString& music, const QString& preferences, std::mt19937& random) {
  const QStringList masks = {"SMTWTFS", "_MTWTF_", "S_____S", "SMTWTFSE", "SMTWTFS1"};
  const QStringList commands = {"play", "pick", "fill", "date"};
  QString notes;
  while (notes.size() < 2048) notes += "A line of notes about this program.<cr>";
  for (int n = 1; n <= kPrograms; ++n) {
    bench::ProgramText program;
    const int entries = 1 + int(random() % 4);
    for (int k = 0; k < entries; ++k) {
      program.startSlots << QString::number(random() % 48);
      program.masks << masks[int(random() % masks.size())];
    }
    for (int line = 0; line < kScriptLines; ++line)
      program.script << bench::scriptLine(commands[int(random() % commands.size())], "", "",
                                          playlistName(int(random() % kPlaylists)));
    program.lengthMins = 30 * (1 + int(random() % 4));
    program.preferenceSet = QString("Set %1").arg(int(random() % kPreferenceSets));
    program.voice = QString("Voice %1").arg(int(random() % kVoiceFolders));
    program.notes = notes;
    program.preScript = QString("Script %1.sh").arg(n % kScripts);
    bench::writeFile(music + QString("/Schedule/%1 - Program %1").arg(n, 3, 10, QChar('0')),
                     bench::programFileText(program));
  }
  for (int n = 0; n < kPreferenceSets; ++n)
    bench::writeFile(preferences + QString("/Preferences/Set %1").arg(n), "preferences\n");
  for (int n = 0; n < kVoiceFolders; ++n)
    QDir().mkpath(music + QString("/DJ Voices/Voice %1").arg(n));
  for (int n = 0; n < kScripts; ++n)
    bench::writeFile(music + QString("/Scripts/Script %1.sh").arg(n), "#!/bin/sh\n");
  for (int n = 0; n < kPlaylists; ++n) Module1::ExistingPlaylists << playlistName(n);
}

// One change of the list's selection, as a click makes it, and the events it posted.
void selectRows(ui::Listbox* list, const QList<int>& rows) {
  QItemSelection selection;
  for (int row : rows)
    selection.select(list->model()->index(row, 0),
                     list->model()->index(row, list->model()->columnCount() - 1));
  if (!rows.isEmpty())
    list->selectionModel()->setCurrentIndex(list->model()->index(rows.first(), 0),
                                            QItemSelectionModel::NoUpdate);
  list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  QApplication::processEvents();
}

// The selected rows dropped before a row: the move the list's drop handler makes (a drop
// is taken only from a drag of the list's own, which a program cannot start offscreen), and
// the repaint it posts.
void dropBefore(ProgramsPage& page, int row) {
  ui::Listbox* list = page.ProgramListBox;
  QList<int> selected;
  for (int k = 0; k < list->listCount(); ++k)
    if (list->selected(k)) selected << k;
  page.ProgramListBox_DragReorderRows(ProgramListEvents::MoveTarget(row, selected));
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  qputenv("QUILLSTONE_HOME", root.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::mt19937 random(109);
  const QString music = root.path() + "/Music/" + Module1::KVFolder;
  writeStation(music, root.path() + "/Preferences/" + Module1::KVFolder, random);
  Module1::ReadFormatSegmentSettings();
  Module1::BuildTimeArrays();
  Module1::RescanScripts();

  ProgramList& window = ProgramList::makeUnopened();
  window.Open();
  window.resize(1400, 900);
  window.show();
  QApplication::processEvents();
  ProgramsPage& page = *window.programsPage();
  ui::Listbox* list = page.ProgramListBox;
  page.ResetPrefSetMenu();
  Module1::PopulateMenus();
  QApplication::processEvents();

  std::printf(
      "program_editor: %zu programs, %d preference sets, %d voice folders, %lld scripts,"
      " %lld playlists, window %dx%d offscreen\n",
      Module1::FormatSet.size(), kPreferenceSets, kVoiceFolders,
      static_cast<long long>(Module1::Scripts.size()) - 1,
      static_cast<long long>(Module1::ExistingPlaylists.size()), window.width(), window.height());
  std::printf("  (no other tool edits these programs: there is no peer to time beside it)\n");

  // (a) Selections, and the two parts of the load timed on their own for the same programs.
  std::vector<double> loads, filters, scriptLists;
  for (int i = 0; i < kSelections; ++i) {
    const int row = int(random() % kPrograms);
    loads.push_back(timed([&] { selectRows(list, {row}); }));
    filters.push_back(timed([&] { page.ResetCheckButtonProgramsMenu(); }));
    scriptLists.push_back(timed([&] { page.BuildScriptList(row); }));
  }
  const double load = median(loads);
  std::printf(
      "(a) %d selections, selection change to the load's return with events served: "
      "median %.2f ms, worst %.2f ms (target median 30 ms) %s\n",
      kSelections, load, worst(loads), verdict(load, 30));
  std::printf(
      "    of it: Traffic filter refill median %.2f ms (%.0f%%), script list median "
      "%.2f ms (%.0f%%)\n",
      median(filters), load > 0 ? 100 * median(filters) / load : 0, median(scriptLists),
      load > 0 ? 100 * median(scriptLists) / load : 0);
  if (!page.ProgramNameField->isEnabled())
    std::printf(
        "    the editor stayed disabled: its load is not in this build, so (a) and (b) "
        "time no load and no write-back\n");

  // (b) Keystrokes in the name field of the selected program, typed and taken back.
  selectRows(list, {kPrograms / 2});
  page.TabPanel1->setCurrentIndex(0);
  // The focus first: taking it selects the whole name, which the cursor then leaves.
  QApplication::setActiveWindow(&window);
  page.ProgramNameField->setFocus();
  QApplication::processEvents();
  page.ProgramNameField->end(false);
  std::vector<double> keys;
  for (int i = 0; i < kKeystrokes; ++i) {
    const Qt::Key key = i % 2 == 0 ? Qt::Key_X : Qt::Key_Backspace;
    const QString text = key == Qt::Key_X ? QStringLiteral("x") : QStringLiteral("\b");
    keys.push_back(timed([&] {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
      QApplication::sendEvent(page.ProgramNameField, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
      QApplication::sendEvent(page.ProgramNameField, &release);
      QApplication::processEvents();
    }));
  }
  const double key = median(keys);
  std::printf(
      "(b) %d keystrokes in ProgramNameField: median %.3f ms, worst %.3f ms (target "
      "median 5 ms) %s\n",
      kKeystrokes, key, worst(keys), verdict(key, 5));

  // (c) The preference-set and voice menus refilled.
  std::vector<double> refills;
  for (int i = 0; i < kMenuRefills; ++i) refills.push_back(timed([&] { page.ResetPrefSetMenu(); }));
  const double refill = median(refills);
  std::printf(
      "(c) %d ResetPrefSetMenu with %d sets and %d voices: median %.3f ms, worst %.3f ms "
      "(target 10 ms) %s; rows %d and %d\n",
      kMenuRefills, kPreferenceSets, kVoiceFolders, refill, worst(refills), verdict(refill, 10),
      page.PreferenceSetMenu->count(), page.DJVoiceMenu->count());

  // (d) Ten rows, every 37th from row 100, dropped before row 20.
  std::vector<double> drags;
  int moved = 0;
  for (int i = 0; i < kDrags; ++i) {
    QList<int> rows;
    for (int k = 0; k < 10; ++k) rows << 100 + 37 * k + i;
    selectRows(list, rows);
    const auto first = Module1::FormatSet[static_cast<size_t>(rows.first())];
    drags.push_back(timed([&] { dropBefore(page, 20); }));
    if (Module1::FormatSet[20] == first) ++moved;
  }
  std::printf(
      "(d) %d drops of 10 selected rows before row 20: median %.2f ms, worst %.2f ms; "
      "%d of %d moved the programs\n",
      kDrags, median(drags), worst(drags), moved, kDrags);

  ProgramList::destroyInstance();
  return 0;
}

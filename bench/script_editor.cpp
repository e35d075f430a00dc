#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "BenchTiming.h"
#include "StationFiles.h"
#include "library/MenuLists.h"
#include "library/PopulateMenus.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "store/ScriptText.h"
#include "store/SystemServices.h"
#include "ui/programs/ProgramsPage.h"
#include "ui/script/ScriptTab.h"
#include "window/ProgramList.h"

// The script editor at work in the real window, offscreen at 1400 x 900: 999 programs whose
// scripts have 200 lines using every command, 200 user scripts, 100 stream profiles and
// 2,000 playlists. Timed (medians), with the longest the window went without an event-loop
// turn beside the keystrokes:
//   (a) the stored script to rows and back (target 10 ms together);
//   (b) one keystroke in MinimumField: the write-back, the layout and the refill of the seven
//       AppleScript menus and the stream menu, events served (target 5 ms);
//   (c) a paste of 200 lines, events served (target 20 ms);
//   (d) the playlist refill of 2,000 playlists into PlaylistMenu, FallbackplaylistMenu and
//       the voicework and Track Prep playlist menus (target 30 ms);
//   (e) one keystroke typed into PlaylistMenu (target 5 ms), the program audit of the 999
//       programs running once the typing pauses;
//   (f) the keystrokes of (b) again with every core kept busy (target 5 ms).
// The figures are printed beside their targets; a missed target does not fail the run. No
// other tool edits these scripts, so there is no peer to time beside it.
namespace {

constexpr int kLines = 200;
constexpr int kScripts = 200;
constexpr int kProfiles = 100;
constexpr int kPlaylists = 2000;
constexpr int kRounds = 100;
constexpr int kPrograms = 999;

using bench::median;
using bench::timed;
using bench::verdict;

QString playlistName(int n) { return QString("Playlist %1").arg(n, 4, 10, QChar('0')); }

// The library's playlists as the menus show them, with a count that `round` changes, so
// that every refill has new rows to put in.
void setPlaylists(int round) {
  Module1::ITPlaylists = {QString::fromUtf8("\u2022Break (silence)"),
                          QString::fromUtf8("\u2022Rotated Playlist")};
  Module1::ExistingPlaylists = Module1::ITPlaylists;
  for (int n = 0; n < kPlaylists; ++n) {
    Module1::ITPlaylists << QString("%1 [%2]").arg(playlistName(n)).arg(n + round % 2);
    Module1::ExistingPlaylists << playlistName(n);
  }
}

// A script line of every command in turn, with times, marks, playlists and tags.
QStringList scriptLines() {
  const QStringList commands = {
      "pick",   "fill",  "load", "play",  "time",  "date",  "date=",  "date-1",  "date-2", "date+1",
      "date+2", "month", "twin", "intro", "outro", "combo", "upnext", "podcast", "spot"};
  QStringList lines;
  for (int i = 0; i < kLines; ++i) {
    const QString command = commands[i % commands.size()];
    QStringList f(13);
    f[0] = command;
    f[1] = i % 3 == 0 ? "02:00" : "";
    f[2] = "12:00";
    f[3] = "16:00";
    f[4] = command == "spot" ? "2" : "ruat";
    f[5] = command == "spot" ? "3-News" : playlistName(i * 7 % kPlaylists);
    f[6] = playlistName(i * 11 % kPlaylists);
    f[7] = "a then h off";
    f[8] = QString("Script %1.sh").arg(i % kScripts);
    f[11] = "2,59:00";
    lines << f.join('\t') + '\t';
  }
  return lines;
}

void press(QWidget* field, Qt::Key k, const QString& text) {
  QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
  QApplication::sendEvent(field, &down);
  QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, text);
  QApplication::sendEvent(field, &up);
}

void key(QWidget* field, Qt::Key k, const QString& text) {
  press(field, k, text);
  QApplication::processEvents();
}

// Serves the event loop for a while, so that timers due meanwhile run.
void serve(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Keystrokes {
  double medianMs = 0;
  double blockedMs = 0;  // the longest the window went without an event-loop turn
};

// Keystrokes in `field`, a digit typed and taken back by turns, each delivered from the event
// loop as a person's key is, the loop served between them.
Keystrokes typeInto(QWidget* field, int count, Qt::Key k, const QString& text) {
  bench::LoopGap gap;
  std::vector<double> keys;
  for (int i = 0; i < count; ++i) {
    const bool type = i % 2 == 0;
    QTimer::singleShot(0, field, [&, type] {
      keys.push_back(timed(
          [&] { press(field, type ? k : Qt::Key_Backspace, type ? text : QStringLiteral("\b")); }));
    });
    serve(3);
  }
  return {median(keys), gap.longestMs()};
}

// Keeps every core busy while it lives: the machine of a station that encodes or streams.
class BusyCores {
 public:
  BusyCores() {
    // A pool of its own, so the application's jobs still find the global one free.
    pool_.setMaxThreadCount(QThread::idealThreadCount());
    for (int i = 0; i < QThread::idealThreadCount(); ++i)
      pool_.start([this] {
        volatile unsigned spin = 0;
        while (!stop_.load()) spin = spin + 1;
      });
  }
  ~BusyCores() {
    stop_ = true;
    pool_.waitForDone();
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

 private:
  std::atomic<bool> stop_ = false;
  QThreadPool pool_;
};

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  qputenv("QUILLSTONE_HOME", root.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::mt19937 random(23);
  const QString music = root.path() + "/Music/" + Module1::KVFolder;
  const QString preferences = root.path() + "/Preferences/" + Module1::KVFolder;
  bench::writePrograms(music, kPrograms, {"SMTWTFS"}, scriptLines(), "Script Program %1", random);
  for (int n = 0; n < kScripts; ++n)
    bench::writeFile(music + QString("/Scripts/Script %1.sh").arg(n), "#!/bin/sh\n");
  QByteArray profiles;
  for (int n = 0; n < kProfiles; ++n) profiles += QString("Profile %1\thost\r\n").arg(n).toUtf8();
  bench::writeFile(preferences + "/StreamProfiles", profiles);
  setPlaylists(0);
  for (int j = 1; j < Module1::SpotCategories.size(); ++j)
    Module1::SpotCategories[j] = QString("Category %1").arg(j);
  Module1::ReadFormatSegmentSettings();
  Module1::BuildTimeArrays();
  Module1::RescanScripts();

  ProgramList& window = ProgramList::makeUnopened();
  window.Open();
  window.resize(1400, 900);
  window.show();
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
  ProgramsPage& page = *window.programsPage();
  ScriptTab& tab = *page.script;
  page.ProgramListBox->setListIndex(0);
  page.TabPanel1->setCurrentIndex(1);
  QApplication::processEvents();
  FormatSegment& program = *Module1::FormatSet.at(0);
  std::printf(
      "script_editor: %lld programs of %d-line scripts, %lld scripts, %d stream profiles, %lld "
      "playlists, window %dx%d offscreen; %d rows shown\n",
      static_cast<long long>(Module1::FormatSet.size()), kLines,
      static_cast<long long>(Module1::Scripts.size()) - 1, kProfiles,
      static_cast<long long>(Module1::ExistingPlaylists.size()) - 2, window.width(),
      window.height(), tab.ScriptListBox->listCount());
  std::printf("  (no other tool edits these scripts: there is no peer to time beside it)\n");

  // (a) The stored script to rows and back.
  std::vector<double> conversions;
  const QString script = program.Script;
  for (int i = 0; i < kRounds; ++i)
    conversions.push_back(timed([&] {
      const QString back =
          ScriptText::fromRows(ScriptText::toRows(script, Module1::SpotCategories));
      if (back.isEmpty()) std::printf("empty\n");
    }));
  const double conversion = median(conversions);
  std::printf("(a) toRows + fromRows of %d lines: median %.3f ms (target 10 ms) %s\n", kLines,
              conversion, verdict(conversion, 10));

  // (b) Keystrokes in MinimumField of a pick line: a digit typed and taken back.
  tab.ScriptListBox->setListIndex(0);
  QApplication::processEvents();
  tab.MinimumField->setFocus();
  QApplication::processEvents();
  tab.MinimumField->end(false);
  const Keystrokes minimum =
      typeInto(tab.MinimumField, kRounds * 2, Qt::Key_1, QStringLiteral("1"));
  const double keystroke = minimum.medianMs;
  // Of it: the menu refill every action ends with, nothing to change in it.
  std::vector<double> unchanged;
  for (int i = 0; i < kRounds; ++i) unchanged.push_back(timed([] { Module1::PopulateMenus(); }));
  std::printf(
      "(b) %d keystrokes in MinimumField (AppleScript menu rows %d, stream rows %d): median "
      "%.3f ms (target 5 ms) %s; window blocked at most %.3f ms\n",
      kRounds * 2, tab.AppleScriptMenu->count(), tab.StreamMenu->count(), keystroke,
      verdict(keystroke, 5), minimum.blockedMs);
  std::printf("    of it: the menu refill with nothing to change, median %.3f ms (%.0f%%)\n",
              median(unchanged), keystroke > 0 ? 100 * median(unchanged) / keystroke : 0);

  // (c) 200 lines pasted after one row, then undone (untimed).
  QStringList pasted;
  for (int i = 0; i < kLines; ++i) pasted << QString("pick\t\t\t\ti\t%1").arg(playlistName(i));
  QGuiApplication::clipboard()->setText(pasted.join('\n'));
  std::vector<double> pastes;
  for (int i = 0; i < kRounds / 4; ++i) {
    tab.ScriptListBox->setListIndex(5);
    QApplication::processEvents();
    pastes.push_back(timed([&] {
      tab.AddScriptRows();
      QApplication::processEvents();
    }));
    tab.BacktoSnapshot();
    QApplication::processEvents();
  }
  const double paste = median(pastes);
  std::printf("(c) %d pastes of %d lines: median %.3f ms (target 20 ms) %s; %d rows after undo\n",
              kRounds / 4, kLines, paste, verdict(paste, 20), tab.ScriptListBox->listCount());

  // (d) The playlist refill, each time with new counts.
  std::vector<double> refills;
  for (int i = 0; i < kRounds / 4; ++i) {
    setPlaylists(i + 1);
    Module1::populateMenusState = 0;
    refills.push_back(timed([] { Module1::PopulateMenus(); }));
  }
  const double refill = median(refills);
  std::printf(
      "(d) %d playlist refills of %d playlists into the four menus: median %.3f ms (target "
      "30 ms) %s; PlaylistMenu rows %d\n",
      kRounds / 4, kPlaylists, refill, verdict(refill, 30), tab.PlaylistMenu->count());

  // (e) Keystrokes typed into PlaylistMenu of the pick line: a letter and a backspace by
  // turns; the audit of every program waits for the pause.
  tab.ScriptListBox->setListIndex(0);
  QApplication::processEvents();
  QLineEdit* playlistText = tab.PlaylistMenu->lineEdit();
  tab.PlaylistMenu->setFocus();
  QApplication::processEvents();
  playlistText->end(false);
  const Keystrokes typed = typeInto(playlistText, kRounds * 2, Qt::Key_X, QStringLiteral("x"));
  std::vector<double> audits;
  for (int i = 0; i < kRounds / 4; ++i) audits.push_back(timed([&] { page.AuditPlaylists(); }));
  bench::LoopGap pause;
  serve(600);
  std::printf(
      "(e) %d keystrokes in PlaylistMenu with %lld programs: median %.3f ms (target 5 ms) %s; "
      "window blocked at most %.3f ms while typing\n",
      kRounds * 2, static_cast<long long>(Module1::FormatSet.size()), typed.medianMs,
      verdict(typed.medianMs, 5), typed.blockedMs);
  std::printf(
      "    the program audit once the typing pauses: median %.3f ms, window blocked at most "
      "%.3f ms in the pause\n",
      median(audits), pause.longestMs());

  // (f) The keystrokes of (b) with every core busy.
  tab.MinimumField->setFocus();
  QApplication::processEvents();
  tab.MinimumField->end(false);
  Keystrokes loaded;
  {
    const BusyCores busy;
    loaded = typeInto(tab.MinimumField, kRounds * 2, Qt::Key_1, QStringLiteral("1"));
  }
  std::printf(
      "(f) %d keystrokes in MinimumField, %d cores kept busy: median %.3f ms (target 5 ms) %s; "
      "window blocked at most %.3f ms\n",
      kRounds * 2, QThread::idealThreadCount(), loaded.medianMs, verdict(loaded.medianMs, 5),
      loaded.blockedMs);

  ProgramList::destroyInstance();
  return 0;
}

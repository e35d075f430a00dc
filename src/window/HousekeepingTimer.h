#pragma once

#include <QList>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class ProgramList;
class QWidget;

namespace ui {
class Listbox;
class Shape;
}  // namespace ui

// The main window's housekeeping timer: what it calls of later parts of the window and
// the controls of other pages it touches.
namespace housekeeping {

// Work of later subsystems that the tick runs; each stays empty until its subsystem
// registers it, so the tick's flags and order hold already.
struct LaterWork {
  // The program list's preference-set and DJ-voice menus.
  std::function<void()> ResetPrefSetMenu;
  // The script editor's parameter and AppleScript menus (Module1::PopulateMenus).
  std::function<void()> PopulateMenus;
  // Loads the podcast channels (PodcastModule::Read).
  std::function<void()> ReadPodcasts;
  // Refills the silence sensor's input menu (SilenceSense::UpdateAudioInDevices).
  std::function<void()> UpdateAudioInDevices;
};
LaterWork& Later();

// The page controls the tick reaches, taken from the window's pages once they are built;
// a control a page does not have stays null and its step is skipped.
struct Controls {
  bool found = false;
  QPointer<QPlainTextEdit> ErrorsLogField;
  QPointer<QPlainTextEdit> SilenceLogField;
  QPointer<QProgressBar> TasksFileTransferProgressBar;
  QPointer<QLabel> TasksFileTransferStatusLabel;
  QPointer<QAbstractButton> TasksFileTransferRunButton;
  // Enabled again, in this order, when a followed transfer has ended.
  QList<QPointer<QWidget>> transferControls;
  QPointer<ui::Shape> ProgScriptRectangle;
  QPointer<QComboBox> SilenceSensorProfileMenu;
  QPointer<ui::Listbox> SilenceProfileListbox;

  void find(const ProgramList& window);
};

}  // namespace housekeeping

namespace Module1 {

// The housekeeping tick's menu refill state; 0 once the lists have been read again.
extern int populateMenusState;

}  // namespace Module1

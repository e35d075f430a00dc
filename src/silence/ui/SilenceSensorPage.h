#pragma once

#include <QObject>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

class QLabel;
class QProgressBar;
class QSlider;
struct MenuFill;

namespace Logging {
struct LogChange;
}

// The Silence Sensor page (panel value 8): profiles, input, thresholds and the silence log.
// The controls are members under their names, created in their order with their
// settings, then connected.
class SilenceSensorPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit SilenceSensorPage(QWidget* page);
  QWidget* page() const { return page_; }
  // Called when the window opens, after the week grid is built. Nothing to prepare yet: the
  // sensor's devices and profiles are read by the silence sensor itself.
  void Init() {}

  // Brings the silence log view up to date with its file's change.
  void ShowSilenceLog(const Logging::LogChange& change);
  // The menu refill's script rows in the error and recovery menus, each keeping its script;
  // the selected profile keeps the names it stores.
  void FillScriptMenus(const MenuFill& fill);
  // The profiles' names, in the order of the list.
  QStringList ProfileNames() const;

  // The profile list.
  ui::Listbox* SilenceProfileListbox = nullptr;
  ui::BevelButton* NewSilenceProfileButton = nullptr;
  ui::BevelButton* DeleteSilenceProfileButton = nullptr;

  // The sensor's settings and level.
  ui::BevelButton* SilenceButton = nullptr;
  QLabel* Label10 = nullptr;
  ui::PopupMenu* SilenceAudioInDevicesMenu = nullptr;
  QLabel* Label9 = nullptr;
  QSlider* SilencePlaythroughSlider = nullptr;
  QLabel* Label11 = nullptr;
  QProgressBar* audioLevelMeter = nullptr;
  QLabel* dbLabel = nullptr;
  QLabel* Label12 = nullptr;
  QSlider* SilenceThresholdSlider = nullptr;
  QLabel* dbLabel1 = nullptr;
  QLabel* Label13 = nullptr;
  ui::PopupMenu* SilenceDurationMenu = nullptr;
  QLabel* Label14 = nullptr;
  ui::Canvas* SilenceTimeCanvas = nullptr;
  QLabel* silenceDurationLabel = nullptr;

  // On error.
  QLabel* Label16 = nullptr;
  ui::Shape* Separator2 = nullptr;
  QLabel* Label15 = nullptr;
  ui::PopupMenu* SilenceOnErrorMenu = nullptr;
  ui::BevelButton* SilenceOnErrEdit = nullptr;
  ui::BevelButton* SilenceOnErrNew = nullptr;
  ui::Canvas* SilenceErrCanvas = nullptr;
  QLabel* LastErrLabel = nullptr;

  // On restore.
  QLabel* Label18 = nullptr;
  ui::Shape* Separator3 = nullptr;
  QLabel* Label17 = nullptr;
  ui::PopupMenu* SilenceOnRestoreMenu = nullptr;
  ui::BevelButton* SilenceOnRestoreEdit = nullptr;
  ui::BevelButton* SilenceOnRestoreNew = nullptr;
  QLabel* LastRestoreLabel = nullptr;

  // The sensor's log.
  QLabel* Label19 = nullptr;
  ui::Shape* Separator4 = nullptr;
  ui::BevelButton* BevelButton1 = nullptr;
  ui::TextArea* SilenceLogField = nullptr;

 private:
  void createProfileList();
  void createSettings();
  void createOnError();
  void createOnRestore();
  void createLog();
  void connectHandlers();

  QWidget* page_;
};

#pragma once

#include <QObject>

#include "silence/SilenceDisplay.h"
#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QSlider;
class QTimer;
struct MenuFill;
class QPainter;
class SilenceProfileClass;

namespace Logging {
struct LogChange;
}

// The Silence Sensor page (panel value 8): profiles, input, thresholds and the silence log.
// The controls are members under their names, created in their order with their
// settings, then connected.
class SilenceSensorPage : public QObject, public SilenceDisplay {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit SilenceSensorPage(QWidget* page);
  // The sensor shows nothing more once the page is gone.
  ~SilenceSensorPage() override;
  QWidget* page() const { return page_; }
  // Called when the window opens, after the week grid is built: the sensor lists its
  // inputs and takes `levelTimer` for its ticks.
  void Init(QTimer* levelTimer);

  // Brings the silence log view up to date with its file's change.
  void ShowSilenceLog(const Logging::LogChange& change);
  // The menu refill's script rows in the error and recovery menus, each keeping its script;
  // the selected profile keeps the names it stores.
  void FillScriptMenus(const MenuFill& fill);

  // What the sensor shows (SilenceDisplay).
  void ShowButton(bool down) override;
  int MeterValue() const override;
  void SetMeterValue(int value) override;
  bool MeterEnabled() const override;
  void SetMeterEnabled(bool enabled) override;
  void SetLevelText(const QString& text) override;
  QString QuietText() const override;
  void SetQuietText(const QString& text) override;
  void RepaintBar() override;
  void ShowAlarm(const QString& lastError) override;
  void ShowRestore(const QString& lastRestore) override;
  void SetDeviceRows(const QList<platform::AudioInputDevice>& devices) override;
  int DeviceRow() const override;
  void SelectDeviceRow(int row) override;
  void ShowInputNotice(const QString& text) override;
  void ShowProfiles() override;
  void RepaintList() override;
  void SelectProfileRow(int row) override;

  // Set while the page loads a profile or refills a menu: its change handlers write
  // nothing back.
  bool SilenceProfileListboxChanging = false;

  // The handlers.
  void SilenceAudioInDevicesMenu_Change();
  void SilencePlaythroughSlider_ValueChanged();
  void SilenceButton_Action();
  void SilenceThresholdSlider_ValueChanged();
  void SilenceDurationMenu_Change();
  void SilenceProfileListboxChange();
  void SilenceProfileListbox_CellTextChange(const QString& text);
  // A keystroke or paste in the name editor that no profile file could hold: the reason
  // shows at the editor and is logged.
  void SilenceProfileName_Refused(QLineEdit* editor, const QString& reason);
  void NewSilenceProfileButton_Action();
  void DeleteSilenceProfileButton_Action();
  void SilenceOnErrorMenu_Change();
  void SilenceOnRestoreMenu_Change();
  void SilenceOnErrEdit_Action();
  void SilenceOnRestoreEdit_Action();
  void SilenceOnErrNew_Action();
  void SilenceOnRestoreNew_Action();
  void BevelButton1_Action();
  // Moves the selected rows before `target` (a position in the rows without them), the
  // profiles with them; false when nothing moved.
  bool SilenceProfileListbox_DragReorderRows(int target);
  // The quiet-time bar.
  void SilenceTimeCanvas_Paint(QPainter& g);
  // The row's stripe and the watched profile's picture.
  void SilenceProfileListbox_CellBackgroundPaint(QPainter& g, int row);
  void SilenceProfileListbox_CellTextPaint(QPainter& g, int row);

  // The profile list.
  ui::Listbox* SilenceProfileListbox = nullptr;
  ui::BevelButton* NewSilenceProfileButton = nullptr;
  ui::BevelButton* DeleteSilenceProfileButton = nullptr;

  // The sensor's settings and level.
  ui::BevelButton* SilenceButton = nullptr;
  QLabel* InputNoticeLabel = nullptr;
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
  void clearEditor();
  void loadProfile(SilenceProfileClass& p);
  void selectScript(ui::PopupMenu* menu, ui::BevelButton* edit, const QString& name);
  void scriptMenuChanged(ui::PopupMenu* menu, ui::BevelButton* edit, bool restore);
  void newScript(ui::PopupMenu* menu, ui::BevelButton* edit, bool restore);
  // The width of the quiet-time bar's filled part now (0 with none shown).
  int barWidth() const;

  QWidget* page_;
  // The filled width the bar was last drawn with; -1 before its first drawing.
  int drawnBarWidth_ = -1;
  // The last refusal of a name logged.
  QString lastNameRefusal_;
};

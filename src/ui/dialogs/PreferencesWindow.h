#pragma once

#include <QDialog>
#include <QString>
#include <utility>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ui {
class BevelButton;
class TextField;
}  // namespace ui

// "Quillstone Scheduler Preferences": the application-wide settings. It loads the settings
// when it opens; OK stores them all, writes the preferences file, recomputes the next
// automatic build and updates the lead-time label; Cancel, Escape and the close box store
// nothing. Application-modal, one at a time, deleted when it closes.
class PreferencesWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 490;
  static constexpr int kHeight = 500;
  // The height without the library rows (the framework road), whose place the controls
  // anchored at the bottom take.
  static constexpr int kShortHeight = 335;

  // The open window, or a new one centred on `mainWindow`; returns at once.
  static PreferencesWindow* Show(QWidget* mainWindow);
  static PreferencesWindow* Existing();

  // The path rewriting as the field shows it: the search text, a blank and the
  // replacement, trimmed; a part holding blanks stands in double quotes.
  static QString LibraryPathFieldText(const QString& search, const QString& replace);
  // The field's text back as (search, replacement): split at every blank, except within
  // double quotes that open a part; an unclosed quote takes the rest as one part. Parts
  // after the second are dropped.
  static std::pair<QString, QString> SplitLibraryPathField(const QString& text);

  bool opening = false;

  QLabel* Label1 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QCheckBox* UpdateCheckbox = nullptr;
  QCheckBox* MonitorDJCheckbox = nullptr;
  QCheckBox* betaCheckbox = nullptr;
  QCheckBox* FadeiTunesCheckbox = nullptr;
  ui::TextField* schBMinsField = nullptr;
  QCheckBox* OpenAudioFilesToGetTimesCheckbox = nullptr;
  QPushButton* DefaultButton = nullptr;
  QCheckBox* UseComposerSeparationCheckbox = nullptr;
  QLabel* iTunesXMLLocationLabel = nullptr;
  QLabel* LibraryPathReplaceLabel = nullptr;
  ui::TextField* LibraryPathReplaceField = nullptr;
  QLabel* LibraryReplaceDescLabel = nullptr;
  QRadioButton* UseiTunesPreferencesButton = nullptr;
  QRadioButton* CustomButton = nullptr;
  QCheckBox* CheckForUnscheduledCheckBox = nullptr;
  QLabel* AudioEditorsLabel = nullptr;
  ui::BevelButton* AudioEditor1Button = nullptr;

  void OKButton_Action();
  void CancelButton_Action();
  void DefaultButton_Action();
  void UseiTunesPreferencesButton_Action();
  void CustomButton_Action();
  void AudioEditor1Button_Action();
  void Event_Open();

 protected:
  void reject() override;

 private:
  PreferencesWindow(QWidget* mainWindow);
  void buildControls();
  void FadeiTunesCheckbox_Open();
  void UseiTunesPreferencesButton_Open();
  void CustomButton_Open();
  void centreOn(const QWidget* mainWindow);
  void loadLibraryRows();

  QWidget* mainWindow_;
};

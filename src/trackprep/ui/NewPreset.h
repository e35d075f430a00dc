#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TrackPrepPage;

namespace ui {
class TextField;
}

// The preset name dialog, a window-modal sheet on the main window: a new preset's name,
// or a new name for the selected user preset (the prompt beginning "Rename" says which).
// OK stores the page's current settings in the preset, rebuilds the preset menus and
// selects the preset's row; the opener writes the presets file.
class NewPreset : public QDialog {
  Q_OBJECT

 public:
  explicit NewPreset(TrackPrepPage& page);

  ui::TextField* TextField1 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* OKButton = nullptr;

  // The prompt that puts the dialog in its renaming form.
  static inline const QString kRenamePrompt = QStringLiteral("Rename to");

 private:
  void TextField1_TextChange();
  void OKButton_Action();
  bool renaming() const;
  // The typed name with TAB, CR and LF as blanks, which the presets file cannot hold.
  QString typedName() const;
  // A user preset of that name exists (letter case ignored).
  static bool nameTaken(const QString& name);
  // Rebuilds the menus, selects the preset's row (after the built-ins, so a user preset
  // named like one is found in its own row), enables Remove and Rename, and closes.
  void finish(const QString& name);

  TrackPrepPage& page_;
};

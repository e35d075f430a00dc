#pragma once

#include <QFileDialog>
#include <QString>

// The open panel for a file or a folder: it lists every file and folder, and its action
// button takes a selected folder as the choice instead of entering it (a double click
// still enters a folder). The caller gives the title and the action button's caption,
// shows it modally and reads chosenItem().
class VeriDevovFIDialog : public QFileDialog {
  Q_OBJECT

 public:
  VeriDevovFIDialog(QWidget* parent, const QString& title, const QString& actionButton);

  // The file or folder chosen; empty when the panel was cancelled.
  QString chosenItem() const { return chosen_; }

  void accept() override;

 private:
  // Qt shows "Open" on the action button while a folder is selected; here the button
  // keeps the caller's caption, since it takes the folder.
  void keepActionCaption();

  QString actionButton_;
  QString chosen_;
};

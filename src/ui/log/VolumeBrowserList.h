#pragma once

#include <QStringList>

#include "ui/controls/Listbox.h"

class QPlainTextEdit;
class QStandardItem;

// The log history browser: folders and ".log" files of the log folder as a tree whose
// folders are listed only when opened. Selecting a file shows it in the file view; a
// contextual click offers "Show in Finder" for the selected row. Every row's tag is the
// absolute path of its file or folder.
class VolumeBrowserList : public ui::Listbox {
  Q_OBJECT

 public:
  explicit VolumeBrowserList(QWidget* parent);

  // The text area that shows the selected file.
  void setFileView(QPlainTextEdit* view) { fileView_ = view; }

  // Appends a row under parent (nullptr: top level).
  QStandardItem* addFolderRow(QStandardItem* parent, const QString& name, const QString& path);
  QStandardItem* addFileRow(QStandardItem* parent, const QString& name, const QString& path);
  bool isFolderRow(const QStandardItem* item) const;
  // The absolute path in a row's tag; empty for none.
  static QString rowPath(const QStandardItem* item);
  // The selected row, or nullptr.
  QStandardItem* selectedItem() const;
  // Rows as shown from the top (children of open folders under them).
  QList<QStandardItem*> shownRows() const;
  // Opens a folder row, listing it afresh; selects a row (showing its file).
  void openRow(QStandardItem* item);
  void selectRow(QStandardItem* item);

  void Event_ExpandRow(const QModelIndex& index);
  void Event_Change();
  // True when the click was a contextual one on a list with a selected row: the menu was
  // offered and the list does nothing else with the click.
  bool Event_MouseDown(const QPoint& globalPos, bool contextual);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void dropChildren(QStandardItem* folder);
  void showFile(const QString& text);

  QPlainTextEdit* fileView_ = nullptr;
  bool loggedCut_ = false;
};

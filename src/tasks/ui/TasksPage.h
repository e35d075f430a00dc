#pragma once

#include <QObject>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

class QLabel;
class QProgressBar;

// The Tasks page (panel value 7): timed tasks and their file transfer.
// The controls are members under their names, created in their order with their
// settings, then connected.
class TasksPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit TasksPage(QWidget* page);
  QWidget* page() const { return page_; }

  ui::Listbox* TasksListBox = nullptr;
  QProgressBar* TasksFileTransferProgressBar = nullptr;
  QLabel* TasksFileTransferStatusLabel = nullptr;

 private:
  QWidget* page_;
};

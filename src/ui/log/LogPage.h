#pragma once

#include <QObject>

#include "ui/controls/Controls.h"
#include "ui/controls/Listbox.h"

class QTabWidget;

// The Log page (panel value 3): the run's log, the error log and the log history browser.
// The controls are members under their names, created in their order with their
// settings, then connected.
class LogPage : public QObject {
  Q_OBJECT

 public:
  // page: the container (with its AnchorLayout) the controls go on.
  explicit LogPage(QWidget* page);
  QWidget* page() const { return page_; }

  QTabWidget* LogTabPanel = nullptr;
  ui::TextArea* LogField1 = nullptr;
  ui::TextArea* ErrorsLogField = nullptr;
  ui::Listbox* LogHistoricalListBox = nullptr;
  ui::BevelButton* LogAllListRefresh = nullptr;
  ui::TextArea* LogAllField = nullptr;

 private:
  QWidget* page_;
};

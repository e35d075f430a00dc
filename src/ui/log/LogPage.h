#pragma once

#include <QObject>
#include <QString>

#include "ui/controls/Controls.h"
#include "ui/log/VolumeBrowserList.h"

class QTabWidget;
class QTimer;

namespace Logging {
struct LogChange;
}

// The Log page (panel value 3): the run's log, the error log and the log history browser.
// The controls are members under their names, created in their order with their
// settings, then connected.
class LogPage : public QObject {
  Q_OBJECT

 public:
  static constexpr int kBrowseAllTab = 2;
  // How soon new lines of the run's log reach LogField1: a few times a second, so a
  // build's stream of lines costs the view a few inserts and redraws a second.
  static constexpr int kFlushMs = 200;

  // page: the container (with its AnchorLayout) the controls go on.
  explicit LogPage(QWidget* page);
  QWidget* page() const { return page_; }

  // Refills the log history browser and selects again what was selected.
  void PopulateBrowseLogs();
  void LogTabPanel_Change(int tab);
  void LogAllListRefresh_Action();
  // The application came to the front: the browser is refilled while its tab is chosen.
  void ApplicationActivated();
  // Brings the error log view up to date with its file's change.
  void ShowErrorLog(const Logging::LogChange& change);
  // Chooses the tab of the run's log.
  void ShowRunLogTab();

  QTabWidget* LogTabPanel = nullptr;
  ui::TextArea* LogField1 = nullptr;
  ui::TextArea* ErrorsLogField = nullptr;
  VolumeBrowserList* LogHistoricalListBox = nullptr;
  ui::BevelButton* LogAllListRefresh = nullptr;
  ui::TextArea* LogAllField = nullptr;

 private:
  void connectHandlers();
  void showOnScreenText(const QString& text);
  void appendOnScreenLine(const QString& lineWithCr);
  void scheduleFlush();
  void flushOnScreenLines();
  QStringList selectionPath() const;

  QWidget* page_;
  // The on-screen log's text as LogField1 shows it or is about to (CR-separated), to
  // tell a cut of its oldest lines from a new text.
  QString shownLog_;
  // Lines of shownLog_ not yet in the view (they go in at the next turn of the loop).
  QString pendingLines_;
  QTimer* flushTimer_ = nullptr;
};

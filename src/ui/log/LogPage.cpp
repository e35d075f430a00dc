#include "ui/log/LogPage.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardItem>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include "log/LogFollower.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "platform/Folders.h"
#include "store/Module1.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/LogView.h"
#include "ui/resources/Pictures.h"

namespace {

constexpr QChar kCr(u'\r');

// The on-screen log separates and ends its lines with CR; the view shows line breaks.
QString viewText(QString text) {
  if (text.endsWith(kCr)) text.chop(1);
  return text.replace(kCr, u'\n');
}

// A read-only log view in the fixed font, black on white.
void setUpLogView(ui::TextArea* view, bool horizontalScrolling) {
  view->setReadOnly(true);
  // Nothing is edited here, so no undo history grows with every line.
  view->setUndoRedoEnabled(false);
  view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  view->setFont(ui::fixedFont(11));
  view->setHorizontalScrolling(horizontalScrolling);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setFrameShape(QFrame::StyledPanel);
  QPalette colours = view->palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  view->setPalette(colours);
}

}  // namespace

LogPage::LogPage(QWidget* page) : QObject(page), page_(page) {
  LogTabPanel = ui::place(new QTabWidget(page), QStringLiteral("LogTabPanel"),
                          QRect(7, 41, 1038, 593), ui::kAllSides);
  LogTabPanel->setFont(ui::systemFont(13));
  QWidget* scheduler =
      ui::addTabPage(LogTabPanel, QStringLiteral("Scheduler"), QStringLiteral("LogSchedulerTab"));
  QWidget* errors =
      ui::addTabPage(LogTabPanel, QStringLiteral("Errors"), QStringLiteral("LogErrorsTab"));
  QWidget* browse =
      ui::addTabPage(LogTabPanel, QStringLiteral("Browse All"), QStringLiteral("LogBrowseAllTab"));
  // The tab panel's font is for its tabs; its members keep the window's.
  for (QWidget* tab : {scheduler, errors, browse}) tab->setFont(ui::systemFont(11));

  LogField1 = ui::place(new ui::TextArea(scheduler), QStringLiteral("LogField1"),
                        QRect(27, 79, 998, 542), ui::kAllSides);
  setUpLogView(LogField1, true);

  ErrorsLogField = ui::place(new ui::TextArea(errors), QStringLiteral("ErrorsLogField"),
                             QRect(27, 79, 998, 542), ui::kAllSides);
  setUpLogView(ErrorsLogField, false);

  LogHistoricalListBox =
      ui::place(new VolumeBrowserList(browse), QStringLiteral("LogHistoricalListBox"),
                QRect(27, 79, 185, 542), ui::kLeftTopBottom);
  LogHistoricalListBox->setFrameShape(QFrame::StyledPanel);

  LogAllListRefresh = ui::place(new ui::BevelButton(browse, ui::BevelButton::Push),
                                QStringLiteral("LogAllListRefresh"), QRect(211, 79, 20, 20));
  LogAllListRefresh->setIcon(QIcon(Pictures::refresh_icon()));
  LogAllListRefresh->setIconSize(QSize(16, 16));
  LogAllListRefresh->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // A picture without a caption keeps its 20-point box.
  if (auto* layout = dynamic_cast<ui::AnchorLayout*>(browse->layout()))
    layout->setGrowToFit(LogAllListRefresh, false, false);
  LogAllListRefresh->setAutoRaise(true);
  LogAllListRefresh->setFocusPolicy(Qt::NoFocus);

  LogAllField = ui::place(new ui::TextArea(browse), QStringLiteral("LogAllField"),
                          QRect(230, 79, 795, 542), ui::kAllSides);
  setUpLogView(LogAllField, false);
  LogHistoricalListBox->setFileView(LogAllField);

  LogTabPanel->setCurrentIndex(0);
  connectHandlers();
}

void LogPage::connectHandlers() {
  // The view takes the lines at most every kFlushMs: laying out and drawing it after
  // every line of a build would cost more than the build's own work.
  flushTimer_ = new QTimer(this);
  flushTimer_->setSingleShot(true);
  flushTimer_->setInterval(kFlushMs);
  connect(flushTimer_, &QTimer::timeout, this, [this] {
    flushOnScreenLines();
    ScrollLogViewToEnd(LogField1);
  });
  connect(LogTabPanel, &QTabWidget::currentChanged, this, &LogPage::LogTabPanel_Change);
  connect(LogAllListRefresh, &QToolButton::clicked, this, &LogPage::LogAllListRefresh_Action);
  // The run's log as it stands (what the last run left is loaded at start-up), then
  // every change of it.
  OnScreenLog& log = Logging::OnScreen();
  showOnScreenText(log.text());
  connect(&log, &OnScreenLog::textReplaced, this, &LogPage::showOnScreenText);
  connect(&log, &OnScreenLog::lineAppended, this, &LogPage::appendOnScreenLine);
}

void LogPage::showOnScreenText(const QString& text) {
  // A cut of the oldest lines drops them from the top; anything else is shown anew.
  const qsizetype dropped = shownLog_.size() - text.size();
  if (dropped > 0 && !text.isEmpty() && shownLog_.at(dropped - 1) == kCr &&
      QStringView(shownLog_).mid(dropped) == text) {
    flushOnScreenLines();
    const qsizetype lines = QStringView(shownLog_).left(dropped).count(kCr);
    // One jump to the first kept line: a cursor stepped line by line lays out each line.
    QTextDocument* document = LogField1->document();
    QTextCursor cursor(document);
    cursor.setPosition(document->findBlockByNumber(static_cast<int>(lines)).position(),
                       QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  } else {
    pendingLines_.clear();
    LogField1->setPlainText(viewText(text));
  }
  shownLog_ = text;
  scheduleFlush();
}

void LogPage::appendOnScreenLine(const QString& lineWithCr) {
  // A build logs many lines at a time: they go into the view together, and the view
  // moves to its end once.
  pendingLines_ += lineWithCr;
  shownLog_ += lineWithCr;
  scheduleFlush();
}

void LogPage::scheduleFlush() {
  if (!flushTimer_->isActive()) flushTimer_->start();
}

void LogPage::flushOnScreenLines() {
  if (pendingLines_.isEmpty()) return;
  // The first lines of an empty log fill the view's one empty line.
  const bool viewEmpty = shownLog_.size() == pendingLines_.size();
  QTextCursor cursor(LogField1->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(viewEmpty ? viewText(pendingLines_)
                              : QLatin1Char('\n') + viewText(pendingLines_));
  pendingLines_.clear();
}

void LogPage::LogTabPanel_Change(int tab) {
  if (tab == kBrowseAllTab) PopulateBrowseLogs();
}

void LogPage::LogAllListRefresh_Action() { PopulateBrowseLogs(); }

void LogPage::ApplicationActivated() {
  if (LogTabPanel->currentIndex() == kBrowseAllTab) PopulateBrowseLogs();
}

QStringList LogPage::selectionPath() const {
  const QString path = VolumeBrowserList::rowPath(LogHistoricalListBox->selectedItem());
  QStringList names;
  if (path.isEmpty() || !QFileInfo::exists(path)) return names;
  // Up to three names, highest first, stopping below the data folder's default name.
  QFileInfo item(path);
  for (int taken = 0; taken < 3 && !item.fileName().isEmpty(); ++taken) {
    if (item.fileName().compare(QLatin1String("Quillstone"), Qt::CaseInsensitive) == 0) break;
    names.prepend(item.fileName());
    item = QFileInfo(item.absolutePath());
  }
  return names;
}

void LogPage::PopulateBrowseLogs() {
  VolumeBrowserList* list = LogHistoricalListBox;
  list->setUpdatesEnabled(false);
  const QStringList restore = selectionPath();
  list->deleteAllRows();
  const QString folder = Logging::LogsFolder();
  platform::Folders::ensure(folder);
  const QDir dir(folder);
  // Of the folders only the scheduler's daily logs and Quillstone DJ's play logs.
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString name = entry.fileName();
    if (name.compare(QLatin1String("Play Logs"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Scheduler"), Qt::CaseInsensitive) == 0)
      list->addFolderRow(nullptr, name, entry.absoluteFilePath());
  }
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::Name))
    if (entry.fileName().endsWith(QLatin1String(".log"), Qt::CaseInsensitive))
      list->addFileRow(nullptr, entry.fileName(), entry.absoluteFilePath());

  for (const QString& name : restore) {
    QStandardItem* match = nullptr;
    for (QStandardItem* row : list->shownRows()) {
      if (row->text().compare(name, Qt::CaseInsensitive) == 0) {
        match = row;
        break;
      }
    }
    if (!match) continue;
    if (!list->isFolderRow(match)) {
      list->selectRow(match);
      break;
    }
    list->openRow(match);
  }
  list->setUpdatesEnabled(true);
}

void LogPage::ShowErrorLog(const Logging::LogChange& change) {
  ShowLogChange(ErrorsLogField, change);
}

void LogPage::ShowRunLogTab() { LogTabPanel->setCurrentIndex(0); }

// The window's part of quitting: its saves, each on its own, around leaving full screen.
#include <QApplication>
#include <QElapsedTimer>

#include "store/Module1.h"
#include "store/Stores.h"
#include "ui/mainwindow/ProgramList.h"

namespace {

const char* const kDateChooserTitle = "Choose Date";

}  // namespace

const QStringList& ProgramList::QuitSavesBeforeFullScreen() {
  static const QStringList stores = {QStringLiteral("presets")};
  return stores;
}

const QStringList& ProgramList::QuitSavesAfterFullScreen() {
  // The on-screen log last: with IsQuitting set its save first logs the quit banner.
  static const QStringList stores = {QStringLiteral("silence profiles"), QStringLiteral("tasks"),
                                     QStringLiteral("preferences"), QStringLiteral("last log")};
  return stores;
}

void ProgramList::Event_CancelClose(bool appQuitting) {
  if (QWidget* front = QApplication::activeWindow();
      front && front != this && front->windowTitle() == QLatin1String(kDateChooserTitle))
    front->close();
  if (!appQuitting) {
    // The window is never destroyed by a close: it hides and keeps every page's state.
    hide();
    return;
  }
  Module1::IsQuitting = true;
  quitting_ = true;
  saveAtQuit(QuitSavesBeforeFullScreen());
  leaveFullScreen();
  saveAtQuit(QuitSavesAfterFullScreen());
  hide();
}

void ProgramList::saveAtQuit(const QStringList& stores) {
  // Before start-up has read the stores, saving would write the defaults over them.
  if (!Module1::alreadyrunning) return;
  // Each store is saved on its own; a failure is logged under the store's name and the
  // next one still runs, so one failing save loses no other store.
  for (const QString& name : stores) store::SaveStores({name});
}

void ProgramList::leaveFullScreen() {
  if (!isFullScreen()) return;
  setWindowState(windowState() & ~Qt::WindowFullScreen);
  // The saves wait until the window has left full screen, two seconds at most.
  QElapsedTimer waited;
  waited.start();
  while (isFullScreen() && waited.elapsed() < kFullScreenLeaveMs)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

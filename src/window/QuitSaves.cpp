// The window's part of quitting: its saves, each on its own, around leaving full screen.
#include <QApplication>
#include <QElapsedTimer>

#include "store/Module1.h"
#include "store/Stores.h"
#include "window/ProgramList.h"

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

namespace {

// Watches the window for the platform's answer to leaving full screen: new bounds or a
// state change that arrives after the request.
class FullScreenLeaveWatch : public QObject {
 public:
  explicit FullScreenLeaveWatch(QWidget* window) : window_(window) {
    window_->installEventFilter(this);
  }
  ~FullScreenLeaveWatch() override { window_->removeEventFilter(this); }
  // Set while the request itself runs: Qt reports the new state at once, the platform later.
  bool requesting = false;
  bool arrived = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && !requesting) {
      switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::WindowStateChange: arrived = true; break;
        default: break;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
};

}  // namespace

void ProgramList::leaveFullScreen() {
  if (!isFullScreen()) return;
  FullScreenLeaveWatch watch(this);
  watch.requesting = true;
  setWindowState(windowState() & ~Qt::WindowFullScreen);
  watch.requesting = false;
  // The saves wait until the platform has taken the window out of full screen, two seconds
  // at most.
  QElapsedTimer waited;
  waited.start();
  while (!watch.arrived && waited.elapsed() < kFullScreenLeaveMs)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

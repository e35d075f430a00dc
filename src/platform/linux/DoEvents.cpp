/*
 * Lets Qt events run during long work; on threads other than the application's, DoEvents() does
 * nothing.
 */
#include "platform/DoEvents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace platform {

void DoEvents() {
  if (QCoreApplication::instance() && QThread::currentThread() == qApp->thread())
    QCoreApplication::processEvents();
}

void PauseWithEvents(int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!deadline.hasExpired()) {
    // Short sleeps keep events flowing without overshooting the deadline much.
    QThread::msleep(std::min<qint64>(10, std::max<qint64>(1, deadline.remainingTime())));
    DoEvents();
  }
}

}  // namespace platform

#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

// Serves the event loop until `done` holds or `ms` have passed; whether it holds.
template <typename Done>
bool serveUntil(Done done, int ms = 10000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include "support/TestStation.h"
#include "trackprep/TrackPrepRun.h"

namespace {

class TrackPrepRunTest : public TestStation {
 protected:
  // Serves the event loop until the queue is empty (or 30 s pass on a loaded machine).
  static bool drainJobs() {
    QDeadlineTimer deadline(30000);
    while (trackprep::JobsPending() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !trackprep::JobsPending();
  }
};

// A job asked for while another works runs after it, never inside it, in the order asked.
TEST_F(TrackPrepRunTest, jobsRunOneAtATimeInTheOrderAsked) {
  QStringList order;
  trackprep::QueueJob("first", [&] {
    order << "first begins";
    trackprep::QueueJob("second", [&] { order << "second"; });
    trackprep::QueueJob("third", [&] { order << "third"; });
    // The file loop lets events in: a queued job must not start here.
    QCoreApplication::processEvents();
    order << "first ends";
  });
  EXPECT_TRUE(order.isEmpty()) << "a job starts from the event loop, not from the request";
  ASSERT_TRUE(drainJobs());
  EXPECT_EQ(order, (QStringList{"first begins", "first ends", "second", "third"}));
}

}  // namespace

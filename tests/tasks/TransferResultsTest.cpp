#include <gtest/gtest.h>

#include <QThread>

#include "tasks/TransferResults.h"

// Ended transfers wait as results of their own until the housekeeping tick takes them.
namespace {

class TransferResults : public ::testing::Test {
 protected:
  void SetUp() override { FTModule::ResetTransferState(); }
  void TearDown() override { FTModule::ResetTransferState(); }
};

TEST_F(TransferResults, eachEndedTransferIsTakenOnceWithItsOwnName) {
  EXPECT_TRUE(FTModule::TakeResults().isEmpty());
  FTModule::HandOverResult({"Upload Logs", true, "Success!"});
  // A second transfer ends before the tick: the first keeps its name and status.
  QThread* thread = QThread::create([] {
    FTModule::HandOverResult({"Fetch News", false, "Login denied (67)"});
  });
  thread->start();
  ASSERT_TRUE(thread->wait(5000));
  delete thread;

  const QList<FTModule::TransferResult> results = FTModule::TakeResults();
  ASSERT_EQ(results.size(), 2);
  EXPECT_EQ(results[0].TaskName, "Upload Logs");
  EXPECT_TRUE(results[0].followed);
  EXPECT_FALSE(results[0].failed());
  EXPECT_EQ(results[1].TaskName, "Fetch News");
  EXPECT_FALSE(results[1].followed);
  EXPECT_TRUE(results[1].failed());
  EXPECT_TRUE(FTModule::TakeResults().isEmpty());
}

}  // namespace

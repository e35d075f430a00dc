/*
 * Checks how registered stores are read and saved by name, using fake steps that note each call
 * and then succeed, fail or throw as told. The list under test is process-wide, so the fixture
 * empties it before and after each test. The calls show which steps ran and in what order, and the
 * errors show what was logged. A failed read leaves a mark on the store that blocks its saves
 * until a later read succeeds.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

#include "store/LogHook.h"
#include "store/Stores.h"
#include "support/QtPrinters.h"

namespace {

// Stores that record what the list asks of them and answer as told.
class StoreList : public ::testing::Test {
 protected:
  void SetUp() override {
    store::ResetStores();
    LogHook::Install({}, [this](const QString& line) { errors.append(line); });
  }
  // The hook holds a pointer to this fixture, so it must be taken out before the fixture is
  // destroyed.
  void TearDown() override {
    LogHook::Install({}, {});
    store::ResetStores();
  }

  // `how`: "ok", "fail" or "throw".
  store::StoreStep step(const QString& what, const QString& how) {
    // The call is noted before the outcome, so a step that fails or throws still shows as having
    // run. An empty StoreResult counts as success.
    return [this, what, how]() -> store::StoreResult {
      calls.append(what);
      if (how == "throw") throw std::runtime_error("disk gone");
      if (how == "fail") return {false, "no room"};
      return {};
    };
  }
  // Adding a name again replaces its steps, which lets a test turn a failing read into a good one.
  void add(const QString& name, const QString& read, const QString& save) {
    store::RegisterStore(name, step(name + " read", read), step(name + " save", save));
  }

  QStringList calls, errors;
};

}  // namespace

TEST_F(StoreList, eachStoreRunsOnItsOwnInTheOrderNamedAndUnknownNamesAreSkipped) {
  add("programs", "ok", "throw");
  add("traffic", "ok", "fail");
  add("preferences", "ok", "ok");
  // The order of the request counts, not that of registration. "Programs" finds "programs" in
  // spite of the capital, and the unknown "tasks" does not make the result false.
  EXPECT_TRUE(store::ReadStores({"preferences", "tasks", "Programs", "traffic"}));
  EXPECT_EQ(calls, QStringList({"preferences read", "programs read", "traffic read"}));
  calls.clear();
  // One exception and one returned failure make the result false, yet the stores after them are
  // still saved.
  EXPECT_FALSE(store::SaveStores({"programs", "podcasts", "traffic", "preferences"}));
  EXPECT_EQ(calls, QStringList({"programs save", "traffic save", "preferences save"}));
  EXPECT_EQ(errors, QStringList({"Could not save the store \"programs\": disk gone",
                                 "Could not save the store \"traffic\": no room"}));
}

TEST_F(StoreList, aStoreWhoseReadFailedIsNeverSavedOverAndThatIsLoggedOnce) {
  add("programs", "fail", "ok");
  add("traffic", "throw", "ok");
  add("last log", "ok", "ok");
  EXPECT_FALSE(store::ReadStores({"programs", "traffic", "last log"}));
  EXPECT_EQ(calls, QStringList({"programs read", "traffic read", "last log read"}));
  EXPECT_TRUE(store::ReadFailed("Programs"));
  EXPECT_TRUE(store::ReadFailed("traffic"));
  EXPECT_FALSE(store::ReadFailed("last log"));
  calls.clear();
  errors.clear();
  // Two save points, as the maintenance and quit would be.
  EXPECT_FALSE(store::SaveStores({"programs", "traffic", "last log"}));
  // The second save is refused as well but adds no line to the log.
  EXPECT_FALSE(store::SaveStores({"programs", "traffic", "last log"}));
  EXPECT_EQ(calls, QStringList({"last log save", "last log save"}));
  EXPECT_EQ(errors,
            QStringList({"The store \"programs\" was not saved: it could not be read this run",
                         "The store \"traffic\" was not saved: it could not be read this run"}));

  // Read whole again, it is saved again.
  add("programs", "ok", "ok");
  // This good read lifts the mark left by the failed one, so the save below runs.
  EXPECT_TRUE(store::ReadStores({"programs"}));
  calls.clear();
  EXPECT_TRUE(store::SaveStores({"programs"}));
  EXPECT_EQ(calls, QStringList({"programs save"}));

  // A reader that runs outside the list reports its failure there.
  store::MarkReadFailed("last log");
  calls.clear();
  // The mark counts even though this store was read without trouble earlier in the test.
  EXPECT_FALSE(store::SaveStores({"last log"}));
  EXPECT_TRUE(calls.isEmpty());
}

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QObject>
#include <functional>

#include "engine/SelectionStation.h"
#include "library/SchedulingDatabase.h"
#include "log/Logging.h"
#include "log/OnScreenLog.h"
#include "store/Module1.h"

// A script line reads the cache inside one transaction of its own, whatever way it ends.
namespace {

class CacheReading : public SelectionStation {
 protected:
  void SetUp() override {
    SelectionStation::SetUp();
    for (int i = 1; i <= 4; ++i)
      add({"t" + QString::number(i), "Artist", "Title " + QString::number(i), 100, {"P"}});
    line("P");
    Module1::CurrentScriptLineText = "fill\tline";
  }
  void TearDown() override {
    Module1::CancelScheduling = false;
    SelectionStation::TearDown();
  }

  bool connectionIsInATransaction() const {
    return !sqlite3_get_autocommit(Module1::db->getHandle());
  }
  // Whether another connection to the file can write a change now (it waits for no lock).
  static bool otherConnectionCanWrite() {
    SQLite::Database other(QFile::encodeName(Module1::SchedulingDatabasePath()).toStdString(),
                           SQLite::OPEN_READWRITE);
    try {
      other.exec("UPDATE library SET comment = comment WHERE id = 't1'");
      return true;
    } catch (const SQLite::Exception&) {
      return false;
    }
  }
  // Runs `check` at every log line the selection writes.
  void onEachLine(std::function<void(const QString&)> check) {
    QObject::connect(&Logging::OnScreen(), &OnScreenLog::lineAppended, &receiver, std::move(check));
  }
  QObject receiver;
};

TEST_F(CacheReading, aLineHoldsItsReadsInOneTransactionAndEndsIt) {
  // The first line on a cache without the id index makes it: a write inside the line's
  // transaction that other connections see once the line is over.
  int linesSeen = 0, heldDuringLine = 0, writableDuringLine = 0;
  onEachLine([&](const QString& text) {
    if (!text.contains("Added")) return;
    ++linesSeen;
    heldDuringLine += connectionIsInATransaction();
    writableDuringLine += otherConnectionCanWrite();
  });
  program->minsecs = 350;
  program->GetTracks(0, false, "", "", "", "");
  EXPECT_EQ(itemField(10).size(), 4);
  EXPECT_EQ(linesSeen, 4);
  EXPECT_EQ(heldDuringLine, 4);
  EXPECT_EQ(writableDuringLine, 0) << "the line's read lock is held between its lookups";

  EXPECT_FALSE(connectionIsInATransaction());
  EXPECT_TRUE(otherConnectionCanWrite());
  SQLite::Database other(QFile::encodeName(Module1::SchedulingDatabasePath()).toStdString(),
                         SQLite::OPEN_READONLY);
  EXPECT_EQ(
      other.execAndGet("SELECT count(*) FROM sqlite_master WHERE name = 'library_id'").getInt(), 1);
}

TEST_F(CacheReading, anErrorOrACancelInTheMiddleOfALineLeavesNoTransactionOpen) {
  // A column missing from the cache fails the reading of the first row.
  Module1::db->exec("ALTER TABLE library DROP COLUMN persistentid");
  program->GetTracks(0, false, "", "", "", "");
  EXPECT_TRUE(logged("*****A Program error occurred (likely a bug)"));
  EXPECT_FALSE(connectionIsInATransaction());
  EXPECT_TRUE(otherConnectionCanWrite());

  // The next line reads the mended cache and places its track.
  Module1::db->exec("ALTER TABLE library ADD COLUMN persistentid TEXT");
  program->GetTracks(0, true, "", "", "", "");
  EXPECT_EQ(itemField(10).size(), 1);

  // A cancel seen after the first placed track of a fill.
  onEachLine([&](const QString& text) {
    if (text.contains("Added")) Module1::CancelScheduling = true;
  });
  program->minsecs = 350;
  program->GetTracks(0, false, "", "", "", "");
  EXPECT_EQ(itemField(10).size(), 2);
  EXPECT_FALSE(connectionIsInATransaction());
  EXPECT_TRUE(otherConnectionCanWrite());
}

TEST_F(CacheReading, aTransactionOfTheCallerStaysTheCallers) {
  Module1::db->exec("BEGIN");
  program->GetTracks(0, true, "", "", "", "");
  EXPECT_EQ(itemField(10).size(), 1);
  EXPECT_TRUE(connectionIsInATransaction());
  Module1::db->exec("COMMIT");
}

}  // namespace

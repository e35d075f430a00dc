/*
 * Drives the flight store through real files: one folder per account under Traffic, holding one
 * file per flight. ReadTrafficFiles fills TrafficModule::Flight and the list's rows, a test
 * changes the flights in memory, and SaveTraffic brings the folder into line with them. Most of
 * the tests guard what a save may touch: it removes files of flights the store had read and no
 * longer has there, and leaves alone what it could not read. A read has to succeed before a save
 * may write, once a read has failed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "support/FileSizeLimit.h"
#include "traffic/FlightStore.h"
#include "traffic/TrafficStation.h"

namespace {

// Puts flight files on disk by hand and lists what the store and the folder hold afterwards.
class FlightStore : public TrafficStation {
 protected:
  QString traffic() const { return musicFolder() + "/Traffic"; }
  // Writes the bytes as given, not through the store, so a test can use damaged text or a name
  // that differs from the serial. A failed ASSERT ends this helper but not the test that called
  // it.
  void writeFlight(const QString& account, const QString& name, const QByteArray& text) {
    ASSERT_TRUE(writeFile(traffic() + "/" + account + "/" + name, text));
  }
  QStringList serials() const {
    QStringList out;
    for (const auto& flight : TrafficModule::Flight) out << flight->Serial;
    return out;
  }
  // Gives "account/file" for regular files in name order. Folders and FIFOs inside an account and
  // names starting with a dot are not listed, so tests that care about those look for them
  // separately.
  QStringList filesOnDisk() const {
    QStringList out;
    for (const QFileInfo& account :
         QDir(traffic()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
      for (const QString& file : QDir(account.filePath()).entryList(QDir::Files))
        out << account.fileName() + "/" + file;
    return out;
  }
};

// The files are written in another order than they are expected in, so the order comes from the
// reading: accounts by name, then files by name.
TEST_F(FlightStore, readsAccountsAndFlightsInNameOrderWithTheirRows) {
  Module1::SpotCategories[3] = QStringLiteral("Autos");
  writeFlight("Bravo", "2.000", "Serial=2.000\nCategory=3\n");
  writeFlight("Alpha", "1.002", "Serial=1.002\n");
  writeFlight("Alpha", "1.001",
              "Serial=1.001\nStart=2025-03-03\nstarttimeIndex=13\nStop=2025-03-31\n"
              "stoptimeIndex=0\nAudioFile=file:///gone/Spring%20Spot.mp3\n");
  ASSERT_TRUE(writeFile(traffic() + "/stray.txt", "Serial=x\n"));  // not an account folder

  Module1::ReadTrafficFiles();

  EXPECT_EQ(serials(), QStringList({"1.001", "1.002", "2.000"}));
  EXPECT_EQ(TrafficModule::Flight[2]->AccountName, QStringLiteral("Bravo"));
  ASSERT_EQ(list.rows.size(), 3u);
  // The time index counts half hours from midnight: 13 gives 06:30 and 0 gives 00:00. The audio
  // cell shows the file name alone, with %20 decoded to a blank.
  EXPECT_EQ(list.rows[0],
            QStringList({"Alpha", "2025-03-03 06:30:00 (Mon)", "2025-03-31 00:00:00 (Mon)", "",
                         "0-Default", "Spring Spot.mp3", "1.001"}));
  EXPECT_EQ(list.rows[1], QStringList({"Alpha", "", "", "", "0-Default", "None", "1.002"}));
  EXPECT_EQ(list.rows[2][4], QStringLiteral("3-Autos"));
}

TEST_F(FlightStore, createsAMissingTrafficFolder) {
  Module1::ReadTrafficFiles();
  EXPECT_TRUE(QFileInfo(traffic()).isDir());
  EXPECT_TRUE(TrafficModule::Flight.empty());
  EXPECT_TRUE(list.rows.empty());
}

// Tries a number above the labels and one below zero. Both become 0, and the flight is kept, not
// dropped.
TEST_F(FlightStore, clampsACategoryWithoutALabelAndKeepsTheRow) {
  writeFlight("Acme", "1.001", "Serial=1.001\nCategory=21\n");
  writeFlight("Acme", "1.002", "Serial=1.002\nCategory=-1\n");
  Module1::ReadTrafficFiles();
  ASSERT_EQ(list.rows.size(), 2u);
  for (const auto& flight : TrafficModule::Flight) EXPECT_EQ(flight->category, 0);
  EXPECT_EQ(list.rows[0][6], QStringLiteral("1.001"));
  EXPECT_EQ(list.rows[1][4], QStringLiteral("0-Default"));
}

TEST_F(FlightStore, givesARepeatedSerialANewTickPart) {
  // Files are read as a, b, c. The second .099 moves on to .100, which makes the .100 in file c a
  // repeat in its turn, so that one becomes .101.
  writeFlight("Alpha", "a", "Serial=3,786,048,000.099\n");
  writeFlight("Bravo", "b", "Serial=3,786,048,000.099\n");
  writeFlight("Bravo", "c", "Serial=3,786,048,000.100\n");
  Module1::ReadTrafficFiles();
  EXPECT_EQ(serials(),
            QStringList({"3,786,048,000.099", "3,786,048,000.100", "3,786,048,000.101"}));

  Module1::SaveTraffic();
  // The save names files by serial, so a, b and c are gone and their flights lie under the new
  // names.
  EXPECT_EQ(filesOnDisk(), QStringList({"Alpha/3,786,048,000.099", "Bravo/3,786,048,000.100",
                                        "Bravo/3,786,048,000.101"}));
}

TEST_F(FlightStore, aSaveKeepsFilesItCouldNotReadAndRemovesOnlyDeletedFlights) {
  writeFlight("Acme", "1.001", "Serial=1.001\n");
  writeFlight("Acme", "1.002", "Serial=1.002\n");
  // A Start that is no date keeps the whole file out of the store; it is neither loaded in part
  // nor repaired.
  const QByteArray damaged = "Serial=1.003\nStart=not a date\nFlightTimes=012\n";
  writeFlight("Acme", "1.003", damaged);
  writeFlight("Acme", "notes.txt", "no keys here\n");     // no serial: set aside
  ASSERT_TRUE(QDir().mkpath(traffic() + "/Acme/1.004"));  // opens as no file at all
  Module1::ReadTrafficFiles();
  ASSERT_EQ(serials(), QStringList({"1.001", "1.002"}));

  TrafficModule::Flight.erase(TrafficModule::Flight.begin());  // the user deletes 1.001
  addFlight("1.005", at(2025, 1, 1), at(2025, 2, 1), {"012"});
  Module1::SaveTraffic();

  // 1.001 is gone because the store had read it and no longer holds it. The damaged file and
  // notes.txt were never flights in the store, so their absence from it is no deletion.
  EXPECT_EQ(filesOnDisk(),
            QStringList({"Acme/1.002", "Acme/1.003", "Acme/1.005", "Acme/notes.txt"}));
  EXPECT_EQ(readFile(traffic() + "/Acme/1.003"), damaged);
  // Checked apart, since filesOnDisk lists no folders.
  EXPECT_TRUE(QFileInfo(traffic() + "/Acme/1.004").isDir());
}

TEST_F(FlightStore, oddFilesAreLoggedByNameAndLeftAlone) {
  // Both indexes are too large for a 32-bit integer as well as out of range. The dates must still
  // be used, with the time falling back to midnight.
  writeFlight("Acme", "1.001",
              "Serial=1.001\nStart=2025-03-03\nstarttimeIndex=99999999999999\n"
              "Stop=2025-04-01\nstoptimeIndex=99999999999\n");
  const QString fifo = traffic() + "/Acme/1.002";
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Should the read open the FIFO, it would wait for a writer: one comes after 3 s.
  std::atomic<bool> read{false};
  // Looks at the flag every 100 ms, 30 times at most, so it ends soon after a read that does not
  // block.
  std::thread writer([&] {
    for (int wait = 0; wait < 30 && !read; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // With O_NONBLOCK this open fails at once when nobody reads the FIFO, so the helper thread
    // cannot hang. If the read is stuck, the open succeeds, and closing gives that reader an end
    // of file, so the test fails instead of waiting forever.
    if (const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
      ::close(fd);
  });
  Module1::ReadTrafficFiles();
  // Set before the join, which would otherwise wait out the 3 seconds.
  read = true;
  writer.join();

  ASSERT_EQ(serials(), QStringList({"1.001"}));
  EXPECT_EQ(TrafficModule::Flight[0]->Start, at(2025, 3, 3));
  EXPECT_EQ(TrafficModule::Flight[0]->Stop, at(2025, 4, 1));
  const QString file = traffic() + "/Acme/1.001";
  EXPECT_EQ(errorsWith({file, "starttimeIndex=99999999999999", "outside 0 to 47"}).size(), 1);
  EXPECT_EQ(errorsWith({file, "stoptimeIndex=99999999999", "outside 0 to 47"}).size(), 1);
  EXPECT_EQ(errorsWith({fifo, "not a regular file"}).size(), 1);

  Module1::SaveTraffic();
  EXPECT_TRUE(QFileInfo(fifo).exists());
  EXPECT_EQ(filesOnDisk(), QStringList({"Acme/1.001"}));  // QDir::Files lists no FIFO
}

TEST_F(FlightStore, aFlightWhoseFileCannotBeWrittenKeepsItsOldFile) {
  // Shortens the pause between write attempts, as the writes below are meant to fail.
  TrafficModule::FlightWriteRetryPauseMs = 1;
  writeFlight("Alpha", "1.001", "Serial=1.001\nCategory=2\n");
  writeFlight("Alpha", "1.002", "Serial=1.002\n");
  Module1::ReadTrafficFiles();
  // Moved to an account whose folder cannot hold the file; the other flight is written.
  TrafficModule::Flight[0]->AccountName = QStringLiteral("Bravo");
  TrafficModule::Flight[1]->category = 5;
  // A folder that is not empty stands at the very path of the new file, so no file can be put
  // there, by rename or otherwise.
  ASSERT_TRUE(QDir().mkpath(traffic() + "/Bravo/1.001/blocked"));

  Module1::SaveTraffic();

  // The old file may go only after the new one is in place; removed earlier, the flight would be
  // on disk nowhere.
  EXPECT_EQ(readFile(traffic() + "/Alpha/1.001"), "Serial=1.001\nCategory=2\n");
  // One flight's failure does not hold back the others of the same save.
  EXPECT_TRUE(readFile(traffic() + "/Alpha/1.002").contains("Category=5"));

  // Once the way is clear, the next save moves it and removes the old file and folder.
  ASSERT_TRUE(QDir(traffic() + "/Bravo/1.001").removeRecursively());
  // Moves the second flight too, so that Alpha is left empty and its folder can go.
  TrafficModule::Flight[1]->AccountName = QStringLiteral("Bravo");
  Module1::SaveTraffic();
  EXPECT_EQ(filesOnDisk(), QStringList({"Bravo/1.001", "Bravo/1.002"}));
  EXPECT_FALSE(QFileInfo::exists(traffic() + "/Alpha"));
}

TEST_F(FlightStore, aFullDiskKeepsTheOldFileOfAFlightThatNoLongerFits) {
  TrafficModule::FlightWriteRetryPauseMs = 1;
  const QByteArray old = "Serial=1.001\nCategory=2\nInfo=short\n";
  writeFlight("Alpha", "1.001", old);
  writeFlight("Alpha", "1.002", "Serial=1.002\n");
  Module1::ReadTrafficFiles();
  // The notes alone take 1000 bytes, above the limit of 700 set below, while the file of the other
  // flight stays far under it.
  TrafficModule::Flight[0]->FlightInfo = QString(1000, 'x');  // its new file is too big
  TrafficModule::Flight[1]->AccountName = QStringLiteral("Bravo");
  {
    // Room for a small file (the save's journal among them), not for that one.
    FileSizeLimit limit(700);
    // Tries the flight's own save first, then the store's, so both ways of writing meet the limit.
    EXPECT_FALSE(TrafficModule::Flight[0]->SaveSettings(1));
    Module1::SaveTraffic();
  }

  EXPECT_EQ(readFile(traffic() + "/Alpha/1.001"), old);
  // No cut or temporary file is left, and the flight that fits moved as it should.
  EXPECT_EQ(filesOnDisk(), QStringList({"Alpha/1.001", "Bravo/1.002"}));
  // Two lines for two failed saves, the direct one and the store's: attempts repeated within a
  // save are not logged one by one.
  EXPECT_EQ(errorsWith({"Could not write", traffic() + "/Alpha/1.001"}).size(), 2);

  // With room again, the next save writes it.
  Module1::SaveTraffic();
  // The flight kept its long notes in memory through the failed saves, so nothing has to be
  // entered again.
  EXPECT_TRUE(readFile(traffic() + "/Alpha/1.001").contains(QByteArray(1000, 'x')));
}

TEST_F(FlightStore, savedFlightsReadBackTheSame) {
  addFlight("3,786,048,000.001", at(2025, 3, 3, 6, 30), at(2025, 4, 1), {"112", "312"}, 4);
  // The file keeps the time as a half-hour index, so it has to match Start: 13 is 06:30.
  TrafficModule::Flight[0]->starttimeIndex = 13;
  // A slash cannot stand in a folder name and is saved as a dash. The account is read back from
  // the folder, so the dash is what returns.
  TrafficModule::Flight[0]->AccountName = QStringLiteral("Joe's Pizza/Subs");
  // A flight file has one key per line, so a line break inside the notes must not end their value.
  TrafficModule::Flight[0]->FlightInfo = QStringLiteral("two\rlines");
  Module1::SaveTraffic();
  const QByteArray text = readFile(traffic() + "/Joe's Pizza-Subs/3,786,048,000.001");
  ASSERT_FALSE(text.isEmpty());

  // Empties the store, so that what is compared below can have come only from the file.
  TrafficModule::ResetState();
  Module1::ReadTrafficFiles();
  ASSERT_EQ(TrafficModule::Flight.size(), 1u);
  const TrafficFlight& back = *TrafficModule::Flight[0];
  EXPECT_EQ(back.AccountName, QStringLiteral("Joe's Pizza-Subs"));
  EXPECT_EQ(back.Start, at(2025, 3, 3, 6, 30));
  EXPECT_EQ(back.FlightTimes, QStringList({"112", "312"}));
  EXPECT_EQ(back.FlightInfo, QStringLiteral("two\rlines"));
  EXPECT_EQ(back.category, 4);
}

TEST_F(FlightStore, noSaveWritesIntoATrafficFolderThatCouldNotBeRead) {
  const QByteArray kept = "Serial=1.001\nCategory=2\n";
  const auto permissions = [this](QFile::Permissions mode) {
    ASSERT_TRUE(QFile::setPermissions(traffic(), mode));
  };
  // One way to make the folder unreadable, and the step that undoes it.
  struct Case {
    const char* what;
    std::function<void()> block, unblock;
  };
  std::vector<Case> cases = {
      {"a file in its place", [&] { ASSERT_TRUE(writeFile(traffic(), "not a folder")); },
       [&] { ASSERT_TRUE(QFile::remove(traffic())); }},
  };
  // Root reads a folder of mode 000 all the same: that case runs for other users only.
  if (::geteuid() != 0)
    cases.push_back({"a folder without read permission",
                     [&] {
                       ASSERT_TRUE(QDir().mkpath(traffic()));
                       // Without the read right the folder cannot be listed, though names in it
                       // can still be reached.
                       permissions(QFile::ExeOwner);
                     },
                     [&] { permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new store, so a refusal left by the case before cannot decide this
    // one.
    TrafficModule::ResetState();
    TrafficModule::SetFlightsListView(&list);
    TrafficModule::SetTrafficPage(&page);
    list.rows.clear();
    errorLines.clear();
    c.block();
    EXPECT_FALSE(Module1::ReadTrafficFiles());
    // Undone before the saves, so the disk would now accept them. What stops them has to be the
    // memory of the failed read.
    c.unblock();
    // The folder is back, with a file the store never saw; a new flight bears its serial.
    writeFlight("Acme", "1.001", kept);
    // With the same account folder and serial, a save let through would replace the kept file.
    addFlight("1.001", at(2025, 1, 1), at(2025, 2, 1), {"012"});
    // Twice, as the maintenance and quit would, or a direct caller's own saves.
    EXPECT_FALSE(Module1::SaveTraffic());
    EXPECT_FALSE(Module1::SaveTraffic());
    EXPECT_EQ(readFile(traffic() + "/Acme/1.001"), kept);
    EXPECT_EQ(filesOnDisk(), QStringList({"Acme/1.001"}));
    // Both saves are refused, but the reason is logged once.
    EXPECT_EQ(errorsWith({"Traffic not saved this run", traffic()}).size(), 1);

    // A read that works lifts the refusal.
    TrafficModule::Flight.clear();
    ASSERT_TRUE(Module1::ReadTrafficFiles());
    ASSERT_EQ(serials(), QStringList({"1.001"}));
    TrafficModule::Flight[0]->category = 5;
    EXPECT_TRUE(Module1::SaveTraffic());
    EXPECT_TRUE(readFile(traffic() + "/Acme/1.001").contains("Category=5"));
    // The next case needs the path free to build its own folder there.
    ASSERT_TRUE(QDir(traffic()).removeRecursively());
  }
}

// An empty store that was not filled from disk must not be taken for one whose flights were all
// deleted.
TEST_F(FlightStore, savingAnEmptyStoreRemovesNothingItDidNotWrite) {
  writeFlight("Acme", "1.001", "Serial=1.001\n");
  Module1::SaveTraffic();  // the store was never read
  EXPECT_EQ(filesOnDisk(), QStringList({"Acme/1.001"}));
}

TEST_F(FlightStore, aKilledSavesWorkFilesAreNeverFlightsAndHiddenAccountsComeBack) {
  TrafficFlight flight;
  flight.Serial = "1.001";
  flight.category = 2;
  // The text a save would write, so an unchanged save can be compared with it byte for byte.
  const QByteArray bakery = flight.FileText();
  writeFlight("Harbor Bakery", "1.001", bakery);
  // What killed saves leave: an older version's work file beside the flight it replaced,
  // and a work file of this version's whose process is gone.
  writeFlight("Harbor Bakery", "1.001.JBgOwz", "Serial=1.001\nCategory=3\n");
  writeFlight("Harbor Bakery", ".qsw-999999999-1-1.001", "Serial=1.001\nCategory=4\n");
  flight.Serial = "2.001";
  const QByteArray hidden = flight.FileText();
  writeFlight(".Night Owls", "2.001", hidden);

  ASSERT_TRUE(Module1::ReadTrafficFiles());
  // The dot sorts before the H, so the hidden account comes first.
  EXPECT_EQ(serials(), QStringList({"2.001", "1.001"}));
  ASSERT_EQ(TrafficModule::Flight.size(), 2u);
  EXPECT_EQ(TrafficModule::Flight[0]->AccountName, ".Night Owls");
  // The three files share a serial but hold categories 2, 3 and 4, so the 2 shows that the
  // finished file was the one read.
  EXPECT_EQ(TrafficModule::Flight[1]->category, 2);
  // Hidden is needed to see names starting with a dot. Both work files were removed by the read,
  // before any save.
  EXPECT_EQ(QDir(traffic() + "/Harbor Bakery").entryList(QDir::Files | QDir::Hidden),
            QStringList({"1.001"}));
  EXPECT_FALSE(logLines.filter("work file").isEmpty());

  // A save with nothing changed leaves every file as it was, the hidden account's too.
  EXPECT_TRUE(Module1::SaveTraffic());
  EXPECT_EQ(readFile(traffic() + "/Harbor Bakery/1.001"), bakery);
  EXPECT_EQ(readFile(traffic() + "/.Night Owls/2.001"), hidden);
  // Reads once more from disk, to show that the save did not lose the hidden account.
  TrafficModule::ResetState();
  ASSERT_TRUE(Module1::ReadTrafficFiles());
  EXPECT_EQ(serials(), QStringList({"2.001", "1.001"}));
}

}  // namespace

// The script interpreter: the input is a program's script text, run line by line on a
// small station whose library holds four songs in "Hits" and two IDs in "IDs".
#include <QDate>
#include <QStringList>
#include <QTime>
#include <memory>

#include "FuzzSupport.h"
#include "engine/builder/BuildPhases.h"
#include "engine/djfiles/DJFiles.h"
#include "engine/selection/RandomSource.h"
#include "engine/timing/TrackTiming.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace {

// A library file whose tracks are real (if tiny) files of the station.
QByteArray libraryText() {
  QByteArray tracks, hits, ids;
  // Tracks 1 to 4 become songs of 180000 ms listed in "Hits", and 5 and 6 become IDs of 10000 ms
  // listed in "IDs". Each file is written before its entry points to it.
  for (int id = 1; id <= 6; ++id) {
    const QString file = fuzz::home() + QStringLiteral("/Music/Audio/t%1.mp3").arg(id);
    fuzz::writeInput(file, "ID3 audio");
    const bool song = id <= 4;
    // The file URL is filled in last: a percent escape in it, such as %20, would be taken for a
    // place marker by a later arg().
    tracks += QStringLiteral(
                  "<key>%1</key><dict><key>Track ID</key><integer>%1</integer>"
                  "<key>Name</key><string>Title %1</string><key>Artist</key><string>a%1</string>"
                  "<key>Kind</key><string>MPEG audio file</string>"
                  "<key>Total Time</key><integer>%2</integer>"
                  "<key>Persistent ID</key><string>00000000000000A%1</string>"
                  "<key>Location</key><string>%3</string></dict>\n")
                  .arg(id)
                  .arg(song ? 180000 : 10000)
                  .arg(engine::fileURL(file))
                  .toUtf8();
    (song ? hits : ids) += QByteArray("<dict><key>Track ID</key><integer>") +
                           QByteArray::number(id) + "</integer></dict>";
  }
  const auto playlist = [](const char* name, const QByteArray& items) {
    return QByteArray("<dict><key>Name</key><string>") + name +
           "</string><key>Playlist Items</key><array>" + items + "</array></dict>\n";
  };
  // The two playlist names are the ones station() asks loadLibrary for, so they change together.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
         "<key>Tracks</key><dict>\n" +
         tracks + "</dict>\n<key>Playlists</key><array>\n" + playlist("Hits", hits) +
         playlist("IDs", ids) + "</array></dict></plist>\n";
}

// The station's program with its library loaded, from which each run starts.
const FormatSegment& station() {
  // Built by the first call and kept for the process, so later inputs skip the library load.
  static const std::unique_ptr<FormatSegment> program = [] {
    Module1::BuildTimeArrays();
    engine::SetDJFilePause([](int) {});
    const QString library = fuzz::home() + QStringLiteral("/Music/iTunes/Script Library.xml");
    fuzz::writeInput(library, libraryText());
    auto made = std::make_unique<FormatSegment>();
    made->name = QStringLiteral("Fuzz");
    made->currentStarttime = 12;
    // The fixed date keeps runs independent of the clock; 6:00 agrees with start slot 12, counted
    // in half hours from midnight.
    made->TOTP = platform::LocalSeconds::from(QDateTime(QDate(2024, 3, 5), QTime(6, 0)));
    made->interruptTime = -1;
    if (!fuzz::loadLibrary(*made, library, {QStringLiteral("Hits"), QStringLiteral("IDs")}))
      qFatal("the fuzz station's library did not load");
    return made;
  }();
  return *program;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  // Each run works on its own copy, as station() hands out the one shared program.
  FormatSegment program = station();
  // Seeding anew for each input restarts the random sequence, so a result does not depend on the
  // inputs run before.
  engine::SetRandomSource(std::make_unique<engine::SeededRandom>(1));
  program.Script = QString::fromUtf8(fuzz::input(data, size));
  // Only a carriage return ends a script line: "a\rb" gives two, "a\nb" stays one, and empty input
  // gives one empty line.
  program.segs = program.Script.split(u'\r');
  engine::builder::BuildRun run(program);
  run.startDate = program.TOTP;
  engine::builder::RunInterpreter(run);
  return 0;
}

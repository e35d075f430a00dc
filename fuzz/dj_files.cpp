// The readers of Quillstone DJ's files: the input is each of "Queue Point", "Program
// Playlist", "Recent Artists List" and yesterday's play log in turn, read by its reader.
#include <QDate>
#include <QDateTime>

#include "FuzzSupport.h"
#include "engine/djfiles/DJFiles.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace {

using platform::Folders;
using platform::SpecialFolder;

const QString& queuePoint() {
  static const QString path =
      Folders::data(SpecialFolder::Preferences, Module1::KVFolder) + "/Queue Point";
  return path;
}

const QString& programPlaylist() {
  static const QString path =
      Folders::data(SpecialFolder::Music, Module1::KVFolder) + "/Program Playlist";
  return path;
}

// A queue point that Quillstone DJ has finished writing, so that the queue's reader goes
// on to the program playlist at once.
const QByteArray kQueuePoint =
    "1\tfile:///music/a.mp3\tfile:///music/a.mp3\t\t\t\t\t\t3795000000\r";

FormatSegment program() {
  FormatSegment made;
  made.name = "Fuzz";
  made.Lengthmins = 90;
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  static const bool paused = (engine::SetDJFilePause([](int) {}), true);
  (void)paused;
  const QByteArray input = fuzz::input(data, size);

  if (fuzz::writeInput(queuePoint(), input) && fuzz::writeInput(programPlaylist(), {}))
    program().GetAlreadyQueued();
  if (fuzz::writeInput(queuePoint(), kQueuePoint) && fuzz::writeInput(programPlaylist(), input))
    program().GetAlreadyQueued();

  const QString music = Folders::data(SpecialFolder::Music, Module1::KVFolder);
  if (fuzz::writeInput(music + "/Recent Artists List", input)) {
    try {
      program().GetArtistList();
    } catch (const std::exception&) {
    }
  }

  const QString logs = Folders::data(SpecialFolder::Logs, Module1::KVFolder) + "/Play Logs/";
  if (fuzz::writeInput(logs + platform::sqlDateText(QDate(2024, 5, 1)) + ".log", input)) {
    const double moment = platform::LocalSeconds::from(QDateTime(QDate(2024, 5, 2), QTime(10, 30)));
    try {
      program().GetSameDayWeek(moment);
    } catch (const std::exception&) {
    }
  }
  return 0;
}

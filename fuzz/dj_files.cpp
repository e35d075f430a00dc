// The readers of Quillstone DJ's files: the input is each of "Queue Point", "Program
// Playlist", "Recent Artists List" and yesterday's play log in turn.
#include <QDate>
#include <QDateTime>
#include <QFile>

#include "FuzzSupport.h"
#include "engine/djfiles/DJFiles.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  engine::SetDJFilePause([](int) {});
  using platform::Folders;
  using platform::SpecialFolder;
  const QString preferences = Folders::data(SpecialFolder::Preferences, Module1::KVFolder);
  const QString music = Folders::data(SpecialFolder::Music, Module1::KVFolder);
  const QString logs = Folders::data(SpecialFolder::Logs, Module1::KVFolder) + "/Play Logs/";
  const double moment = platform::LocalSeconds::from(QDateTime(QDate(2024, 5, 2), QTime(10, 30)));
  const QStringList files{preferences + "/Queue Point", music + "/Program Playlist",
                          music + "/Recent Artists List",
                          logs + platform::sqlDateText(QDate(2024, 5, 1)) + ".log"};
  // Each reader finds the input in its own file and an empty file in the others.
  for (const QString& path : files) {
    for (const QString& other : files) {
      if (other == path)
        fuzz::writeInput(path, data, size);
      else
        fuzz::writeInput(other, nullptr, 0);
    }
    FormatSegment program;
    program.name = "Fuzz";
    program.Lengthmins = 90;
    program.GetAlreadyQueued();
    try {
      program.GetArtistList();
    } catch (const std::exception&) {
    }
    try {
      program.GetSameDayWeek(moment);
    } catch (const std::exception&) {
    }
  }
  return 0;
}

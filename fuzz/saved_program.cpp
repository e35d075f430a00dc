// The load of saved programs: the input is a program file in Programs, loaded as a plain
// program file and as the program file of a bundle (which holds one audio copy).
#include "FuzzSupport.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  static const QString programs =
      platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder) + "/Programs";
  // What "kvdjp:copy.mp3" finds in the bundle.
  static const bool copy = fuzz::writeInput(programs + "/Fuzz.kvppb/copy.mp3", "ID3 audio");
  (void)copy;
  for (const char* name : {"Fuzz.kvprg", "Fuzz.kvppb"}) {
    const QString entry = programs + u'/' + QLatin1String(name);
    const QString path = entry.endsWith(".kvppb") ? entry + "/program.kvprg" : entry;
    if (!fuzz::writeInput(path, data, size)) return 0;
    FormatSegment program;
    program.name = "Fuzz";
    program.currentStarttime = 12;
    program.GetProgram(QLatin1String(name));
  }
  return 0;
}

// The reader of Quillstone DJ's preference sets: the input is the set's file, then the
// "Preference Set" file that names the set.
#include "FuzzSupport.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  const QString folder =
      platform::Folders::data(platform::SpecialFolder::Preferences, Module1::KVFolder);
  FormatSegment program;
  if (!fuzz::writeInput(folder + "/Quillstone DJ Preferences", data, size)) return 0;
  program.preferenceset = "Default";
  program.GetOverlapFromPref();
  if (!fuzz::writeInput(folder + "/Preference Set", data, size)) return 0;
  program.preferenceset.clear();
  program.GetOverlapFromPref();
  return 0;
}

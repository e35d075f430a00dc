// The reader of the preferences file: the input is the whole file.
#include "settings/Preferences.h"

#include "FuzzSupport.h"
#include "store/Module1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  if (!fuzz::writeInput(Preferences::FilePath(), data, size)) return 0;
  Module1::ResetState();
  Module1::ReadPreferences();
  return 0;
}

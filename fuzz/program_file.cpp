// The reader of program definition files: the input is one file in Schedule.
#include "FuzzSupport.h"
#include "store/ProgramFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  const QString path = Module1::ScheduleFolder() + "/001 - Fuzz Program";
  if (!fuzz::writeInput(path, data, size)) return 0;
  Module1::ReadProgramFile(path);
  return 0;
}

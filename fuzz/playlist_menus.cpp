// The playlist menus' scan of the library XML, and the program files they list: the
// input is the library file and one program file.
#include "FuzzSupport.h"
#include "library/PlaylistList.h"
#include "platform/Folders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  const QString music = platform::Folders::special(platform::SpecialFolder::Music);
  GetPLThread::Inputs inputs;
  inputs.chosenLibraryFile = music + "/iTunes/menus library.xml";
  inputs.programsFolder = music + "/Quillstone/Programs";
  if (!fuzz::writeInput(inputs.chosenLibraryFile, data, size) ||
      !fuzz::writeInput(inputs.programsFolder + "/Fuzz.kvprg", data, size))
    return 0;
  for (const char* filter : {"", "^[A-M]"}) {
    inputs.regExFilter = filter;
    GetPLThread::Lists lists;
    GetPLThread::gather(inputs, &lists);
  }
  return 0;
}

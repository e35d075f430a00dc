// The parser of resource forks: the input is the bytes of a fork attribute. A fork that
// parses is written out again, and what is written parses to the same resources.
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/ResourceFork.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  std::optional<platform::ResourceFork> fork =
      platform::ResourceFork::parse(fuzz::input(data, size));
  if (!fork) return 0;
  fork->namedData("STR ", "Talk Time");
  fork->remove("STR ", {2002, 2003, 2004, 2005, 2006, 2008});
  const auto again = platform::ResourceFork::parse(fork->bytes());
  if (!again || again->resources().size() != fork->resources().size()) std::abort();
  return 0;
}

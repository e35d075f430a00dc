// The events other programs send on the session bus: the input's first byte picks the
// event, the rest is its argument as the bus hands it over, on a station of three
// programs whose start times are odd. Each event is answered at most once.
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "app/AppEvents.h"
#include "clock/BuildStarter.h"
#include "platform/EventBus.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"

namespace {

void makeStation() {
  const char* programs[][2] = {
      {"Morning Drive", "12/14"}, {"morning drive", " 3/x//47/48/-1"}, {"Night|Set", ""}};
  for (const auto& [name, starts] : programs) {
    auto program = std::make_shared<FormatSegment>();
    program->name = QString::fromUtf8(name);
    program->starttime = QLatin1String(starts);
    Module1::FormatSet.push_back(program);
  }
  // The build itself is not under test: the starter answers at once.
  Module1::SetBuildStarter([](int, int, bool, const Module1::BuildDone& done) { done(true); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  static app::AppEvents* events = [] {
    makeStation();
    return new app::AppEvents;
  }();
  if (size == 0) return 0;
  static const char* const codes[] = {"rapp", "tprp", "cssm", "Bpgm"};
  const QString code = QLatin1String(codes[data[0] % 4]);
  const QString argument = QString::fromUtf8(fuzz::input(data + 1, size - 1));
  // The bus refuses longer arguments before any handler sees them.
  if (argument.size() > platform::EventBus::kLongestArgument) return 0;
  // Shared with the answer, which may come after the handler has returned.
  const auto answers = std::make_shared<int>(0);
  events->handle(code, argument, [answers](const platform::EventReply&) {
    if (++*answers > 1) std::abort();
  });
  return 0;
}

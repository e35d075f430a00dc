// The reader of flight files: the input is one file's text; what it reads is written
// back and read again.
#include "FuzzSupport.h"
#include "traffic/TrafficFlight.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  const TrafficModule::FlightFileRead read =
      TrafficModule::ReadFlightFileText(fuzz::input(data, size));
  if (read.flight) TrafficModule::ReadFlightFileText(read.flight->FileText());
  return 0;
}

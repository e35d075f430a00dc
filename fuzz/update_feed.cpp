// The update check: the input is the body of the update feed's answer, handed to the
// updater as its transfer would.
#include "FuzzSupport.h"
#include "platform/Updater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  static platform::Updater updater(QStringLiteral("1.0.0"), QStringLiteral("1"));
  platform::HttpResult answer;
  answer.url = QStringLiteral("https://updates.example/appcast.xml");
  answer.status = 200;
  answer.body = fuzz::input(data, size);
  emit updater.http().finished(answer);
  return 0;
}

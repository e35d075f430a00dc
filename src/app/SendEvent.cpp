/*
 * Sends one event to the running instance and turns the reply into output and an exit code: 0 with
 * the answer on standard output, 2 for an unknown event code, 1 for other failures, with the
 * reason on standard error. The code is checked before the bus is used.
 */
#include "app/SendEvent.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "app/AppEvents.h"
#include "platform/EventBus.h"
#include "store/Module1.h"

namespace app {

namespace {

// One hour, because "Bpgm" and "tprp" are answered only when their work has ended; the other
// events get one minute.
constexpr int kBuildWaitMs = 60 * 60 * 1000;
constexpr int kEventWaitMs = 60 * 1000;

void printError(const QString& message) {
  std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

}  // namespace

int RunSend(const QString& code, const QString& arg) {
  static const QStringList codes = {"rapp", "tprp", "cssm", "Bpgm"};
  QString event;
  // Letter case is ignored but the listed spelling is sent, so "BPGM" goes out as "Bpgm".
  for (const QString& known : codes)
    if (known.compare(code, Qt::CaseInsensitive) == 0) event = known;
  if (event.isEmpty()) {
    printError(QStringLiteral("Unknown event \"%1\": the events are rapp, tprp, cssm and Bpgm.")
                   .arg(code));
    return 2;
  }
  const QString suffix = EventInstanceSuffix();
  const platform::EventReply reply = platform::EventBus::send(
      suffix, event, arg,
      event == QLatin1String("Bpgm") || event == QLatin1String("tprp") ? kBuildWaitMs
                                                                       : kEventWaitMs);
  using Kind = platform::EventReply::Kind;
  switch (reply.kind) {
    // A "false" answer also returns 0: the exit code says that the event was answered, not how.
    case Kind::Boolean: std::puts(reply.value ? "true" : "false"); return 0;
    case Kind::Text: std::puts(reply.text.toUtf8().constData()); return 0;
    case Kind::Failed:
      printError(QStringLiteral("The event was not sent: ") + reply.text + u'.');
      return 1;
    case Kind::Error: break;
  }
  const QString service = platform::EventBus::serviceName(suffix);
  if (reply.errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
      reply.errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
    printError(QStringLiteral("%1 is not running (nothing owns %2 on the session bus).")
                   .arg(Module1::KVDisplayName, service));
  } else if (reply.errorName == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
    printError(
        QStringLiteral("%1 did not answer \"%2\" in time.").arg(Module1::KVDisplayName, event));
  } else {
    printError(reply.text + QStringLiteral(" (") + reply.errorName + u')');
  }
  return 1;
}

void EndBusClient(int code) {
  // _Exit runs no destructors or exit handlers and may drop buffered output, so text from puts
  // waiting for a pipe could be lost without this flush.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace app

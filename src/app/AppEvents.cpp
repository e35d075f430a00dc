#include "app/AppEvents.h"

#include <QRegularExpression>
#include <optional>

#include "clock/BuildStarter.h"
#include "clock/BuildWatcher.h"
#include "engine/builder/Builder.h"
#include "log/Logging.h"
#include "log/VisibleText.h"
#include "platform/Calendar.h"
#include "store/FormatSegment.h"
#include "store/LogHook.h"
#include "store/Module1.h"

namespace app {

namespace {

using platform::EventReply;

const QString kErrorPrefix = QStringLiteral("org.quillstone.Scheduler.Error.");
const QString kExtraInstancePrefix = QStringLiteral("Quillstone Scheduler--");

// "name|position": the name before the first "|", the position the number that the
// text after it (up to a second "|") starts with; a missing number or one below 1
// means the first start.
struct BuildRequest {
  QString name;
  qint64 position = 1;
};

BuildRequest parseBuildRequest(const QString& parameter) {
  BuildRequest request;
  const qsizetype bar = parameter.indexOf(u'|');
  request.name = bar < 0 ? parameter : parameter.left(bar);
  if (bar < 0) return request;
  const QString rest = parameter.mid(bar + 1).section(u'|', 0, 0).trimmed();
  qsizetype end = 0;
  if (end < rest.size() && (rest[end] == u'+' || rest[end] == u'-')) ++end;
  const qsizetype digitsFrom = end;
  while (end < rest.size() && rest[end].isDigit() && end - digitsFrom < 12) ++end;
  if (end == digitsFrom) return request;
  const qint64 number = rest.left(end).toLongLong();
  request.position = number < 1 ? 1 : number;
  return request;
}

std::optional<int> findProgram(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  for (size_t i = 0; i < Module1::FormatSet.size(); ++i) {
    const auto& program = Module1::FormatSet[i];
    if (program && program->name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  }
  return std::nullopt;
}

// A bus line's kind is its text without the numbers (of the caller, its user, a length).
QString kindOfBusLine(const QString& line) {
  QString kind = line;
  kind.remove(QRegularExpression(QStringLiteral("[0-9]+")));
  return QStringLiteral("bus:") + kind;
}

// Logs a refused build (of the kind `error`) through `refusals`, or directly once the
// events have ended, and answers it.
EventReply refuse(RefusalLog* refusals, const QString& error, const QString& message) {
  const QString line = QStringLiteral("Build Program event refused: ") + message;
  const auto write = [](const QString& text) { LogHook::LogBoth(text); };
  if (refusals)
    refusals->log(error, line, write);
  else
    write(line);
  return EventReply::error(kErrorPrefix + error, message);
}

}  // namespace

QString EventInstanceSuffix() {
  const QString& name = Module1::KVDisplayName;
  if (!name.startsWith(kExtraInstancePrefix, Qt::CaseInsensitive)) return {};
  return name.mid(kExtraInstancePrefix.size());
}

AppEvents::AppEvents() : refusals_(std::make_shared<RefusalLog>()) {}

EventReply AppEvents::refusal(const QString& error, const QString& message) {
  return refuse(refusals_.get(), error, message);
}

AppEvents::~AppEvents() = default;

void AppEvents::setShowWindow(std::function<void()> show) { showWindow_ = std::move(show); }
void AppEvents::setOpeningQuery(std::function<bool()> opening) { opening_ = std::move(opening); }
void AppEvents::setTrackPrep(TrackPrep trackPrep) { trackPrep_ = std::move(trackPrep); }
void AppEvents::setSilenceMessage(std::function<QString()> lastMessage) {
  silenceMessage_ = std::move(lastMessage);
}

bool AppEvents::start() {
  bus_ = std::make_unique<platform::EventBus>(
      [this](const QString& code, const QString& argument,
             const platform::EventBus::Respond& respond) { handle(code, argument, respond); },
      [this](const QString& line) {
        refusals_->log(kindOfBusLine(line), Logging::VisibleText(line),
                       [](const QString& text) { Logging::LogError(text); });
      });
  QString error;
  if (bus_->start(EventInstanceSuffix(), &error)) return true;
  bus_.reset();
  LogHook::LogBoth(QStringLiteral("Events from other programs are off: ") + error);
  return false;
}

void AppEvents::handle(const QString& code, const QString& argument,
                       const platform::EventBus::Respond& respond) {
  if (code == QLatin1String("rapp")) {
    if (!(opening_ && opening_()) && showWindow_) showWindow_();
    return respond(EventReply::boolean(true));
  }
  if (code == QLatin1String("tprp")) {
    if (!trackPrep_)
      return respond(EventReply::error(kErrorPrefix + QStringLiteral("NotAvailable"),
                                       QStringLiteral("Track preparation is not available")));
    return trackPrep_(argument, [respond](bool answer) { respond(EventReply::boolean(answer)); });
  }
  if (code == QLatin1String("cssm"))
    return respond(EventReply::textAnswer(silenceMessage_ ? silenceMessage_() : QString()));
  if (code == QLatin1String("Bpgm")) return buildProgram(argument, respond);
  respond(EventReply::error(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                            QStringLiteral("No such event: ") + code));
}

void AppEvents::buildProgram(const QString& argument, const platform::EventBus::Respond& respond) {
  // One build at a time: the builder lets events in while it runs. A quit that waits for
  // a build's end starts no other. A build that has ended (the start-up build, say) is
  // recorded as ended now rather than at the build watcher's next tick.
  if (Module1::BuildEndedUnrecorded()) Module1::BuildWatcherTick(platform::LocalSeconds::now());
  if (Module1::CancelButtonVisible() || Module1::QuitPending())
    return respond(refusal(QStringLiteral("Busy"), QStringLiteral("a build is running; \"") +
                                                       Logging::VisibleText(argument) +
                                                       QStringLiteral("\" was not started")));
  const BuildRequest request = parseBuildRequest(argument);
  const std::optional<int> index = findProgram(request.name);
  if (!index)
    return respond(refusal(
        QStringLiteral("NoSuchProgram"),
        QStringLiteral("no program is named \"") + Logging::VisibleText(request.name) + u'"'));
  const FormatSegment& program = *Module1::FormatSet[size_t(*index)];
  // Empty entries count, as they do for the clock and the traffic slots; one is no number.
  const QStringList starts = program.starttime.split(u'/');
  bool isNumber = false;
  const int slot = request.position <= starts.size()
                       ? starts[qsizetype(request.position - 1)].trimmed().toInt(&isNumber)
                       : -1;
  if (!isNumber || slot < 0 || slot > 47)
    return respond(refusal(QStringLiteral("NoSuchStartTime"),
                           QStringLiteral("program \"%1\" has no start time %2 (it has %3)")
                               .arg(program.name)
                               .arg(request.position)
                               .arg(starts.size())));
  Logging::LogIt(QStringLiteral("Build Program event: building \"%1\" for start time %2.")
                     .arg(program.name)
                     .arg(request.position));
  // A start that failed on the station's own files (a build lock that cannot be written)
  // answers with the reason; other refusals answer false.
  engine::ForgetLastBuildOutcome();
  // The build may end after the events have.
  const std::weak_ptr<RefusalLog> refusals = refusals_;
  Module1::StartBuild(*index, slot, true, [respond, refusals](bool started) {
    // The build's end is recorded now rather than at the build watcher's next tick, so a
    // caller that sends the next build on this answer finds the application free for it.
    if (started) Module1::BuildWatcherTick(platform::LocalSeconds::now());
    const QString startError = engine::LastBuildOutcome().startError;
    if (!started && !startError.isEmpty())
      return respond(refuse(refusals.lock().get(), QStringLiteral("CannotBuild"), startError));
    respond(EventReply::boolean(started));
  });
}

}  // namespace app

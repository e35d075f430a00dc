// The Log page's follower of a log file: the input is a log that its writer writes in two
// pieces (split at the first byte's share of it), then rewrites shorter. What the view
// shows after the pieces must be the file's text up to its last line feed.
#include <QFile>
#include <cstdlib>

#include "FuzzSupport.h"
#include "log/LogFollower.h"

namespace {

QString shownText(Logging::LogFollower& follower, QString shown) {
  const Logging::LogChange change = follower.check();
  if (change.kind == Logging::LogChange::Reload) return change.text;
  if (change.kind == Logging::LogChange::Append) return shown + change.text;
  return shown;
}

bool append(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  if (size == 0) return 0;
  const QByteArray log = fuzz::input(data + 1, size - 1);
  const qsizetype split = log.size() * data[0] / 255;
  const QString path = fuzz::home() + "/Logs/Quillstone/Follow.log";
  Logging::LogFollower follower(path);
  if (!fuzz::writeInput(path, log.left(split))) return 0;
  QString shown = shownText(follower, {});
  if (!append(path, log.mid(split))) return 0;
  shown = shownText(follower, shown);
  if (shown != QString::fromUtf8(log.left(log.lastIndexOf('\n') + 1))) std::abort();
  if (!fuzz::writeInput(path, log.left(split / 2))) return 0;
  shownText(follower, shown);
  return 0;
}

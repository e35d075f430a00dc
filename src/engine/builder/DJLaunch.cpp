#include "engine/builder/DJLaunch.h"

#include <QFileInfo>

#include "platform/Processes.h"
#include "store/Module1.h"

namespace Module1 {

QString SendAEtoDJ(bool run) {
  if (!run) return QStringLiteral("skipped");
  const QString command = DJCommand.isEmpty() ? KVDJName : DJCommand;
  // The process is known by the executable's own name; the setting may give a path.
  if (platform::Processes::isRunning(QFileInfo(command).fileName()))
    return QStringLiteral("running");
  if (platform::Processes::launch(command)) return QStringLiteral("launched");
  return QStringLiteral("not found");
}

}  // namespace Module1

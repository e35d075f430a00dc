/*
 * Keeps one process-wide pointer to the dialogs, null until registerDialogs() sets it; nothing
 * here deletes the object.
 */
#include "platform/Dialogs.h"

namespace platform {

namespace {

Dialogs*& registered() {
  static Dialogs* dialogs = nullptr;
  return dialogs;
}

}  // namespace

QString Dialogs::chooseApplication(const QString&, const QString&, const QString&) { return {}; }

void registerDialogs(Dialogs* dialogs) { registered() = dialogs; }

Dialogs* registeredDialogs() { return registered(); }

}  // namespace platform

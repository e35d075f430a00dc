#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// One list of the station's stores for every save point. Each store registers how it is
// read and saved under its name; a save point names the stores it reads or saves in its
// own order. Each store is read or saved on its own: a failure is logged and the next
// store still runs. A store whose read failed this run is never saved over.
namespace store {

// A reader or saver reports success; the text, when not empty, says why it failed.
struct StoreResult {
  bool ok = true;
  QString error;
};
using StoreStep = std::function<StoreResult()>;

// Registers (or replaces) the store `name`; names compare without regard to case.
void RegisterStore(const QString& name, StoreStep read, StoreStep save);
bool StoreRegistered(const QString& name);

// Reads the stores in order. Unregistered names are skipped. False when any read failed.
// A store read whole again is no longer marked as read-failed.
bool ReadStores(const QStringList& names);
// Saves the stores in order, skipping unregistered ones and those whose read failed this
// run (logged once per store). False when any save failed or was refused.
bool SaveStores(const QStringList& names);

// Marks a store as read-failed (a reader that runs outside ReadStores reports it here).
void MarkReadFailed(const QString& name);
bool ReadFailed(const QString& name);

// Forgets every registration and failure (tests).
void ResetStores();

}  // namespace store

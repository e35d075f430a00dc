/*
 * Keeps a process-wide registry of named read and save steps and runs them for the names a caller
 * passes. A failed read puts the case-folded name into a set that SaveStores consults, so a store
 * is protected only when its read ran, or MarkReadFailed was called, before the save. The registry
 * and both sets are function-local statics used without a lock, and the reset hooked in at the end
 * clears all three.
 */
#include "store/Stores.h"

#include <QSet>
#include <exception>
#include <vector>

#include "store/LogHook.h"
#include "store/StateReset.h"

namespace store {
namespace {

struct Entry {
  QString name;
  StoreStep read;
  StoreStep save;
};

// Built on first use, so a registration made during static initialization finds the list ready.
std::vector<Entry>& entries() {
  static std::vector<Entry> list;
  return list;
}

QSet<QString>& failedReads() {
  static QSet<QString> failed;
  return failed;
}

// Stores whose refused save has been logged: each is logged once a run, not at every
// save point.
QSet<QString>& refusalsLogged() {
  static QSet<QString> logged;
  return logged;
}

// The pointer goes into the vector, so it holds only until a new store is added or the list is
// cleared.
Entry* find(const QString& name) {
  for (Entry& entry : entries())
    if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

// Runs one step; an exception counts as a failure with its text.
StoreResult run(const StoreStep& step) {
  // A store registered without this step counts as a success, since StoreResult starts out ok.
  if (!step) return {};
  try {
    return step();
  } catch (const std::exception& e) {
    return {false, QString::fromUtf8(e.what())};
  } catch (...) {
    return {false, QStringLiteral("unknown error")};
  }
}

QString withReason(const QString& head, const QString& error) {
  return error.isEmpty() ? head : head + QStringLiteral(": ") + error;
}

}  // namespace

void RegisterStore(const QString& name, StoreStep read, StoreStep save) {
  // Replacing keeps the entry's place and its first spelling, and leaves a read-failed mark
  // standing.
  if (Entry* entry = find(name)) {
    entry->read = std::move(read);
    entry->save = std::move(save);
    return;
  }
  entries().push_back({name, std::move(read), std::move(save)});
}

bool StoreRegistered(const QString& name) { return find(name) != nullptr; }

bool ReadStores(const QStringList& names) {
  bool all = true;
  for (const QString& name : names) {
    const Entry* entry = find(name);
    if (!entry) continue;
    const StoreResult result = run(entry->read);
    if (result.ok) {
      // Read again and whole: what is saved now stands for what the files hold.
      failedReads().remove(name.toCaseFolded());
      // Should a later read fail again, its refused save is then logged anew.
      refusalsLogged().remove(name.toCaseFolded());
      continue;
    }
    all = false;
    MarkReadFailed(name);
    LogHook::LogError(withReason(QStringLiteral("Could not read the store \"") + name +
                                     QStringLiteral("\"; it will not be saved this run"),
                                 result.error));
  }
  return all;
}

bool SaveStores(const QStringList& names) {
  bool all = true;
  for (const QString& name : names) {
    const Entry* entry = find(name);
    if (!entry) continue;
    // Checked before the saver runs, so the stored data stays untouched. Each refusal makes the
    // result false, even when it is no longer logged.
    if (ReadFailed(name)) {
      all = false;
      if (!refusalsLogged().contains(name.toCaseFolded())) {
        refusalsLogged().insert(name.toCaseFolded());
        LogHook::LogError(QStringLiteral("The store \"") + name +
                          QStringLiteral("\" was not saved: it could not be read this run"));
      }
      continue;
    }
    const StoreResult result = run(entry->save);
    if (result.ok) continue;
    all = false;
    LogHook::LogError(
        withReason(QStringLiteral("Could not save the store \"") + name + u'"', result.error));
  }
  return all;
}

// The set compares exactly, so names are folded on the way in and on lookup: "Log" and "LOG" share
// one mark. The name need not be registered.
void MarkReadFailed(const QString& name) { failedReads().insert(name.toCaseFolded()); }

bool ReadFailed(const QString& name) { return failedReads().contains(name.toCaseFolded()); }

void ResetStores() {
  entries().clear();
  failedReads().clear();
  refusalsLogged().clear();
}

}  // namespace store

namespace {

// The constant exists only so that its initializer makes the call at program start.
[[maybe_unused]] const bool kStateResetRegistered =
    store::RegisterReset(store::ResetRank::Store, "stores", &store::ResetStores);

}  // namespace

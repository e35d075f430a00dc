/*
 * Loads one named store, then either changes it in memory and saves it back or prints what was
 * read. RunStores checks the name against the registered stores, reads the preferences and then
 * the store itself, and hands the name to change() or dump(). Those two work on global lists that
 * reading fills, so they have to run after it. The exit code is 2 for an unknown store or a change
 * that can't be made, and 1 for a failed read, save or dump.
 */
#include "support/DriveSaves.h"

#include <QCommandLineParser>
#include <QFile>
#include <memory>

#include "app/CoreStores.h"
#include "app/StartWithoutWindow.h"
#include "settings/Preferences.h"
#include "silence/SilenceProfileClass.h"
#include "silence/SilenceSense.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/ProgramSet.h"
#include "store/SafeFile.h"
#include "store/Stores.h"
#include "tasks/TaskClass.h"
#include "traffic/TrafficFlight.h"
#include "traffic/TrafficModule.h"

namespace drive {
namespace {

const QCommandLineOption& saveOption() {
  static const QCommandLineOption option("store-save", "Change and save one store.", "NAME");
  return option;
}
const QCommandLineOption& dumpOption() {
  static const QCommandLineOption option("store-dump", "Print one store's records.", "NAME");
  return option;
}

// Puts a copy of the last record first, so that every record moves up one number, and
// renames the record that was first.
template <typename Record>
void renumberAndRename(std::vector<std::shared_ptr<Record>>& records, QString Record::*name) {
  // An empty list is left as it is; change() still reports success, so the save goes ahead.
  if (records.empty() || !records.back()) return;
  // The copy is taken before the first record is renamed, which matters for a list of one: A gives
  // "A Copy", "A Renamed". A, B, C become "C Copy", "A Renamed", B, C.
  auto copy = std::make_shared<Record>(*records.back());
  copy.get()->*name += QStringLiteral(" Copy");
  if (records.front()) records.front().get()->*name += QStringLiteral(" Renamed");
  records.insert(records.begin(), copy);
}

bool change(const QString& store) {
  if (store == u"programs") {
    renumberAndRename(Module1::FormatSet, &FormatSegment::name);
    // The insert has shifted the positions, so this has to follow it and come before the save.
    Module1::RenumberMyIndex();
  } else if (store == u"tasks") {
    renumberAndRename(TasksModule::Tasks, &TaskClass::Name);
  } else if (store == u"silence profiles") {
    renumberAndRename(SilenceSense::Profiles, &SilenceProfileClass::Name);
  } else if (store == u"traffic") {
    // A flight moved to another account and a new flight beside it.
    auto& flights = TrafficModule::Flight;
    if (flights.empty() || !flights.front()) return false;
    // Copied before the account name changes, so the new flight stays with the old account and
    // differs from its source in Serial.
    auto copy = std::make_shared<TrafficFlight>(*flights.front());
    copy->Serial += QStringLiteral("7");
    flights.front()->AccountName += QStringLiteral(" Moved");
    flights.push_back(copy);
  } else if (store == u"preferences") {
    Module1::ScriptTimeoutSecs += 1;
  } else {
    return false;
  }
  return true;
}

void printRecord(const QString& heading, const QByteArray& bytes) {
  app::printLine(heading);
  app::printLine(QString::fromUtf8(bytes));
}

bool dump(const QString& store) {
  if (store == u"programs") {
    for (size_t i = 0; i < Module1::FormatSet.size(); ++i)
      if (const auto& p = Module1::FormatSet[i])
        printRecord(QString::number(i + 1) + u' ' + p->name, p->FileBytes());
  } else if (store == u"tasks") {
    for (const auto& task : TasksModule::Tasks)
      if (task)
        printRecord(task->Name, QStringList{task->Hour, task->Minute, task->DOTW, task->ShellText,
                                            task->LocalFile}
                                    .join(u'\t')
                                    .toUtf8());
  } else if (store == u"silence profiles") {
    for (const auto& profile : SilenceSense::Profiles)
      if (profile) printRecord(profile->Name, profile->fileLines().join(u'\n').toUtf8());
  } else if (store == u"traffic") {
    for (const auto& flight : TrafficModule::Flight)
      if (flight) printRecord(flight->AccountName + u'/' + flight->Serial, flight->FileText());
  } else if (store == u"preferences") {
    // The file's bytes are printed as stored, not the values read into memory, so the output shows
    // what is on the disk.
    store::RegularFileBytes bytes;
    if (!bytes.load(Preferences::FilePath())) return false;
    printRecord(QStringLiteral("preferences"), bytes.bytes().toByteArray());
  } else {
    return false;
  }
  return true;
}

}  // namespace

void AddStoreOptions(QCommandLineParser& parser) {
  parser.addOptions({saveOption(), dumpOption()});
}

std::optional<int> RunStores(const QCommandLineParser& parser) {
  const bool save = parser.isSet(saveOption());
  // With both options given the save wins and the dump's name is ignored.
  if (!save && !parser.isSet(dumpOption())) return std::nullopt;
  const QString store = parser.value(save ? saveOption() : dumpOption());
  app::RegisterCoreStores();
  if (!store::StoreRegistered(store)) {
    app::printLine(QStringLiteral("No store \"%1\".").arg(store), stderr);
    return 2;
  }
  // The preferences first, as at start-up: the other stores read settings from them.
  if (store != u"preferences") store::ReadStores({QStringLiteral("preferences")});
  // Stopping here keeps a store that failed to load from being changed and saved.
  if (!store::ReadStores({store})) return 1;
  if (!save) return dump(store) ? 0 : 1;
  if (!change(store)) return 2;
  return store::SaveStores({store}) ? 0 : 1;
}

}  // namespace drive

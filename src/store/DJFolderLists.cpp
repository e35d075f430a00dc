/*
 * Lists the preference sets and DJ voices found on disk, making each folder first if it is
 * missing. Both lists pass through offered, which drops names that cannot be stored and sorts the
 * rest; nothing is cached, so every call reads the disk again.
 */
#include "store/DJFolderLists.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/Folders.h"
#include "store/Module1.h"
#include "store/TextValues.h"
#include "store/TextValues.h"

using platform::Folders;
using platform::SpecialFolder;

namespace DJFolderLists {
namespace {

QStringList offered(QStringList names) {
  names.removeIf([](const QString& name) { return !CanBeOffered(name); });
  SortNames(names);
  return names;
}

}  // namespace

QString PreferenceSetFolder() {
  return Folders::data(SpecialFolder::Preferences, Module1::KVFolder) +
         QStringLiteral("/Preferences");
}

QString VoicesFolder() {
  return Folders::data(SpecialFolder::Music, Module1::KVFolder) + QStringLiteral("/DJ Voices");
}

std::optional<QStringList> PreferenceSets() {
  const QString folder = PreferenceSetFolder();
  Folders::ensure(folder);
  // Also catches a folder that could not be made, so a failure is told apart from an empty list.
  if (!QFileInfo(folder).isDir()) return std::nullopt;
  QStringList names =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  // Hidden entries are listed above, so dot names have to be dropped here by hand.
  names.removeIf([](const QString& name) {
    return name.startsWith(u'.') || name.compare(u"-Temp-", Qt::CaseInsensitive) == 0;
  });
  return offered(names);
}

QStringList Voices() {
  const QString folder = VoicesFolder();
  // Only "DJ Voices" itself is made: a missing data folder stays missing.
  if (!QFileInfo::exists(folder)) QDir().mkdir(folder);
  if (!QFileInfo(folder).isDir()) return {};
  return offered(
      QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

bool CanBeOffered(const QString& name) {
  return !name.contains(u'\t') && !name.contains(u'\r') && !name.contains(u'\n');
}

void SortNames(QStringList& names) {
  // Names that compare equal keep the order in which they were passed in.
  std::stable_sort(names.begin(), names.end(), store::naturalNameLess);
}

}  // namespace DJFolderLists

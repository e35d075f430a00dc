#include "library/PlaylistList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <memory>
#include <numeric>
#include <string_view>

#include "library/LibraryLocation.h"
#include "library/LibraryThreads.h"
#include "library/MenuLists.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "platform/MusicLibrary.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/SafeFile.h"
#include "store/TextValues.h"
#include "store/Utilities.h"

namespace ThreadsMod {
std::unique_ptr<GetPLThread> GetPLThreadA;
}

namespace {

const QString kRotatedName = QStringLiteral("•Rotated Playlist");

// A refresh ends early, without publishing, when the application stops the thread.
bool stopAsked() { return QThread::currentThread()->isInterruptionRequested(); }

// The matches of "Track ID" in [from, to), found by its 'I', which in a playlist entry
// stands almost only in that key.
qsizetype countTrackIds(QByteArrayView text, qsizetype from, qsizetype to) {
  constexpr std::string_view kTrackId = "Track ID";
  constexpr size_t kAnchor = 6;
  if (from < 0 || to <= from) return 0;
  qsizetype count = 0;
  for (qsizetype at = from;;) {
    const qsizetype hit = Library::FindByAnchor(text.data() + at, to - at, kTrackId, kAnchor);
    if (hit < 0) return count;
    ++count;
    at += hit + qsizetype(kTrackId.size());
  }
}

QString menuText(const QString& name, qsizetype count) {
  // "#,###,###": digits grouped in threes with ",".
  thread_local const QLocale english(QLocale::English);
  return name + QStringLiteral(" [") + english.toString(count) + QStringLiteral("]");
}

// Sorts the menu texts ascending and moves the bare names along, then puts the two
// pseudo-playlists in front.
void sortAndAddPseudoPlaylists(QStringList& texts, QStringList& names) {
  std::vector<qsizetype> order(size_t(texts.size()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
    return texts[a].compare(texts[b], Qt::CaseInsensitive) < 0;
  });
  QStringList sortedTexts{store::kBreakPlaylistName, kRotatedName},
      sortedNames{store::kBreakPlaylistName, kRotatedName};
  for (qsizetype i : order) {
    sortedTexts.append(texts[i]);
    sortedNames.append(names[i]);
  }
  texts = sortedTexts;
  names = sortedNames;
}

bool listedByFilter(const QString& name, const QString& filter) {
  return filter.isEmpty() || Module1::RegExMatch(name, filter);
}

// The framework road: false when the library could not be opened (the run then ends).
bool readFrameworkPlaylists(const GetPLThread::Inputs& in, GetPLThread::Lists& out) {
  const QString file = Library::FindLibraryFile(in.chosenLibraryFile);
  const auto library = Library::SharedMusicLibrary(file, nullptr);
  if (!library) return false;
  QStringList texts, names;
  // The index of each listed name, keyed by its case-folded form.
  QHash<QString, qsizetype> listed;
  for (const platform::LibraryPlaylist& playlist : library->allPlaylists()) {
    if (stopAsked()) return false;
    const qsizetype count = qsizetype(playlist.items.size());
    if (playlist.distinguishedKind != 0 || playlist.master || !playlist.visible ||
        playlist.name == u"Library" || playlist.name == u"Apple Music")
      continue;
    const QString key = playlist.name.toCaseFolded();
    if (const auto known = listed.constFind(key); known != listed.cend()) {
      if (count > 0) texts[*known] = menuText(playlist.name, count);
      continue;
    }
    if (!listedByFilter(playlist.name, in.regExFilter)) continue;
    listed.insert(key, names.size());
    texts.append(menuText(playlist.name, count));
    names.append(playlist.name);
  }
  sortAndAddPseudoPlaylists(texts, names);
  out.playlists = texts;
  out.existingPlaylists = names;
  return true;
}

// The library-XML road: reads the file only when its modification time changed. False
// when reading failed (the run then ends).
bool readXmlPlaylists(const GetPLThread::Inputs& in, GetPLThread::Lists& out) {
  const QString path = Library::FindLibraryFile(in.chosenLibraryFile);
  if (path.isEmpty() || !QFileInfo::exists(path)) return true;
  const QFileInfo info(path);
  const double modified = platform::LocalSeconds::from(info.lastModified());
  if (modified == in.knownModificationDate) return true;
  QFile file(path);
  for (int attempt = 1; !store::openRegularFile(file); ++attempt) {
    if (attempt == 20 || stopAsked()) return true;
    QThread::msleep(300);
  }
  // The build's load that started this refresh reads the same section: one read serves both.
  const std::shared_ptr<const Library::PlaylistsSection> section =
      Library::SharedPlaylistsSection(file.handle(), file.size(), stopAsked);
  file.close();
  if (!section) return false;
  // The playlists, from their key on; none when the file has no such key.
  const QByteArrayView text =
      section->keyAt < 0 ? QByteArrayView()
                         : QByteArrayView(section->bytes).sliced(section->keyAt - section->from);

  constexpr QByteArrayView kNameKey = "<key>Name</key><string>";
  QStringList texts, names;
  // A file cut short lists the playlists that are whole; the scan never starts again
  // from the top. Every search stays inside its playlist's entry.
  qsizetype position = text.isEmpty() ? -1 : 0;
  while (position >= 0) {
    if (stopAsked()) return false;
    const qsizetype entryStart = store::findBytes(text, "\n\t\t<dict>", position);
    if (entryStart < 0) break;
    const qsizetype entryEnd = store::findBytes(text, "\n\t\t</dict>", entryStart);
    if (entryEnd < 0) break;
    position = entryEnd;
    QThread::yieldCurrentThread();
    const QByteArrayView entry = text.sliced(entryStart, entryEnd - entryStart);
    // An entry without a name cannot be named in a script; it is passed over.
    const qsizetype nameAt = store::findBytes(entry, kNameKey);
    if (nameAt < 0) continue;
    const qsizetype nameStart = nameAt + kNameKey.size();
    const qsizetype nameEnd = store::findBytes(entry, "</string>", nameStart);
    if (nameEnd < 0) continue;
    const QString name =
        Module1::ConvertWebChars(QString::fromUtf8(entry.sliced(nameStart, nameEnd - nameStart)));

    const bool special = store::findBytes(entry, "<key>Distinguished Kind</key>") >= 0 ||
                         store::findBytes(entry, "<key>Master</key><true/>") >= 0;
    const bool alwaysListed = name.compare(u"Genius", Qt::CaseInsensitive) == 0 ||
                              name.compare(u"iTunes DJ", Qt::CaseInsensitive) == 0;
    if (special && !alwaysListed) continue;
    if (!listedByFilter(name, in.regExFilter)) continue;
    const qsizetype count = countTrackIds(entry, nameStart, entry.size());
    texts.append(menuText(name, count));
    names.append(name);
  }
  out.modificationDate = modified;
  sortAndAddPseudoPlaylists(texts, names);
  out.playlists = texts;
  out.existingPlaylists = names;
  return true;
}

// The number between the first and second ":" of the line, cut to a whole number.
int durationField(const QString& line) {
  return store::leadingInteger(QStringView(line.section(u':', 1, 1)).trimmed());
}

}  // namespace

namespace Library {

void ReadProgramFiles(const QString& programsFolder, QStringList* programs, QList<int>* times) {
  QStringList names;
  QList<int> lengths;
  platform::Folders::ensure(programsFolder);
  const QDir folder(programsFolder);
  for (const QString& item :
       folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
    const bool bundle = item.endsWith(u".kvppb", Qt::CaseInsensitive);
    if (!bundle && !item.endsWith(u".txt", Qt::CaseInsensitive) &&
        !item.endsWith(u".kvprg", Qt::CaseInsensitive))
      continue;
    if (stopAsked()) return;
    QFile file(folder.filePath(bundle ? item + QStringLiteral("/program.kvprg") : item));
    if (!store::openRegularFile(file)) continue;
    QByteArray head = file.read(4096);
    const qsizetype lineEnd = head.indexOf('\r') >= 0 && (head.indexOf('\n') < 0 ||
                                                          head.indexOf('\r') < head.indexOf('\n'))
                                  ? head.indexOf('\r')
                                  : head.indexOf('\n');
    if (lineEnd >= 0) head.truncate(lineEnd);
    const QString line = QString::fromUtf8(head);
    if (!line.startsWith(u"Duration:", Qt::CaseInsensitive)) continue;
    names.append(item);
    lengths.append(durationField(line));
    QThread::yieldCurrentThread();
  }
  std::vector<qsizetype> order(size_t(names.size()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
    return names[a].compare(names[b], Qt::CaseInsensitive) < 0;
  });
  *programs = QStringList(1, QString());
  *times = QList<int>(1, 0);
  for (qsizetype i : order) {
    programs->append(names[i]);
    times->append(lengths[i]);
  }
}

}  // namespace Library

GetPLThread::GetPLThread() {
  Library::StopThreadsAtExit();
  // The thread object lives on the main thread, so publishing runs there.
  connect(this, &QThread::finished, this, &GetPLThread::publish, Qt::QueuedConnection);
}

void GetPLThread::begin(const Inputs& inputs) {
  inputs_ = inputs;
  lists_ = Lists();
  busy_ = true;
  start(QThread::LowestPriority);
}

void GetPLThread::gather(const Inputs& inputs, Lists* lists) {
  if (inputs.useMusicAPI) {
    if (!readFrameworkPlaylists(inputs, *lists)) return;
  } else {
    if (!readXmlPlaylists(inputs, *lists)) return;
  }
  Library::ReadProgramFiles(inputs.programsFolder, &lists->programs, &lists->programTimes);
  lists->completed = !stopAsked();
}

void GetPLThread::run() { gather(inputs_, &lists_); }

void GetPLThread::publish() {
  busy_ = false;
  // A run that failed publishes nothing and leaves the mark down.
  if (!lists_.completed) return;
  if (lists_.playlists) {
    Module1::ITPlaylists = *lists_.playlists;
    Module1::ExistingPlaylists = *lists_.existingPlaylists;
  }
  if (lists_.modificationDate) Module1::iTunesXMLModificationDate = *lists_.modificationDate;
  Module1::ITPrograms = lists_.programs;
  Module1::ITProgramTimes = lists_.programTimes;
  Module1::PlaylistsReady = true;
}

namespace Module1 {

void GetPlayLists(bool markOnly) {
  try {
    if (!ThreadsMod::GetPLThreadA) ThreadsMod::GetPLThreadA = std::make_unique<GetPLThread>();
    if (markOnly) {
      PlaylistsReady = true;
      return;
    }
    GetPLThread& thread = *ThreadsMod::GetPLThreadA;
    if (thread.busy() || thread.isRunning()) return;
    PlaylistsReady = false;
    GetPLThread::Inputs inputs;
    inputs.useMusicAPI = UseMusicAPI;
    inputs.regExFilter = OnlyShowPlaylistWithRegExMatch;
    inputs.chosenLibraryFile = iTunesXMLLocation;
    inputs.knownModificationDate = iTunesXMLModificationDate;
    inputs.programsFolder = platform::Folders::data(platform::SpecialFolder::Music, KVFolder) +
                            QStringLiteral("/Programs");
    thread.begin(inputs);
  } catch (const std::exception& error) {
    LogHook::LogError(QStringLiteral("Exception: GetPlayLists: ") +
                      QString::fromUtf8(error.what()));
  }
}

}  // namespace Module1

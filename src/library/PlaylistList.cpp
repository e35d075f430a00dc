#include "library/PlaylistList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>

#include "library/LibraryLocation.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "platform/MusicLibrary.h"
#include "store/LogHook.h"
#include "store/Module1.h"
#include "store/Utilities.h"

namespace ThreadsMod {
std::unique_ptr<GetPLThread> GetPLThreadA;
}

namespace {

const QString kBreakName = QStringLiteral("•Break (silence)");
const QString kRotatedName = QStringLiteral("•Rotated Playlist");

// Byte search in [from, size); -1 when there is no match.
qsizetype findBytes(std::string_view text, std::string_view needle, qsizetype from) {
  if (from < 0 || from >= qsizetype(text.size())) return -1;
  const void* hit =
      memmem(text.data() + from, text.size() - size_t(from), needle.data(), needle.size());
  return hit ? static_cast<const char*>(hit) - text.data() : -1;
}

qsizetype countBetween(std::string_view text, std::string_view needle, qsizetype from,
                       qsizetype to) {
  if (from < 0 || to <= from) return 0;
  const std::string_view range = text.substr(size_t(from), size_t(to - from));
  qsizetype count = 0;
  for (qsizetype at = findBytes(range, needle, 0); at >= 0;
       at = findBytes(range, needle, at + qsizetype(needle.size())))
    ++count;
  return count;
}

QString menuText(const QString& name, qsizetype count) {
  // "#,###,###": digits grouped in threes with ",".
  return name + QStringLiteral(" [") + QLocale(QLocale::English).toString(count) +
         QStringLiteral("]");
}

// Sorts the menu texts ascending and moves the bare names along, then puts the two
// pseudo-playlists in front.
void sortAndAddPseudoPlaylists(QStringList& texts, QStringList& names) {
  std::vector<qsizetype> order(size_t(texts.size()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
    return texts[a].compare(texts[b], Qt::CaseInsensitive) < 0;
  });
  QStringList sortedTexts{kBreakName, kRotatedName}, sortedNames{kBreakName, kRotatedName};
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
  const auto library = platform::MusicLibrary::open(file, nullptr);
  if (!library) return false;
  QStringList texts, names;
  for (const platform::LibraryPlaylist& playlist : library->allPlaylists()) {
    const qsizetype count = qsizetype(playlist.items.size());
    if (playlist.distinguishedKind != 0 || playlist.master || !playlist.visible ||
        playlist.name == u"Library" || playlist.name == u"Apple Music")
      continue;
    qsizetype known = -1;
    for (qsizetype i = 0; i < names.size() && known < 0; ++i)
      if (names[i].compare(playlist.name, Qt::CaseInsensitive) == 0) known = i;
    if (known >= 0) {
      if (count > 0) texts[known] = menuText(playlist.name, count);
      continue;
    }
    if (!listedByFilter(playlist.name, in.regExFilter)) continue;
    texts.append(menuText(playlist.name, count));
    names.append(playlist.name);
  }
  sortAndAddPseudoPlaylists(texts, names);
  out.playlists = texts;
  out.existingPlaylists = names;
  return true;
}

// The library-XML road: reads the file only when its modification time changed.
void readXmlPlaylists(const GetPLThread::Inputs& in, GetPLThread::Lists& out) {
  const QString path = Library::FindLibraryFile(in.chosenLibraryFile);
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  const QFileInfo info(path);
  const double modified = platform::LocalSeconds::from(info.lastModified());
  if (modified == in.knownModificationDate) return;
  QFile file(path);
  for (int attempt = 1; !file.open(QIODevice::ReadOnly); ++attempt) {
    if (attempt == 20) return;
    QThread::msleep(300);
  }
  const qint64 size = file.size();
  const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
  QByteArray whole;
  if (!mapped) whole = file.readAll();
  const std::string_view text =
      mapped ? std::string_view(reinterpret_cast<const char*>(mapped), size_t(size))
             : std::string_view(whole.constData(), size_t(whole.size()));

  constexpr std::string_view kNameKey = "<key>Name</key><string>";
  QStringList texts, names;
  // A file without its playlists key (cut short) lists no playlist; the scan never
  // starts again from the top.
  qsizetype position = findBytes(text, "<key>Playlists</key>", 0);
  qsizetype previousEnd = 0;
  while (position >= 0) {
    const qsizetype entryStart = findBytes(text, "\n\t\t<dict>", position);
    if (entryStart < 0) break;
    const qsizetype entryEnd = findBytes(text, "\n\t\t</dict>", entryStart);
    if (entryEnd < 0) break;
    position = entryEnd;
    const qsizetype nameAt = findBytes(text, kNameKey, entryStart);
    if (nameAt < 0 || nameAt < previousEnd) break;
    const qsizetype nameStart = nameAt + qsizetype(kNameKey.size());
    const qsizetype nameEnd = findBytes(text, "</string>", nameStart);
    if (nameEnd < 0) break;
    const QString name =
        Module1::ConvertWebChars(QString::fromUtf8(text.data() + nameStart, nameEnd - nameStart));
    previousEnd = entryEnd;
    QThread::yieldCurrentThread();

    const std::string_view entry = text.substr(size_t(entryStart), size_t(entryEnd - entryStart));
    const bool special = findBytes(entry, "<key>Distinguished Kind</key>", 0) >= 0 ||
                         findBytes(entry, "<key>Master</key><true/>", 0) >= 0;
    const bool alwaysListed = name.compare(u"Genius", Qt::CaseInsensitive) == 0 ||
                              name.compare(u"iTunes DJ", Qt::CaseInsensitive) == 0;
    if (special && !alwaysListed) continue;
    if (!listedByFilter(name, in.regExFilter)) continue;
    qsizetype itemsEnd = findBytes(text, "<key>Name</key>", nameStart);
    if (itemsEnd < 0) itemsEnd = findBytes(text, "</array>", nameStart);
    const qsizetype count = countBetween(text, "Track ID", nameStart, itemsEnd);
    texts.append(menuText(name, count));
    names.append(name);
  }
  out.modificationDate = modified;
  sortAndAddPseudoPlaylists(texts, names);
  out.playlists = texts;
  out.existingPlaylists = names;
}

// The number between the first and second ":" of the line, cut to a whole number.
int durationField(const QString& line) {
  const QString field = line.section(u':', 1, 1).trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == u'-' || field[i] == u'+')) negative = field[i++] == u'-';
  qint64 value = 0;
  for (; i < field.size() && field[i].isDigit() && value < 1'000'000'000; ++i)
    value = value * 10 + field[i].digitValue();
  return int(negative ? -value : value);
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
    QFile file(folder.filePath(bundle ? item + QStringLiteral("/program.kvprg") : item));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) continue;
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
  // The thread object lives on the main thread, so publishing runs there.
  connect(this, &QThread::finished, this, &GetPLThread::publish, Qt::QueuedConnection);
}

void GetPLThread::begin(const Inputs& inputs) {
  inputs_ = inputs;
  lists_ = Lists();
  busy_ = true;
  start(QThread::LowestPriority);
}

void GetPLThread::run() {
  if (inputs_.useMusicAPI) {
    if (!readFrameworkPlaylists(inputs_, lists_)) return;
  } else {
    readXmlPlaylists(inputs_, lists_);
  }
  Library::ReadProgramFiles(inputs_.programsFolder, &lists_.programs, &lists_.programTimes);
  lists_.completed = true;
}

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
  } catch (...) {
    LogHook::LogError(QStringLiteral("Exception: GetPlayLists"));
  }
}

}  // namespace Module1

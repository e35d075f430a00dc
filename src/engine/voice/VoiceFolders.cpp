#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "engine/selection/RandomSource.h"
#include "engine/voice/VoiceInserts.h"
#include "log/Logging.h"
#include "platform/FileLabels.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/PathComponent.h"

namespace engine::voice {

namespace {

struct BuildListings {
  std::map<QString, std::unique_ptr<FolderListing>> folders;
  std::map<QString, std::unique_ptr<VoiceTree>> trees;
  std::set<QString> said;
  // Listings are also made on the scan's own threads.
  std::atomic<int> count{0};
};

BuildListings& listings() {
  static BuildListings state;
  return state;
}

// Calls each(raw name, is a folder) for the folder's regular files and folders (after
// links) in directory order; false when it cannot be read, which is logged if `log`. FIFOs,
// devices and broken links are passed over; "._" files are metadata that copies from a
// Mac leave. The entry's type spares a stat for all but links and file systems that do
// not give it; `statted` tells whether any entry needed one.
template <typename Each>
bool walkFolder(const QString& folder, Each each, bool log = true, bool* statted = nullptr) {
  const QByteArray native = QFile::encodeName(folder);
  DIR* dir = ::opendir(native.constData());
  if (!dir) {
    if (log) LogUnreadableVoiceFolder(folder);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const char* raw = entry->d_name;
    if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0))) continue;
    unsigned char type = entry->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      if (statted) *statted = true;
      struct stat info {};
      const QByteArray path = native + '/' + raw;
      if (::stat(path.constData(), &info) != 0) continue;
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR)
      each(raw, true);
    else if (type == DT_REG && !(raw[0] == '.' && raw[1] == '_'))
      each(raw, false);
  }
  ::closedir(dir);
  return true;
}

FolderListing readFolder(const QString& folder) {
  FolderListing listed;
  QStringList files, folders;
  listed.readable = walkFolder(folder, [&](const char* raw, bool isFolder) {
    (isFolder ? folders : files).append(QFile::decodeName(raw));
  });
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const QString& name : folders) listed.subfolders.append(folder + u'/' + name);
  for (const QString& name : files) listed.byKey[NameKey(name)].append(name);
  listed.files = std::move(files);
  return listed;
}

// Whether a raw name is ASCII: its own key but for the letters' case.
bool isAscii(const char* raw, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (static_cast<unsigned char>(raw[i]) >= 0x80) return false;
  return true;
}

FolderListing& listFolder(const QString& folder) {
  BuildListings& state = listings();
  auto found = state.folders.find(folder);
  if (found != state.folders.end()) return *found->second;
  ++state.count;
  auto listed = std::make_unique<FolderListing>(readFolder(folder));
  return *state.folders.emplace(folder, std::move(listed)).first->second;
}

// A folder made by this build enters the listings empty, without being read.
void noteCreated(const QString& folder) {
  BuildListings& state = listings();
  if (state.folders.find(folder) == state.folders.end())
    state.folders.emplace(folder, std::make_unique<FolderListing>());
}

// The folder, created when missing; false when it cannot be.
bool ensureFolder(const QString& folder) {
  if (QFileInfo(folder).isDir()) return true;
  if (!platform::Folders::ensure(folder)) return false;
  noteCreated(folder);
  return true;
}

}  // namespace

void LogBoth(const QString& message) {
  Logging::LogIt(QStringLiteral("<time>") + message);
  Logging::LogError(message);
}

void LogUnreadableVoiceFolder(const QString& folder) {
  LogBoth(QStringLiteral("Cannot read the voice folder ") + folder);
}

QString NameKey(const QString& name) {
  // ASCII is its own NFC form, and folds as it lowers: the common names skip the
  // normalisation, and a name without capitals is its own key.
  const char16_t* text = reinterpret_cast<const char16_t*>(name.utf16());
  const qsizetype size = name.size();
  qsizetype firstCapital = -1;
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = text[i];
    if (c >= 0x80) return name.normalized(QString::NormalizationForm_C).toCaseFolded();
    if (firstCapital < 0 && c >= u'A' && c <= u'Z') firstCapital = i;
  }
  if (firstCapital < 0) return name;
  QString key(size, Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(key.data());
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = text[i];
    out[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
  }
  return key;
}

QStringList FolderListing::find(const QString& name) const { return byKey.value(NameKey(name)); }

const FolderListing& Listing(const QString& folder) { return listFolder(folder); }

FolderListing ReadListing(const QString& folder) {
  ++listings().count;
  return readFolder(folder);
}

// Four characters a step.
std::uint64_t KeyFiles::hash(std::u16string_view key) {
  const char16_t* at = key.data();
  size_t left = key.size();
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ left;
  for (; left >= 4; left -= 4, at += 4) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    h = (h ^ word) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, at, left * sizeof(char16_t));
  h = (h ^ rest) * 0xc4ceb9fe1a85ec53ull;
  // Mixed, so that the low bits that pick a slot depend on every character.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h | 1;
}

namespace {

// Appends a name's key to `text`: ASCII names lowered as they are, others by NameKey.
void appendNameKey(const char* raw, std::u16string& text) {
  const size_t size = std::strlen(raw);
  unsigned char bits = 0;
  for (size_t i = 0; i < size; ++i) bits |= static_cast<unsigned char>(raw[i]);
  if (bits >= 0x80) {
    const QString folded = NameKey(QFile::decodeName(raw));
    text.append(reinterpret_cast<const char16_t*>(folded.utf16()), size_t(folded.size()));
    return;
  }
  const size_t at = text.size();
  text.resize(at + size);
  char16_t* out = text.data() + at;
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(raw[i]);
    out[i] = char16_t(byte + (unsigned(byte - 'A') < 26u ? 'a' - 'A' : 0));
  }
}

}  // namespace

std::uint32_t KeyFiles::find(std::u16string_view key, std::uint64_t hash) const {
  if (slots_.empty()) return std::uint32_t(-1);
  const size_t mask = slots_.size() - 1;
  const auto upper = std::uint32_t(hash >> 32);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) return std::uint32_t(i) | 0x80000000u;  // free: where it would go
    if (std::uint32_t(slot >> 32) != upper) continue;
    const std::uint32_t entry = std::uint32_t(slot) - 1;
    const Entry& e = entries_[entry];
    if (e.size == key.size() &&
        std::memcmp(text_.data() + e.at, key.data(), key.size() * sizeof(char16_t)) == 0)
      return entry;
  }
}

std::uint16_t KeyFiles::flags(std::u16string_view key, std::uint64_t hash) const {
  const std::uint32_t found = find(key, hash);
  return found & 0x80000000u ? 0 : entries_[found].flags;
}

bool KeyFiles::mayHold(std::uint64_t hash) const {
  if (slots_.empty()) return false;
  const size_t mask = slots_.size() - 1;
  const auto upper = std::uint32_t(hash >> 32);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) return false;
    if (std::uint32_t(slot >> 32) == upper) return true;
  }
}

void KeyFiles::add(std::uint32_t at, std::uint32_t size, std::uint16_t flags, std::uint64_t hash) {
  const std::u16string_view key = std::u16string_view(text_).substr(at, size);
  const std::uint32_t found = find(key, hash);
  if (!(found & 0x80000000u)) {
    entries_[found].flags |= flags;
    return;
  }
  entries_.push_back({at, size, flags});
  slots_[found & 0x7fffffffu] = (hash >> 32 << 32) | entries_.size();
}

KeyFiles ReadKeyFiles(const QString& folder, bool logUnreadable) {
  ++listings().count;
  KeyFiles found;
  // The folded names of the ".aif" files first, one after another in the text the keys
  // point into: a key is the beginning of a name.
  std::u16string& text = found.text_;
  // A folder's size bounds the bytes of its names on the usual file systems.
  struct stat info {};
  if (::stat(QFile::encodeName(folder).constData(), &info) == 0)
    text.reserve(std::clamp<size_t>(size_t(info.st_size), size_t(1) << 12, size_t(1) << 26));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> names;  // where in text, how long
  found.readable = walkFolder(
      folder,
      [&](const char* raw, bool isFolder) {
        if (isFolder) return;
        const size_t at = text.size();
        appendNameKey(raw, text);
        if (!std::u16string_view(text).substr(at).ends_with(u".aif")) {
          text.resize(at);
          return;
        }
        names.emplace_back(std::uint32_t(at), std::uint32_t(text.size() - at));
      },
      logUnreadable, &found.linked);
  // "<k>.aif" is file 0 of k; "<k>-<n>.aif" is also file n of k. The keys are hashed
  // first, so that each slot is fetched a few keys ahead: they lie anywhere.
  struct Key {
    std::uint32_t at, size;
    std::uint16_t flags;
    std::uint64_t hash;
  };
  std::vector<Key> keys;
  keys.reserve(names.size() * 2);
  auto keyOf = [&](std::uint32_t at, std::uint32_t size, std::uint16_t flags) {
    keys.push_back({at, size, flags, KeyFiles::hash(std::u16string_view(text).substr(at, size))});
  };
  for (const auto& [at, size] : names) {
    keyOf(at, size - 4, 1);
    const char16_t* name = text.data() + at;
    if (size >= 6 && name[size - 6] == u'-' && name[size - 5] >= u'1' && name[size - 5] <= u'9')
      keyOf(at, size - 6, std::uint16_t(1u << (name[size - 5] - u'0')));
  }
  // With at most half the slots taken a probe ends soon.
  found.slots_.assign(std::bit_ceil(std::max<size_t>(64, keys.size() * 2)), 0);
  found.entries_.reserve(keys.size());
  const size_t mask = found.slots_.size() - 1;
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i + kAhead < keys.size()) __builtin_prefetch(&found.slots_[keys[i + kAhead].hash & mask]);
    found.add(keys[i].at, keys[i].size, keys[i].flags, keys[i].hash);
  }
  return found;
}

int FirstFreeVoiceFile(const QString& folder, const QString& key) {
  ++listings().count;
  // The keys of the ten names; a listed name takes one when its own key is equal. An
  // ASCII name is compared as it is, but for the letters' case; others by their key.
  std::array<QString, 10> keys;
  std::array<QByteArray, 10> ascii;
  for (int n = 0; n < 10; ++n) {
    keys[size_t(n)] = NameKey(VoiceFileName(key, n));
    const QString& k = keys[size_t(n)];
    if (std::all_of(k.cbegin(), k.cend(), [](QChar c) { return c.unicode() < 0x80; }))
      ascii[size_t(n)] = k.toLatin1();
  }
  std::array<bool, 10> taken{};
  const bool readable = walkFolder(folder, [&](const char* raw, bool isFolder) {
    if (isFolder) return;
    const size_t size = std::strlen(raw);
    if (isAscii(raw, size)) {
      for (size_t n = 0; n < 10; ++n)
        if (size_t(ascii[n].size()) == size && qstrnicmp(raw, ascii[n].constData(), size) == 0)
          taken[n] = true;
      return;
    }
    const QString name = NameKey(QFile::decodeName(raw));
    for (size_t n = 0; n < 10; ++n)
      if (name == keys[n]) taken[n] = true;
  });
  if (!readable) return -2;
  for (int n = 0; n < 10; ++n)
    if (!taken[size_t(n)]) return n;
  return -1;
}

namespace {

constexpr qsizetype kLongestPlain = 255 - 2 - 7;  // brackets, "-9.aiff"

// Whether a character of a key column's text stays as it is in the key: printable ASCII
// but "/" (and ":" in brackets).
bool isPlainChar(char16_t u, bool bracketed) {
  return u >= 0x20 && u < 0x7f && u != u'/' && !(bracketed && u == u':');
}

// Whether a key column's text is its own key but for the brackets: plain characters only,
// short enough.
bool isPlainKeyText(int column, const QString& text) {
  const bool bracketed = column == 5 || column == 6;
  return text.size() <= kLongestPlain &&
         std::all_of(text.cbegin(), text.cend(),
                     [bracketed](QChar c) { return isPlainChar(c.unicode(), bracketed); });
}

char16_t openingOf(int column) {
  return column == 4 ? u'(' : column == 5 || column == 6 ? u'[' : 0;
}
char16_t closingOf(int column) {
  return column == 4 ? u')' : column == 5 || column == 6 ? u']' : 0;
}

}  // namespace

QString VoiceKey(int column, const QString& text) {
  if (isPlainKeyText(column, text)) {
    if (!openingOf(column)) return text;
    QString key;
    key.reserve(text.size() + 2);
    key.append(QChar(openingOf(column))).append(text).append(QChar(closingOf(column)));
    return key;
  }
  QString key;
  if (column == 4) {
    key = u'(' + text + u')';
  } else if (column == 5 || column == 6) {
    key = u'[' + QString(text).replace(u':', u'-') + u']';
  } else {
    key = text;
  }
  key.replace(u'/', u':');
  key.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
  // Cut whole characters until the longest of its names fits a file name.
  constexpr qsizetype kLongestSuffix = 7;  // "-9.aiff"
  // A character takes at most three bytes of UTF-8 (a surrogate pair four for two).
  if (key.size() * 3 + kLongestSuffix <= 255) return key;
  qsizetype bytes = key.toUtf8().size();
  while (bytes + kLongestSuffix > 255 && !key.isEmpty()) {
    const qsizetype cut = key.size() >= 2 && key.back().isLowSurrogate() ? 2 : 1;
    bytes -= key.right(cut).toUtf8().size();
    key.chop(cut);
  }
  return key;
}

void VoiceNameKey(int column, const QString& text, std::u16string& key) {
  // Plain text is lowered as it is copied, in one pass.
  const qsizetype size = text.size();
  if (size <= kLongestPlain) {
    const bool bracketed = column == 5 || column == 6;
    const char16_t opening = openingOf(column);
    key.resize(size_t(size) + (opening ? 2 : 0));
    char16_t* out = key.data() + (opening ? 1 : 0);
    const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
    qsizetype i = 0;
    for (; i < size; ++i) {
      const char16_t u = in[i];
      if (!isPlainChar(u, bracketed)) break;
      out[i] = u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    }
    if (i == size) {
      if (opening) {
        key.front() = opening;
        key.back() = closingOf(column);
      }
      return;
    }
  }
  const QString folded = NameKey(VoiceKey(column, text));
  key.assign(reinterpret_cast<const char16_t*>(folded.utf16()), size_t(folded.size()));
}

QString VoiceFileName(const QString& key, int n, const QString& extension) {
  if (n <= 0) return key + extension;
  return key + u'-' + QString::number(n) + extension;
}

const VoiceTree* CachedTree(const QString& root) {
  const auto found = listings().trees.find(root);
  return found == listings().trees.end() ? nullptr : found->second.get();
}

const VoiceTree& IndexTree(const QString& root, const QStringList& folders) {
  auto tree = std::make_unique<VoiceTree>();
  tree->folders = folders;
  for (int i = 0; i < folders.size(); ++i) {
    const FolderListing& listing = Listing(folders[i]);
    for (auto it = listing.byKey.begin(); it != listing.byKey.end(); ++it)
      for (const QString& real : it.value())
        tree->byKey[it.key()].append({i, folders[i] + u'/' + real});
  }
  auto& slot = listings().trees[root];
  slot = std::move(tree);
  return *slot;
}

void ForgetListings() {
  listings().folders.clear();
  listings().trees.clear();
  listings().said.clear();
}

bool FirstTimeThisBuild(const QString& what) { return listings().said.insert(what).second; }

int ListingCount() { return listings().count; }

QString VoiceFolderPath(const QString& voice) {
  const QString data = platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder);
  if (voice.isEmpty()) return data;
  // The voice's name becomes one folder name, or finds nothing.
  const QString component = PathComponent(voice);
  if (component.isEmpty()) return {};
  return data + QStringLiteral("/DJ Voices/") + component;
}

QString VoiceFolder(const QString& voiceByLine, const QString& programVoice) {
  const QString data = platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder);
  if (!ensureFolder(data)) return {};
  if (voiceByLine.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0) return data;
  const QString voice = voiceByLine.isEmpty() ? programVoice : voiceByLine;
  const QString folder = VoiceFolderPath(voice);
  if (folder.isEmpty() || folder == data) return folder;
  if (!ensureFolder(data + QStringLiteral("/DJ Voices")) || !ensureFolder(folder)) return {};
  return folder;
}

bool EnsureVoiceFolder(const QString& folder) { return ensureFolder(folder); }

}  // namespace engine::voice

namespace {

using engine::voice::Listing;

// Device and inode of a folder after links; false when it cannot be read.
bool folderIdentity(const QString& folder, std::pair<dev_t, ino_t>* identity) {
  struct stat info {};
  if (::stat(QFile::encodeName(folder).constData(), &info) != 0) return false;
  *identity = {info.st_dev, info.st_ino};
  return true;
}

void walk(QStringList& fd, const QString& folder, std::set<std::pair<dev_t, ino_t>>& seen) {
  std::pair<dev_t, ino_t> identity;
  // A folder reached twice (a link back up the tree) is walked once.
  if (!folderIdentity(folder, &identity) || !seen.insert(identity).second) return;
  fd.append(folder);
  for (const QString& sub : Listing(folder).subfolders) walk(fd, sub, seen);
}

const char* const kKindFolders[] = {"", "Intros", "Outros", "Combo Connectors"};

// The six naming keys of a track, in the order they are tried; the title detail only
// when the title holds "(" with a ")" after it.
QStringList namingKeys(const QStringList& t) {
  using engine::voice::VoiceKey;
  const QString &artist = t[0], &title = t[1], &album = t[2], &genre = t[3], &year = t[4];
  QStringList keys{VoiceKey(2, artist + u'-' + title), VoiceKey(3, artist)};
  const qsizetype open = title.indexOf(u'(');
  const qsizetype close = open < 0 ? -1 : title.indexOf(u')', open + 1);
  if (close >= 0) keys.append(VoiceKey(2, title.mid(open, close - open + 1)));
  keys.append(VoiceKey(4, album));
  keys.append(VoiceKey(5, genre));
  keys.append(VoiceKey(6, year));
  return keys;
}

// The comparison keys of the twenty file names of one key, in the order they are tried.
QStringList nameFormKeys(const QString& key) {
  // The numbers and extensions neither compose nor fold: the key is folded once.
  const QString folded = engine::voice::NameKey(key);
  QStringList forms;
  forms.reserve(20);
  for (const QString extension : {QStringLiteral(".aif"), QStringLiteral(".aiff")})
    for (int n = 0; n <= 9; ++n) forms.append(engine::voice::VoiceFileName(folded, n, extension));
  return forms;
}

bool isConnectorName(const QString& name) {
  return name.endsWith(QLatin1String(".aif"), Qt::CaseInsensitive) ||
         name.endsWith(QLatin1String(".aiff"), Qt::CaseInsensitive);
}

QString fileName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

}  // namespace

void FormatSegment::SearchforDirs(const QString& folder) {
  std::set<std::pair<dev_t, ino_t>> seen;
  std::pair<dev_t, ino_t> identity;
  for (const QString& known : fd)
    if (folderIdentity(known, &identity)) seen.insert(identity);
  walk(fd, folder, seen);
}

QString FormatSegment::GetIntroOutroFile(const QStringList& texts, int mode) {
  try {
    if (mode < 1 || mode > 3 || texts.size() < 5) return {};
    fd.clear();
    const QString voice = engine::voice::VoiceFolder(DJVoiceFolderByLine, DJVoiceFolder);
    if (voice.isEmpty()) return {};
    const QString kindFolder = voice + u'/' + QLatin1String(kKindFolders[mode]);
    if (!engine::voice::EnsureVoiceFolder(kindFolder)) return {};
    // The walk and its index are made once a build for each kind folder.
    const engine::voice::VoiceTree* tree = engine::voice::CachedTree(kindFolder);
    if (tree) {
      fd = tree->folders;
    } else {
      SearchforDirs(kindFolder);
      tree = &engine::voice::IndexTree(kindFolder, fd);
    }

    QStringList candidates;
    if (mode == 3) {
      for (const QString& folder : fd)
        for (const QString& name : Listing(folder).files)
          if (isConnectorName(name)) candidates.append(folder + u'/' + name);
      std::stable_sort(candidates.begin(), candidates.end(),
                       [](const QString& a, const QString& b) {
                         return fileName(a).compare(fileName(b), Qt::CaseInsensitive) < 0;
                       });
    } else {
      for (const QString& key : namingKeys(texts)) {
        // Folder by folder in walk order; within a folder the twenty names in order.
        QList<std::pair<int, QString>> found;
        for (const QString& form : nameFormKeys(key)) found += tree->byKey.value(form);
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [folder, path] : found)
          // An entry gone since the listing is passed over.
          if (QFileInfo(path).isFile()) candidates.append(path);
        if (!candidates.isEmpty()) break;
      }
    }
    if (candidates.isEmpty()) return {};

    QString pick;
    const int count = int(candidates.size());
    if (count == 1) {
      pick = candidates.first();
    } else if (mode == 3) {
      int p = Module1::ComboConnectorRotation;
      if (p < 0 || p > count - 1) p = 0;
      pick = candidates[p];
      Module1::ComboConnectorRotation = p + 1 > count - 1 ? 0 : p + 1;
    } else {
      pick = candidates[engine::Random().below(count)];
    }
    // The label is for the user's eyes; a refusal leaves the pick as it is.
    if (mode == 1) platform::FileLabels::setLabel(pick, 2);
    if (mode == 2) platform::FileLabels::setLabel(pick, 6);
    return pick;
  } catch (const std::exception& error) {
    Logging::LogQuietFailure(QStringLiteral("Choosing an intro or outro file"), error);
    return {};
  }
}

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The voice inserts of a build: voice folders, their listings, combos and announcements.
namespace engine::voice {

// The folder of the current voice of a program for a lookup: Music/<data folder>, or
// its "DJ Voices"/<voice>, each created when missing. Empty when a folder cannot be
// created or the voice's name is no single file-name component.
QString VoiceFolder(const QString& voiceByLine, const QString& programVoice);
// Where a voice's folder lies, made or not: Music/<data folder> for no voice, else its
// "DJ Voices"/<voice>; empty when the name is no single component.
QString VoiceFolderPath(const QString& voice);

// The key of a track's voice files for one of its texts, by the voicework list's key
// columns: 2 artist-title and 3 artist as they are, 4 "(" album ")", 5 "[" genre "]" and
// 6 "[" year "]" with ":" as "-". Then a "/" becomes ":" (as a file manager shows a "/"
// of the name), control characters are dropped and the key is cut so that its longest
// file name (key + "-9.aiff") fits 255 bytes: the names stay one component in their
// folder whatever the tags hold.
QString VoiceKey(int column, const QString& text);
// The name of a key's voice file n: key + extension for 0, key + "-" + n + extension for
// 1 to 9.
QString VoiceFileName(const QString& key, int n, const QString& extension = QStringLiteral(".aif"));

// A folder as the build has listed it: its regular files by key (NFC, case folded) and
// its subfolders. Each folder is listed once per build; the listing is kept until
// ForgetListings, so a file added during a build counts from the next build.
struct FolderListing {
  QStringList files;                  // real names of regular files, name order
  QStringList subfolders;             // absolute paths, name order
  QHash<QString, QStringList> byKey;  // NameKey → real names, name order
  bool readable = true;
  QStringList find(const QString& name) const;  // real names whose key is name's key
};
const FolderListing& Listing(const QString& folder);
// The folder listed now, outside the build's listings (which it neither reads nor
// changes); an unreadable folder is logged.
FolderListing ReadListing(const QString& folder);
class KeyFiles;
// The voice files of a folder listed now, as the ten flags of each key: bit n is set when
// the folder holds VoiceFileName(key, n), by NameKey. Keys are NameKeys themselves. Like
// ReadListing it lists regular files, outside the build's listings; an unreadable folder
// is logged unless `logUnreadable` is false (the log is the main thread's), and then
// only `readable` tells. It touches nothing else a build or the window uses, so another
// thread may run it while the main thread does not serve events.
KeyFiles ReadKeyFiles(const QString& folder, bool logUnreadable = true);
// The log line of a voice folder that cannot be read.
void LogUnreadableVoiceFolder(const QString& folder);
// Made for many lookups, from many threads at once: the keys lie in one block, found by
// their hashes.
class KeyFiles {
 public:
  std::uint16_t flags(std::u16string_view key) const { return flags(key, hash(key)); }
  // The same with the key's hash made beforehand.
  std::uint16_t flags(std::u16string_view key, std::uint64_t hash) const;
  // Whether a key of this hash may be held: false rules the key out without its text.
  bool mayHold(std::uint64_t hash) const;
  // Fetches the slot of a hash a while before its lookup.
  void prefetch(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  // Never 0.
  static std::uint64_t hash(std::u16string_view key);
  bool readable = true;
  // Whether an entry was a link (or of a kind not told by the listing), whose target
  // decides whether it counts.
  bool linked = false;

 private:
  friend KeyFiles ReadKeyFiles(const QString& folder, bool logUnreadable);
  struct Entry {
    std::uint32_t at, size;
    std::uint16_t flags;
  };
  // The hash's upper half above entry + 1; 0 for a free slot. A probe reads an entry
  // only when the halves are equal.
  std::vector<std::uint64_t> slots_;
  std::vector<Entry> entries_;
  std::u16string text_;  // the folded names one after another; each key begins one
  std::uint32_t find(std::u16string_view key, std::uint64_t hash) const;
  // Adds the key text_[at, at + size) of this hash; the slots are made large enough
  // beforehand.
  void add(std::uint32_t at, std::uint32_t size, std::uint16_t flags, std::uint64_t hash);
};
// NameKey(VoiceKey(column, text)) into `key`, without a new string for plain ASCII texts.
void VoiceNameKey(int column, const QString& text, std::u16string& key);
// The first n from 0 to 9 whose VoiceFileName(key, n) the folder does not hold now (by
// NameKey, regular files as ReadListing lists them); -1 when all ten exist, -2 when the
// folder cannot be read (logged).
int FirstFreeVoiceFile(const QString& folder, const QString& key);

// The folders of one kind folder's walk and every file in them by key, with the
// position of its folder in the walk; made once a build from the listings.
struct VoiceTree {
  QStringList folders;
  QHash<QString, QList<std::pair<int, QString>>> byKey;  // NameKey → (folder, path)
};
const VoiceTree* CachedTree(const QString& root);  // nullptr until indexed this build
const VoiceTree& IndexTree(const QString& root, const QStringList& folders);
// The folder, created when missing (it then enters the listings empty); false when it
// cannot be made.
bool EnsureVoiceFolder(const QString& folder);
// True the first time it is asked for `what` in a build: for what is logged once a build.
bool FirstTimeThisBuild(const QString& what);
// Drops every listing (the end of a build); the next lookup lists again.
void ForgetListings();
// How many folders were listed since the process began (tests and benchmarks).
int ListingCount();

// The comparison key of a file name: NFC-normalised and case folded.
QString NameKey(const QString& name);

// The same event in the scheduler log (with its time) and in the error log.
void LogBoth(const QString& message);

// Runs sox (an absolute path) with an argument vector and waits for it while the event
// loop runs; a run longer than a minute is stopped and logged. True when it ended well,
// reported no failure and `output` holds data; else sox's first error line is logged.
bool RunSox(const QString& sox, const QStringList& arguments, const QString& output);

}  // namespace engine::voice

namespace Module1 {
// Deletes everything in the Combos folder older than 7 days (whole seconds; a file
// exactly 7 days old stays); a folder goes only when empty. Creates the folder when
// it is missing. Logs nothing; callers log around it.
void PruneCombosFolder();
}  // namespace Module1

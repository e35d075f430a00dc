#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FormatSegment;

namespace Library {

// The UTF-8 bytes of a text, in a buffer that is used again for the next one.
std::string_view bytesOfText(const QString& text, std::string& buffer);

// The wanted identifiers of the track scan, keyed by their bytes as the file writes them,
// so that an entry is tested without making a QString. Each knows the containers that
// hold it and its "playlists" value; only its own drop changes them, and a dropped
// identifier is no longer wanted, so both are fixed before the scan. Identifiers held by
// the same containers share one record of them.
class WantedIds {
 public:
  struct Entry {
    QString id;
    size_t holders = 0;     // index into holders_
    bool answered = false;  // a track entry of the library has it
    bool dropped = false;
  };

  // The identifiers of every container of `program` but the silence break's.
  explicit WantedIds(const FormatSegment& program);
  WantedIds(const WantedIds&) = delete;
  WantedIds& operator=(const WantedIds&) = delete;

  // The entry under which `bytes` is wanted; none when it is not (or no longer) wanted.
  // Entries stay in place for the index's life.
  Entry* find(std::string_view bytes) {
    // Most lookups are of the other identifier kind, which has another length.
    if (bytes.empty() || bytes.size() >= lengths_.size() || !lengths_[bytes.size()]) return nullptr;
    const auto found = byBytes_.find(bytes);
    return found == byBytes_.end() || found->second.dropped ? nullptr : &found->second;
  }
  // "|+|" + the names of the containers that hold the entry + "|+|", in container order.
  std::string_view playlists(const Entry& entry) const { return holders_[entry.holders].playlists; }
  // An unusable track: its identifier is no longer wanted, and leaves the containers
  // when the scan is over (removeFrom).
  void drop(Entry& entry);
  // Removes from every library container the identifiers that the drops name, and with
  // `unanswered` those that no track entry had, each container in one pass.
  void removeFrom(FormatSegment& program, bool unanswered) const;

 private:
  struct Holders {
    std::vector<size_t> containers;  // ascending
    std::string playlists;
  };
  struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
  };

  std::string_view keepBytes(std::string_view bytes);

  std::vector<Holders> holders_;
  std::vector<bool> lengths_;                    // by length: a wanted identifier's bytes have it
  std::vector<std::unique_ptr<char[]>> blocks_;  // see keepBytes
  size_t blockUsed_ = 0;
  std::unordered_map<std::string_view, Entry, BytesHash, std::equal_to<>> byBytes_;
  QSet<QString> droppedIds_;
};

}  // namespace Library

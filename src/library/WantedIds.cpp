/*
 * Turns the identifiers of the containers into one byte-keyed table, so the scan can test an
 * entry's bytes without making a text of them. The constructor fills the table and gives each
 * identifier a record of its containers. The scan then sets `answered` or calls drop(), and
 * removeFrom() carries the outcome back into the containers. Containers filled after construction
 * are not in the table.
 */
#include "library/WantedIds.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "store/FormatSegment.h"
#include "store/PlaylistCont.h"
#include "store/TextValues.h"

namespace Library {

std::string_view bytesOfText(const QString& text, std::string& buffer) {
  buffer.resize(size_t(text.size()));
  const QChar* from = text.constData();
  for (qsizetype i = 0; i < text.size(); ++i) {
    // One character outside ASCII discards the bytes copied so far and converts the whole text.
    if (from[i].unicode() >= 0x80) return buffer = text.toStdString();
    buffer[size_t(i)] = char(from[i].unicode());
  }
  return buffer;
}

WantedIds::WantedIds(const FormatSegment& program) {
  // Record 0 stands for "held by no container", where every new entry starts.
  holders_.push_back({{}, "|+|"});
  std::map<std::pair<size_t, size_t>, size_t> extended;  // (holders, container) -> holders
  size_t count = 0;
  for (const PlaylistCont& container : program.PlaylistContents) count += container.ids.size();
  byBytes_.reserve(count);
  std::string buffer;
  for (size_t c = 0; c < program.PlaylistContents.size(); ++c) {
    const PlaylistCont& container = program.PlaylistContents[c];
    // The silence break holds the silence row's id, never a library track's.
    if (container.name == store::kBreakPlaylistName) continue;
    for (const QString& id : container.ids) {
      const std::string_view bytes = bytesOfText(id, buffer);
      auto found = byBytes_.find(bytes);
      const bool isNew = found == byBytes_.end();
      if (isNew) {
        found = byBytes_.emplace(keepBytes(bytes), Entry{id}).first;
        if (found->first.size() >= lengths_.size()) lengths_.resize(found->first.size() + 1);
        lengths_[found->first.size()] = true;
      }
      Entry& entry = found->second;
      const std::vector<size_t>& held = holders_[entry.holders].containers;
      // Containers come in ascending order, so a repeat within this one shows as the last element.
      if (!held.empty() && held.back() == c) continue;
      // An identifier in containers 0 (A) and 2 (C) moves from {} to {0} to {0, 2}, with
      // "|+|A|+|C|+|"; others on the same path reuse those records.
      const auto [next, added] = extended.try_emplace({entry.holders, c}, holders_.size());
      if (added) {
        Holders more = holders_[entry.holders];
        more.containers.push_back(c);
        more.playlists += container.name.toStdString() + "|+|";
        holders_.push_back(std::move(more));
      }
      entry.holders = next->second;
    }
  }
}

void WantedIds::drop(Entry& entry) {
  // The entry is marked, not erased, since callers keep pointers to it.
  entry.dropped = true;
  droppedIds_.insert(entry.id);
}

void WantedIds::removeFrom(FormatSegment& program, bool unanswered) const {
  if (!unanswered && droppedIds_.isEmpty()) return;
  std::string buffer;
  for (PlaylistCont& container : program.PlaylistContents) {
    if (container.name == store::kBreakPlaylistName) continue;
    container.ids.removeIf([&](const QString& id) {
      if (droppedIds_.contains(id)) return true;
      if (!unanswered) return false;
      const auto found = byBytes_.find(bytesOfText(id, buffer));
      return found == byBytes_.end() || !found->second.answered;
    });
  }
}

// A copy of an identifier's bytes for the table's key, in blocks that never move: one
// allocation for many identifiers, and the keys' views stay valid as the table grows.
std::string_view WantedIds::keepBytes(std::string_view bytes) {
  constexpr size_t kBlock = 64 * 1024;
  // With 65,530 bytes used, a 16-byte identifier starts a new block; one longer than kBlock gets a
  // block of its own size.
  if (blocks_.empty() || blockUsed_ + bytes.size() > kBlock) {
    blocks_.push_back(std::make_unique<char[]>(std::max(kBlock, bytes.size())));
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  blockUsed_ += bytes.size();
  return std::string_view(at, bytes.size());
}

}  // namespace Library

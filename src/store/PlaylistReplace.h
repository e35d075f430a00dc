#pragma once

#include <QString>

namespace store {

// The outcome of replacing a playlist name in one program's script.
struct PlaylistReplacement {
  QString script;        // the script after the replacement (the input when unchanged)
  int count = 0;         // playlist and fallback fields that matched
  bool changed = false;  // the text differs from the input
};

// Replaces `find` by `replace` in the playlist (6th) and fallback playlist (7th) field of
// every line of `script` (lines joined by CR, fields by TAB). A field matches when it holds
// the same text as `find`, case ignored; a field a line lacks counts as empty. A changed
// line is padded to nine fields first; every other field, the ones after the ninth and the
// empty one after a final TAB included, keeps its text. TAB, CR and LF in `replace` become
// blanks, so a replacement never adds a field or a line.
PlaylistReplacement ReplacePlaylists(const QString& script, const QString& find,
                                     const QString& replace);

}  // namespace store

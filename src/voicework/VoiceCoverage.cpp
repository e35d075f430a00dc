#include <QElapsedTimer>
#include <QSet>
#include <array>
#include <vector>

#include "engine/voice/VoiceInserts.h"
#include "library/LoadFrame.h"
#include "platform/DoEvents.h"
#include "store/TextValues.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"

namespace Voicework {

namespace {

using engine::voice::NameKey;
using engine::voice::VoiceFileName;
using engine::voice::VoiceKey;

constexpr int kKeys = kLastKeyColumn - kFirstKeyColumn + 1;

// The folder's voice-file names by key, and the keys that have a numbered name (the
// numbered probes are made only for those).
struct VoiceNames {
  QSet<QString> names;
  QSet<QString> numberedStems;

  explicit VoiceNames(const engine::voice::FolderListing& listing) {
    for (auto it = listing.byKey.cbegin(); it != listing.byKey.cend(); ++it) {
      const QString& name = it.key();
      names.insert(name);
      // "<stem>-<n>.aif" with one digit 1 to 9.
      const qsizetype size = name.size();
      if (size >= 6 && name.endsWith(QLatin1String(".aif")) && name.at(size - 6) == u'-' &&
          name.at(size - 5) >= u'1' && name.at(size - 5) <= u'9')
        numberedStems.insert(name.left(size - 6));
    }
  }

  // The coverage tag of a key: count, ":" and the ten flags; empty when none exists.
  QString tagOf(const QString& key) const {
    const QString folded = NameKey(key);
    QString flags(10, u'0');
    int count = 0;
    if (names.contains(folded + QStringLiteral(".aif"))) {
      flags[0] = u'1';
      ++count;
    }
    if (numberedStems.contains(folded)) {
      for (int n = 1; n <= 9; ++n) {
        if (!names.contains(NameKey(VoiceFileName(key, n)))) continue;
        flags[n] = u'1';
        ++count;
      }
    }
    return count == 0 ? QString() : QString::number(count) + u':' + flags;
  }
};

bool isEmptyKey(const QString& key) {
  return key.isEmpty() || key == QLatin1String("()") || key == QLatin1String("[]");
}

QString percentOf(int count, int rows) {
  const double percent = rows == 0 ? 0.0 : count * 100.0 / rows;
  return store::formatNumber(percent, u"0.0");
}

}  // namespace

void DigVoiceFiles() {
  VoiceworkDisplay& display = Display();
  ListRows& list = Rows();
  display.SetListVisible(false);
  // The rows' keys as they are now: the scan works on this filling only.
  const std::uint64_t fill = list.fill();
  const int rowCount = list.count();
  std::vector<std::array<QString, kKeys>> keys(static_cast<size_t>(rowCount));
  for (int r = 0; r < rowCount; ++r)
    for (int k = 0; k < kKeys; ++k)
      keys[size_t(r)][size_t(k)] =
          VoiceKey(kFirstKeyColumn + k, list.row(r).cells[size_t(kFirstKeyColumn + k)]);

  const engine::voice::FolderListing listing = VoiceworkFolder.isEmpty()
                                                   ? engine::voice::FolderListing{}
                                                   : engine::voice::ReadListing(VoiceworkFolder);
  const VoiceNames names(listing);

  std::vector<std::array<QString, kKeys>> tags(static_cast<size_t>(rowCount));
  std::array<int, kKeys> columnCounts{};
  int coveredRows = 0;
  std::array<QString, kKeys> lastKey;
  std::array<QString, kKeys> lastTag;
  std::array<bool, kKeys> looked{};
  QElapsedTimer clock;
  clock.start();
  qint64 deadline = 500;
  for (int r = 0; r < rowCount; ++r) {
    if (clock.elapsed() > deadline) {
      display.SetListVisible(true);
      display.FocusList();
      platform::DoEvents();
      deadline = clock.elapsed() + 250;
      // Refilled meanwhile: this result would mix two fillings.
      if (list.fill() != fill) {
        display.SetListVisible(true);
        return;
      }
      display.SetListVisible(false);
    }
    bool covered = false;
    for (int k = 0; k < kKeys; ++k) {
      const QString& key = keys[size_t(r)][size_t(k)];
      if (k > 0 && isEmptyKey(key)) continue;
      QString tag;
      if (k > 0 && looked[size_t(k)] && key == lastKey[size_t(k)]) {
        tag = lastTag[size_t(k)];
      } else {
        tag = names.tagOf(key);
        if (k > 0) {
          looked[size_t(k)] = true;
          lastKey[size_t(k)] = key;
          lastTag[size_t(k)] = tag;
        }
      }
      if (tag.isEmpty()) continue;
      tags[size_t(r)][size_t(k)] = tag;
      ++columnCounts[size_t(k)];
      covered = true;
    }
    if (covered) ++coveredRows;
  }

  // Every tag in one step.
  for (int r = 0; r < rowCount; ++r) {
    ListRow& row = list.row(r);
    for (int k = 0; k < kKeys; ++k) {
      const QString& tag = tags[size_t(r)][size_t(k)];
      row.tags[size_t(kFirstKeyColumn + k)] = tag;
      row.bold[size_t(kFirstKeyColumn + k)] = !tag.isEmpty();
    }
  }
  if (rowCount > 0) display.ListCellsChanged(0, rowCount - 1);

  // The selection handler rebuilds the voice-file menu from the new tags.
  const int selected = display.SelectedRow();
  if (selected >= 0) {
    display.SelectRow(-1);
    display.SelectRow(selected);
  }

  const int rows = list.count();
  display.SetTrackCountLabel(Library::formatCount(coveredRows) + u'/' + Library::formatCount(rows) +
                             QStringLiteral(" (") + percentOf(coveredRows, rows) +
                             QStringLiteral("%)"));
  const char* titles[] = {"Artist-Title - ", "Artist - ", "Album - "};
  for (int k = 0; k < 3; ++k)
    display.SetHeading(kFirstKeyColumn + k,
                       QLatin1String(titles[k]) + Library::formatCount(columnCounts[size_t(k)]) +
                           QStringLiteral(" (") + percentOf(columnCounts[size_t(k)], rows) +
                           QStringLiteral("%)"));
  display.SetHeading(
      5, QStringLiteral("Genre (") + percentOf(columnCounts[3], rows) + QStringLiteral("%)"));
  display.SetHeading(
      6, QStringLiteral("Year (") + percentOf(columnCounts[4], rows) + QStringLiteral("%)"));
  display.SetListVisible(true);
  display.FocusList();
}

}  // namespace Voicework

#include <QElapsedTimer>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/voice/VoiceInserts.h"
#include "library/LoadFrame.h"
#include "platform/DoEvents.h"
#include "platform/FanOut.h"
#include "platform/FolderWatch.h"
#include "store/TextValues.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"

namespace Voicework {

namespace {

constexpr int kKeys = kKeyColumns;

// Counts the scans begun: a scan run from the events served at another's yield is the
// newer, and the older one's result is dropped.
std::uint64_t scansBegun = 0;

QString percentOf(int count, int rows) {
  const double percent = rows == 0 ? 0.0 : count * 100.0 / rows;
  return store::formatNumber(percent, u"0.0");
}

constexpr size_t kBatchRows = 1024;

// A listing of the voice folder begun ahead of the scan, watched from before it began.
struct ListingAhead {
  QString folder;
  std::unique_ptr<platform::FolderWatch> watch;
  VoiceListing files;
  bool made() const { return files.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
};

std::unique_ptr<ListingAhead>& listingAhead() {
  static std::unique_ptr<ListingAhead> ahead;
  return ahead;
}

// The listing made ahead of `folder`, or none. A listing of another folder still being
// made is left to end rather than waited for.
std::unique_ptr<ListingAhead> takeListingAhead(const QString& folder) {
  std::unique_ptr<ListingAhead>& ahead = listingAhead();
  if (!ahead) return nullptr;
  if (ahead->folder == folder) return std::move(ahead);
  if (ahead->made()) ahead.reset();
  return nullptr;
}

// Its files (waited for) when they still tell the folder's voice files as a listing made
// now would: no entry changed since it began, and no entry was a link (whose target may
// have changed since).
std::shared_ptr<const engine::voice::KeyFiles> stillTrue(ListingAhead& ahead) {
  std::shared_ptr<const engine::voice::KeyFiles> files = ahead.files.get();
  if (ahead.watch->entriesChanged() || files->linked || !files->readable) return nullptr;
  return files;
}

// The voice files `list` gives, listed by a job of the thread pool.
template <class List>
std::future<std::shared_ptr<const engine::voice::KeyFiles>> listOnPool(List list) {
  auto files = std::make_shared<std::promise<std::shared_ptr<const engine::voice::KeyFiles>>>();
  std::future<std::shared_ptr<const engine::voice::KeyFiles>> listed = files->get_future();
  QThreadPool::globalInstance()->start([files, list = std::move(list)]() mutable {
    try {
      files->set_value(std::make_shared<const engine::voice::KeyFiles>(list()));
    } catch (const std::exception&) {
      // Out of memory, say: the waiting scan gets the failure.
      files->set_exception(std::current_exception());
    }
  });
  return listed;
}

// The flags of a row's five keys by their hashes: only the keys whose hash the folder may
// hold are made again and looked up.
Coverage lookUpKeys(const ListRow& row, const KeyHashes& hashes,
                    const engine::voice::KeyFiles& files) {
  thread_local std::u16string key;
  Coverage flags{};
  for (int k = 0; k < kKeys; ++k) {
    const std::uint64_t hash = hashes[size_t(k)];
    if (hash == 0 || !files.mayHold(hash)) continue;
    const int column = kFirstKeyColumn + k;
    engine::voice::VoiceNameKey(column, row.cell(column), key);
    flags[size_t(k)] = files.flags(key, hash);
  }
  return flags;
}

// Counts a row's keys with voice files, and the row when it has any.
void countRow(const Coverage& flags, CoverageCounts& counts) {
  bool any = false;
  for (int k = 0; k < kKeys; ++k) {
    if (flags[size_t(k)] == 0) continue;
    ++counts.columns[size_t(k)];
    any = true;
  }
  if (any) ++counts.rows;
}

// Shows the counts of the list's rows as marked: the label and headings; the list shown
// and focused, its selection made anew.
void showCoverage(const CoverageCounts& counts) {
  VoiceworkDisplay& display = Display();
  // The selection handler rebuilds the voice-file menu from the new tags.
  const int selected = display.SelectedRow();
  if (selected >= 0) {
    display.SelectRow(-1);
    display.SelectRow(selected);
  }

  const int rows = Rows().count();
  display.SetTrackCountLabel(Library::formatCount(counts.rows) + u'/' + Library::formatCount(rows) +
                             QStringLiteral(" (") + percentOf(counts.rows, rows) +
                             QStringLiteral("%)"));
  const char* titles[] = {"Artist-Title - ", "Artist - ", "Album - "};
  for (int k = 0; k < 3; ++k)
    display.SetHeading(kFirstKeyColumn + k,
                       QLatin1String(titles[k]) + Library::formatCount(counts.columns[size_t(k)]) +
                           QStringLiteral(" (") + percentOf(counts.columns[size_t(k)], rows) +
                           QStringLiteral("%)"));
  display.SetHeading(
      5, QStringLiteral("Genre (") + percentOf(counts.columns[3], rows) + QStringLiteral("%)"));
  display.SetHeading(
      6, QStringLiteral("Year (") + percentOf(counts.columns[4], rows) + QStringLiteral("%)"));
  display.SetListVisible(true);
  display.FocusList();
}

}  // namespace

KeyHashes VoiceKeyHashes(const ListRow& row) {
  thread_local std::u16string key;
  KeyHashes hashes{};
  for (int k = 0; k < kKeys; ++k) {
    const int column = kFirstKeyColumn + k;
    engine::voice::VoiceNameKey(column, row.cell(column), key);
    // The empty keys of album, genre and year name no files.
    const bool none = column > kFirstKeyColumn && (key.empty() || key == u"()" || key == u"[]");
    hashes[size_t(k)] = none ? 0 : engine::voice::KeyFiles::hash(key);
  }
  return hashes;
}

void CoverageCounts::add(const CoverageCounts& other) {
  for (size_t k = 0; k < columns.size(); ++k) columns[k] += other.columns[k];
  rows += other.rows;
}

Coverage CoverRow(const ListRow& row, const engine::voice::KeyFiles& files,
                  CoverageCounts& counts) {
  Coverage flags = lookUpKeys(row, VoiceKeyHashes(row), files);
  countRow(flags, counts);
  return flags;
}

VoiceListing ListVoiceFolderAhead() {
  const QString folder = VoiceworkFolder;
  std::unique_ptr<ListingAhead>& ahead = listingAhead();
  if (folder.isEmpty()) return {};
  // One still being made serves, or is left to end: waiting for it would hold the loop.
  if (ahead && !ahead->made()) {
    if (ahead->folder == folder) return ahead->files;
    return {};
  }
  if (ahead && ahead->folder == folder && !ahead->watch->entriesChanged()) return ahead->files;
  auto made = std::make_unique<ListingAhead>();
  made->folder = folder;
  made->watch = std::make_unique<platform::FolderWatch>(folder);
  // A folder that cannot be watched is listed by the scan itself.
  if (made->watch->entriesChanged()) return {};
  made->files = listOnPool([folder] { return engine::voice::ReadKeyFiles(folder, false); }).share();
  ahead = std::move(made);
  return ahead->files;
}

bool VoiceFolderListedAhead() { return listingAhead() && listingAhead()->made(); }

void ForgetVoiceFolderAhead() {
  if (listingAhead() && listingAhead()->files.valid()) listingAhead()->files.wait();
  listingAhead().reset();
}

void DigVoiceFiles() { DigVoiceFiles(nullptr); }

void DigVoiceFiles(const RowCoverage* marked) {
  VoiceworkDisplay& display = Display();
  ListRows& list = Rows();
  display.SetListVisible(false);
  // The scan works on this filling only: a refill during a yield ends the scan.
  const std::uint64_t fill = list.fill();
  const std::uint64_t scan = ++scansBegun;
  const int rowCount = list.count();

  // The folder is listed on a thread of its own while the rows' keys are hashed. It logs
  // nothing there: an unreadable folder is logged here once it is listed.
  const QString folder = VoiceworkFolder;
  QElapsedTimer clock;
  clock.start();
  // A listing made ahead since the search began serves when the folder is unchanged; one
  // still being made is waited for once the keys are hashed, and the folder listed then
  // if it no longer serves.
  std::unique_ptr<ListingAhead> ahead = folder.isEmpty() ? nullptr : takeListingAhead(folder);
  std::shared_ptr<const engine::voice::KeyFiles> listedAhead;
  if (ahead && ahead->made()) {
    listedAhead = stillTrue(*ahead);
    ahead.reset();
  }
  // Rows marked by that very listing need only their counts shown.
  if (marked && listedAhead && marked->files == listedAhead) {
    showCoverage(marked->counts);
    return;
  }
  // Shared with the listing's job, which may end after this scan has returned.
  const auto listedAt =
      std::make_shared<std::atomic<qint64>>(folder.isEmpty() || listedAhead || ahead ? 0 : -1);
  std::future<std::shared_ptr<const engine::voice::KeyFiles>> listing;
  if (!folder.isEmpty() && !listedAhead && !ahead)
    listing = listOnPool([clock, listedAt, folder] {
      engine::voice::KeyFiles files = engine::voice::ReadKeyFiles(folder, false);
      *listedAt = clock.elapsed();
      return files;
    });

  // The rows are worked on by the pool's threads and this one, a chunk at a time. No yield
  // before half a second from the listing's end, then one every quarter second between two
  // chunks (no row is touched meanwhile): the list shown and focused, events served. False
  // when the list was refilled meanwhile (this result would mix two fillings) or another
  // scan began (another folder, say: this result is stale).
  qint64 deadline = 500;
  auto yieldWhenDue = [&]() -> bool {
    const qint64 listed = *listedAt;
    if (listed < 0 || clock.elapsed() - listed <= deadline) return true;
    display.SetListVisible(true);
    display.FocusList();
    platform::DoEvents();
    deadline = clock.elapsed() - listed + 250;
    const bool same = list.fill() == fill && scansBegun == scan;
    if (same) display.SetListVisible(false);
    return same;
  };
  // Runs each(row) for every row, the yields due between the chunks.
  auto forEachRow = [&](const auto& each) {
    constexpr size_t kChunkRows = 16 * kBatchRows;
    for (size_t first = 0; first < size_t(rowCount); first += kChunkRows) {
      const size_t count = std::min(kChunkRows, size_t(rowCount) - first);
      platform::FanOut(count, kBatchRows, [&](size_t begin, size_t end) {
        for (size_t r = first + begin; r < first + end; ++r) each(r);
      });
      if (first + count < size_t(rowCount) && !yieldWhenDue()) return false;
    }
    return true;
  };

  // Each key's hash (0 for a key that names no files) while the folder is listed; then
  // only the keys whose hash the folder may hold are made again and looked up. Each row's
  // entries are written by one worker. With the folder listed already, the rows are hashed
  // as they are looked up.
  std::unique_ptr<KeyHashes[]> hashes;
  // Each row's texts lie apart in memory: those a few rows ahead are fetched meanwhile.
  constexpr size_t kAhead = 8;
  auto prefetchKeys = [&](size_t r) {
    if (r < size_t(rowCount)) __builtin_prefetch(list.row(int(r)).utf8(kFirstKeyColumn).data());
  };
  bool going = true;
  if (!listedAhead) {
    hashes.reset(new KeyHashes[size_t(rowCount)]);
    going = forEachRow([&](size_t r) {
      const ListRow& row = list.row(int(r));
      prefetchKeys(r + kAhead);
      hashes[r] = VoiceKeyHashes(row);
    });
  }
  if (ahead) {
    listedAhead = stillTrue(*ahead);
    if (!listedAhead)
      listedAhead =
          std::make_shared<engine::voice::KeyFiles>(engine::voice::ReadKeyFiles(folder, false));
  }
  const std::shared_ptr<const engine::voice::KeyFiles> listed =
      listedAhead       ? std::move(listedAhead)
      : listing.valid() ? listing.get()
                        : std::make_shared<engine::voice::KeyFiles>();
  const engine::voice::KeyFiles& files = *listed;
  if (!files.readable) engine::voice::LogUnreadableVoiceFolder(folder);

  std::vector<Coverage> flags(static_cast<size_t>(rowCount));
  if (going)
    going = forEachRow([&](size_t r) {
      const ListRow& row = list.row(int(r));
      KeyHashes made;
      const KeyHashes* rowHashes = &made;
      if (hashes) {
        rowHashes = &hashes[r];
        if (r + kAhead < size_t(rowCount))
          for (const std::uint64_t ahead : hashes[r + kAhead])
            if (ahead != 0) files.prefetch(ahead);
      } else {
        prefetchKeys(r + kAhead);
        made = VoiceKeyHashes(row);
      }
      flags[r] = lookUpKeys(row, *rowHashes, files);
    });
  if (!going) {
    display.SetListVisible(true);
    return;
  }

  // The counts, the rows shared out among the workers, then every row's coverage in one
  // step (no events are served meanwhile).
  CoverageCounts counts;
  std::mutex counting;
  platform::FanOut(size_t(rowCount), kBatchRows, [&](size_t begin, size_t end) {
    CoverageCounts batch;
    for (size_t r = begin; r < end; ++r) countRow(flags[r], batch);
    const std::lock_guard<std::mutex> lock(counting);
    counts.add(batch);
  });
  list.setCoverage(std::move(flags));
  if (rowCount > 0) display.ListCellsChanged(0, rowCount - 1);
  showCoverage(counts);
}

}  // namespace Voicework

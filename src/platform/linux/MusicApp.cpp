/*
 * Answers the order of a playlist's tracks from the music library file, as one text of track IDs.
 * The answers for the library's playlists are taken in one pass and kept until the file's path,
 * size or modification time changes. The static functions decide which MusicApp callers get and
 * where the selection comes from.
 */
#include "platform/MusicApp.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include "platform/MusicLibrary.h"

namespace platform {

namespace {

// The playlists' orders of one version of the library file, kept small: the library
// itself is dropped once the orders are taken from it.
struct OrderIndex {
  QString path;
  qint64 size = -1;
  QDateTime modified;
  // The first playlist of each name, and of each name without regard to case.
  QHash<QString, QString> answerByName, answerByFoldedName;
};

class LibraryFileMusicApp : public MusicApp {
 public:
  // No library path counts as answered with empty text, and so does an unknown name; only a
  // library that cannot be opened gives an error.
  TrackOrderAnswer playlistTrackOrder(const QString& playlistName, MusicAppKind) override {
    TrackOrderAnswer answer;
    const QString path = locator_ ? locator_() : QString();
    if (path.isEmpty()) {
      answer.answered = true;
      return answer;
    }
    QMutexLocker lock(&mutex_);
    if (!refresh(path, &answer.error)) return answer;
    answer.answered = true;
    const auto exact = index_.answerByName.constFind(playlistName);
    answer.text = exact != index_.answerByName.constEnd()
                      ? exact.value()
                      : index_.answerByFoldedName.value(playlistName.toCaseFolded());
    return answer;
  }

  bool ordersFromLibraryFile() const override { return true; }

  LibraryLocator locator_;

 private:
  // The caller must hold `mutex_`.
  bool refresh(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (index_.path == path && index_.size == info.size() && index_.modified == info.lastModified())
      return true;
    // Cleared before opening, so that after a failure the path no longer matches and the next call
    // tries again.
    index_ = OrderIndex();
    const auto library = MusicLibrary::open(path, error);
    if (!library) return false;
    for (const LibraryPlaylist& playlist : library->allPlaylists()) {
      const QString key = playlist.name.toCaseFolded();
      if (index_.answerByName.contains(playlist.name)) continue;
      QStringList ids;
      ids.reserve(qsizetype(playlist.items.size()));
      // Each ID becomes 16 upper-case hex digits, so 0x1A2B reads 0000000000001A2B.
      for (int item : playlist.items)
        ids.append(
            QString::number(library->persistentID(item), 16).toUpper().rightJustified(16, u'0'));
      const QString answer = ids.join(u',');
      index_.answerByName.insert(playlist.name, answer);
      // With "Mix" before "MIX", a request for "mix" gets the order of "Mix", while "MIX" still
      // finds its own.
      if (!index_.answerByFoldedName.contains(key)) index_.answerByFoldedName.insert(key, answer);
    }
    index_.path = path;
    index_.size = info.size();
    index_.modified = info.lastModified();
    return true;
  }

  QMutex mutex_;
  OrderIndex index_;
};

LibraryFileMusicApp& linuxApp() {
  static LibraryFileMusicApp app;
  return app;
}

MusicApp::SelectionSource& selectionSource() {
  static MusicApp::SelectionSource source;
  return source;
}

std::unique_ptr<MusicApp>& installed() {
  static std::unique_ptr<MusicApp> app;
  return app;
}

}  // namespace

MusicApp& MusicApp::instance() {
  if (installed()) return *installed();
  return linuxApp();
}

// Destroys the app installed before, so references to it from instance() end here; null brings
// back the built-in one.
void MusicApp::setInstance(std::unique_ptr<MusicApp> app) { installed() = std::move(app); }

void MusicApp::setLibraryLocator(LibraryLocator locator) {
  linuxApp().locator_ = std::move(locator);
}

QString MusicApp::selection(MusicAppKind app) {
  // Called through a copy, so the source may replace itself while it runs.
  const SelectionSource source = selectionSource();
  return source ? source(app) : QString();
}

void MusicApp::setSelectionSource(SelectionSource source) { selectionSource() = std::move(source); }

}  // namespace platform

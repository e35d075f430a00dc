#include "engine/musicapp/PlaylistRotation.h"

#include <QSet>
#include <QStringList>

#include "library/MenuLists.h"
#include "log/Logging.h"
#include "platform/MusicApp.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/TextValues.h"

namespace {

const QString kRotatedName = QStringLiteral("\u2022Rotated Playlist");
// Misses logged one by one before the rest are counted in one pair of lines.
constexpr int kMissesLoggedSingly = 10;

QString lastWord(const QString& text) {
  const qsizetype space = text.lastIndexOf(u' ');
  return space < 0 ? text : text.mid(space + 1);
}

// The field without its last word: the first " <last word>" removed.
QString rootName(const QString& text) {
  QString root = text;
  const qsizetype at = root.indexOf(u' ' + lastWord(text));
  if (at >= 0) root.remove(at, lastWord(text).size() + 1);
  return root;
}

bool inRotationForm(const QString& text) {
  return text.contains(u' ') && lastWord(text).contains(u'/');
}

// The position and total of a last word "current/total".
struct Position {
  int current = 0;
  int total = 0;
};

Position readPosition(const QString& word) {
  const QStringList parts = word.split(u'/');
  return {store::leadingInteger(parts.value(0)), store::leadingInteger(parts.value(1))};
}

void logBoth(const QString& text) {
  Logging::LogIt(text);
  Logging::LogError(text);
}

QString missText(const QString& name) {
  return QStringLiteral("Unable to find actual playlist ") + name + QStringLiteral(" for ") +
         kRotatedName + QStringLiteral(" so trying next in rotation");
}

// The scheduler-log line that opens a start: CR first, "<timebegin>" for the logger.
QString startLogLine(const FormatSegment& p, const QString& name) {
  QString slot;
  const int index = Module1::programnumber;
  if (index >= 0 && size_t(index) < Module1::FormatSet.size() && Module1::FormatSet[size_t(index)])
    slot = Module1::HourArray.value(Module1::FormatSet[size_t(index)]->currentStarttime);
  return QStringLiteral("\r") +
         (Module1::UseMusicAPI ? QStringLiteral("----------- Starting Music app Playlist \"")
                               : QStringLiteral("----------- Starting iTunes Playlist \"")) +
         name + QStringLiteral("\" for Segment \"") + p.name + QStringLiteral("\" (Start time: ") +
         slot + QStringLiteral(" Length: ") + QString::number(p.Lengthmins) +
         (p.ManualBuild ? QStringLiteral(" mins) started on <timebegin> (Manual) -----------")
                        : QStringLiteral(" mins) started on <timebegin> (Auto) -----------"));
}

std::optional<platform::StartOutcome>& lastStart() {
  static std::optional<platform::StartOutcome> outcome;
  return outcome;
}

// The scheduler log stamps the outcome with its time; the error log, which expands no
// tags, stamps every line itself.
void logOutcome(const platform::StartOutcome& outcome) {
  lastStart() = outcome;
  Logging::LogIt(QStringLiteral("<time>") + outcome.message);
  if (!outcome.started) Logging::LogError(outcome.message);
}

}  // namespace

namespace engine {

std::optional<platform::StartOutcome> LastPlaylistStart() { return lastStart(); }

void RotatedPlaylistSync(int index) {
  auto& set = Module1::FormatSet;
  if (index < 0 || size_t(index) >= set.size() || !set[size_t(index)]) return;
  const FormatSegment& stepped = *set[size_t(index)];
  if (!stepped.GlobalRotated) return;
  const QString root = rootName(stepped.PlayiTunesPlaylist);
  for (size_t j = 0; j < set.size(); ++j) {
    if (int(j) == index || !set[j]) continue;
    FormatSegment& other = *set[j];
    const QString& field = other.PlayiTunesPlaylist;
    if (other.GlobalRotated && lastWord(field).contains(u'/') &&
        rootName(field).compare(root, Qt::CaseInsensitive) == 0)
      other.PlayiTunesPlaylist = stepped.PlayiTunesPlaylist;
  }
}

}  // namespace engine

QString FormatSegment::StartiTunesPlaylist(bool start) {
  QString name = PlayiTunesPlaylist;
  if (inRotationForm(PlayiTunesPlaylist)) {
    // The library's names, folded once: a long rotation looks each position up cheaply.
    QSet<QString> existing;
    for (const QString& playlist : Module1::ExistingPlaylists)
      existing.insert(playlist.toCaseFolded());
    int tries = 0;
    int misses = 0;
    bool gaveUp = false;
    for (;;) {
      const QString word = lastWord(PlayiTunesPlaylist);
      const Position at = readPosition(word);
      name = PlayiTunesPlaylist;
      name.replace(name.indexOf(word), word.size(), QString::number(at.current));
      const int next = at.current < at.total ? at.current + 1 : 1;
      PlayiTunesPlaylist.replace(word, QString::number(next) + u'/' + QString::number(at.total));
      Module1::StartiTunesPlaylistUpdate = Module1::programnumber;
      // Past the first misses the sync waits for the loop's end: it brings the same
      // programs to the same field, so a long rotation does not repeat it at every step.
      if (misses < kMissesLoggedSingly) engine::RotatedPlaylistSync(myIndex);
      if (existing.contains(name.toCaseFolded())) break;
      if (++misses <= kMissesLoggedSingly) logBoth(missText(name));
      ++tries;
      if (tries < at.total) continue;
      gaveUp = tries == at.total;
      break;
    }
    if (misses > kMissesLoggedSingly) {
      engine::RotatedPlaylistSync(myIndex);
      logBoth(QStringLiteral("Unable to find actual playlists at %1 more positions for ")
                  .arg(misses - kMissesLoggedSingly) +
              kRotatedName + QStringLiteral(" so trying next in rotation"));
    }
    if (gaveUp) {
      logBoth(QStringLiteral("Unable to find any playlists for ") + kRotatedName +
              QStringLiteral(" so giving up"));
      return name;
    }
  }
  if (!start) return name;
  lastStart().reset();
  Logging::LogIt(startLogLine(*this, name));
  platform::MusicApp::setPlayerBusName(Module1::MusicAppBusName);
  platform::MusicApp::instance().startPlaylist(
      name, Module1::UseMusicAPI ? platform::MusicAppKind::Music : platform::MusicAppKind::iTunes,
      Module1::FadeiTunes, logOutcome);
  return name;
}

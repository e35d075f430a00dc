#include <QFile>

#include "podcasts/PodcastModule.h"
#include "store/PathComponent.h"
#include "store/SafeFile.h"

namespace {

constexpr qsizetype kMaxNameBytes = 255;
// The longest ending a transfer or a failure adds to an episode file's name.
constexpr qsizetype kLongestWorkEnding = sizeof(".download") - 1;

qsizetype utf8Size(const QString& text) { return text.toUtf8().size(); }

// The longest start of `text` whose UTF-8 form fits `bytes`, never splitting a character.
QString cutToUtf8Bytes(const QString& text, qsizetype bytes) {
  qsizetype used = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    const char16_t c = text[i].unicode();
    const bool pair =
        QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    const int added = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    if (used + added > bytes) break;
    used += added;
    i += pair ? 2 : 1;
  }
  return text.first(i);
}

}  // namespace

namespace PodcastModule {

QString FileNamePart(const QString& text) {
  QString named = text;
  named.replace(u':', u'-');
  return PathComponent(named, u'-');
}

QString ChannelFolderName(const QString& name, const QString& serial) {
  // The serial is kept whole, so two channels of one name never share a folder.
  const QString ending = QStringLiteral(" - ") + PathComponent(serial, u'-');
  const qsizetype room = std::max<qsizetype>(0, kMaxNameBytes - utf8Size(ending));
  return cutToUtf8Bytes(PathComponent(name, u'-'), room) + ending;
}

QString EpisodeFileName(const QString& title, const QString& suffix, const QString& extension) {
  const qsizetype room = std::max<qsizetype>(
      0, kMaxNameBytes - kLongestWorkEnding - utf8Size(suffix) - utf8Size(extension));
  return cutToUtf8Bytes(FileNamePart(title), room) + suffix + extension;
}

}  // namespace PodcastModule

QByteArray PodcastModule::FileStart(const QString& path, qint64 count) {
  QFile file(path);
  if (!store::openRegularFile(file)) return {};
  return file.read(count);
}

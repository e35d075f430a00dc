#include "engine/timing/TrackProperties.h"

#include <QFile>
#include <optional>

namespace {

constexpr char kMagic[] = "KVTP=";

bool isMagic(const QByteArray& bytes) {
  return bytes.size() == 5 && bytes.compare(QByteArrayView(kMagic), Qt::CaseInsensitive) == 0;
}

// The bytes at an offset, or an empty array for an offset before the file's start.
std::optional<QByteArray> readAt(QFile& file, qint64 offset, qint64 size) {
  if (offset < 0) return QByteArray();
  if (!file.seek(offset)) return std::nullopt;
  QByteArray bytes = file.read(size);
  if (bytes.size() != size && file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

QString failure(const QFile& file) { return file.errorString() + " " + file.fileName(); }

}  // namespace

QByteArray TrackProperties::block() const {
  QByteArray bytes = kMagic;
  for (const QByteArray* value :
       {&ramp, &start, &stop, &fade, &chain, &fadein, &endnote, &badge, &process}) {
    bytes += *value;
    bytes += '|';
  }
  bytes += QByteArray(kTextSize, '\0');
  return bytes.left(kBlockSize);
}

QByteArray TrackProperties::field(const QByteArray& text, int n) {
  qsizetype from = 0;
  for (int i = 1; i < n; ++i) {
    const qsizetype bar = text.indexOf('|', from);
    if (bar < 0) return {};
    from = bar + 1;
  }
  const qsizetype bar = text.indexOf('|', from);
  return text.mid(from, bar < 0 ? -1 : bar - from);
}

TrackProperties TrackProperties::fromText(const QByteArray& text) {
  TrackProperties p;
  QByteArray* fields[] = {&p.ramp,   &p.start,   &p.stop,  &p.fade,   &p.chain,
                          &p.fadein, &p.endnote, &p.badge, &p.process};
  for (int n = 1; n <= 9; ++n) *fields[n - 1] = field(text, n);
  return p;
}

namespace SaveRestoreResources {

TrailerText FindTrailer(const QString& path) {
  TrailerText result;
  if (path.isEmpty() || !QFile::exists(path)) return result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.status = TrailerStatus::Failed;
    result.error = failure(file);
    return result;
  }
  const qint64 length = file.size();
  for (const qint64 offset : {length - 256, length - 384}) {
    const auto magic = readAt(file, offset, 5);
    if (!magic) break;
    if (!isMagic(*magic)) continue;
    const auto text = readAt(file, offset + 5, TrackProperties::kTextSize);
    if (!text || text->size() != TrackProperties::kTextSize) break;
    result.status = TrailerStatus::Found;
    result.text = *text;
    return result;
  }
  if (file.error() != QFileDevice::NoError) {
    result.status = TrailerStatus::Failed;
    result.error = failure(file);
  }
  return result;
}

TrailerStatus ReadProperties(const QString& path, TrackProperties& values, QString* error) {
  const TrailerText found = FindTrailer(path);
  if (found.status == TrailerStatus::Found) values = TrackProperties::fromText(found.text);
  if (error) *error = found.error;
  return found.status;
}

bool WriteProperties(const QString& path, const TrackProperties& values) {
  if (path.isEmpty()) return false;
  const QByteArray block = values.block();
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) return false;
  const qint64 length = file.size();

  auto writeAt = [&file](qint64 offset, const QByteArray& bytes) {
    return file.seek(offset) && file.write(bytes) == bytes.size();
  };
  const auto atBlock = readAt(file, length - 256, 5);
  if (!atBlock) return false;
  bool written;
  if (isMagic(*atBlock)) {
    written = writeAt(length - 256, block);
  } else {
    const auto tag = readAt(file, length - 128, 3);
    if (!tag) return false;
    if (tag->compare(QByteArrayView("TAG"), Qt::CaseInsensitive) != 0) {
      written = writeAt(length, block);
    } else {
      const auto beforeTag = readAt(file, length - 384, 5);
      if (!beforeTag) return false;
      if (isMagic(*beforeTag)) {
        written = writeAt(length - 384, block);
      } else {
        const auto id3 = readAt(file, length - 128, 128);
        if (!id3 || id3->size() != 128) return false;
        written = writeAt(length - 128, block + *id3);
      }
    }
  }
  return written && file.flush();
}

}  // namespace SaveRestoreResources

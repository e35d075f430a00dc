#include "trackprep/TagGain.h"

#include <taglib/aifffile.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>
#include <taglib/unknownframe.h>
#include <unistd.h>

#include <QFile>
#include <cmath>
#include <memory>
#include <optional>

#include "store/SafeFile.h"

namespace {

// The normalisation text after its first character (a space): eight numbers.
constexpr int kNormLength = 71;
// A CAF file's tag is looked for in its last bytes.
constexpr qint64 kTagWindow = 5000;

QString fromTagLib(const TagLib::String& text) { return QString::fromStdWString(text.toWString()); }

// A TagLib stream on a file opened here: only a regular file, so a FIFO in place of an
// audio file cannot hold the run. TagLib closes its own copy of the descriptor.
std::unique_ptr<TagLib::FileStream> openStream(const QString& path, QString* error) {
  QFile file(path);
  if (!store::openRegularFile(file, error)) return nullptr;
  const int fd = ::dup(file.handle());
  if (fd < 0) {
    *error = file.errorString();
    return nullptr;
  }
  auto stream = std::make_unique<TagLib::FileStream>(fd, true);
  if (!stream->isOpen()) {
    ::close(fd);
    *error = QStringLiteral("cannot be read");
    return nullptr;
  }
  return stream;
}

// An ID3v2 tag held in memory, for TagLib's reader, which takes a file.
class TagBytes : public TagLib::File {
 public:
  explicit TagBytes(TagLib::IOStream* stream) : TagLib::File(stream) {}
  TagLib::Tag* tag() const override { return nullptr; }
  TagLib::AudioProperties* audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// The normalisation text of a comment's raw frame data (encoding, language,
// description, NUL, text) when the comment is the music application's: Latin-1 or UTF-8,
// language "eng", description beginning "iTun". Other comments give nullopt; the
// application's other comments give an empty text.
std::optional<QByteArray> normOfRawComment(const QByteArray& data) {
  if (data.size() < 4 || (data.at(0) != 0 && data.at(0) != 3) || data.mid(1, 3) != "eng")
    return std::nullopt;
  const qsizetype end = data.indexOf('\0', 4);
  const QByteArray description = data.mid(4, end < 0 ? -1 : end - 4);
  if (!description.startsWith("iTun")) return std::nullopt;
  if (description != "iTunNORM" || end < 0) return QByteArray();
  return data.mid(end + 1);
}

// TagLib keeps a comment's encoding byte as it was read, so a damaged frame holds a value
// outside the enumeration: it is taken as a number here.
__attribute__((no_sanitize("enum"))) int encodingOf(const TagLib::ID3v2::CommentsFrame& c) {
  return int(c.textEncoding());
}

int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

MP3Info::MP3Info(const QString& path) : file(path) {
  if (!file.isEmpty()) read();
}

void MP3Info::determineformat() {
  static const struct {
    const char* ending;
    const char* format;
  } kEndings[] = {{".mp3", "MP3"},  {".m4p", "AAC DRM"}, {".m4a", "AAC"},
                  {".aif", "AIFF"}, {"aiff", "AIFF"},    {".wav", "WAV"},
                  {".mp4", "MP4"},  {".m4v", "M4V"},     {".caf", "CAF"}};
  for (const auto& e : kEndings) {
    if (file.endsWith(QLatin1String(e.ending), Qt::CaseInsensitive)) {
      audioformat = e.format;
      return;
    }
  }
  QFile source(file);
  if (!store::openRegularFile(source, &error)) return;
  if (source.seek(8) && source.read(4).compare("AIFF", Qt::CaseInsensitive) == 0)
    audioformat = "AIFF";
}

void MP3Info::read() {
  determineformat();
  if (!error.isEmpty()) return;
  const bool mp3 = audioformat == "MP3", aiff = audioformat == "AIFF", caf = audioformat == "CAF",
             aac = audioformat.startsWith("AAC");
  if (!mp3 && !aiff && !caf && !aac) return;
  const std::unique_ptr<TagLib::FileStream> stream = openStream(file, &error);
  if (!stream) return;

  // Each comment frame of a tag in order: the application's normalisation sets the gain,
  // any other comment the comment text.
  const auto walk = [this](const TagLib::ID3v2::Tag* tag) {
    if (!tag) return;
    for (const TagLib::ID3v2::Frame* frame : tag->frameList()) {
      if (const auto* c = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame)) {
        const int encoding = encodingOf(*c);
        const bool plain = encoding == TagLib::String::Latin1 || encoding == TagLib::String::UTF8;
        const QString description = fromTagLib(c->description());
        if (plain && c->language() == "eng" && description.startsWith("iTun")) {
          if (description == "iTunNORM") translategain(fromTagLib(c->text()).mid(1, kNormLength));
        } else {
          comment = fromTagLib(c->text());
        }
      } else if (const auto* unknown = dynamic_cast<const TagLib::ID3v2::UnknownFrame*>(frame);
                 unknown && frame->frameID() == "CM1") {
        // The version 2.2 comment TagLib does not know, by the same rules on its bytes.
        const TagLib::ByteVector raw = unknown->data();
        const QByteArray data(raw.data(), int(raw.size()));
        if (const auto norm = normOfRawComment(data))
          translategain(QString::fromLatin1(norm->mid(1, kNormLength)));
        else
          comment = QString::fromUtf8(data.mid(1)).remove(QChar(0));
      }
    }
  };

  if (mp3) {
    TagLib::MPEG::File tags(stream.get(), TagLib::ID3v2::FrameFactory::instance(), false);
    if (tags.hasID3v2Tag())
      walk(tags.ID3v2Tag());
    else if (tags.hasID3v1Tag())
      comment = fromTagLib(tags.ID3v1Tag()->comment()).trimmed();
  } else if (aiff) {
    TagLib::RIFF::AIFF::File tags(stream.get(), false);
    if (tags.hasID3v2Tag()) walk(tags.tag());
  } else if (aac) {
    TagLib::MP4::File tags(stream.get(), false);
    if (tags.isValid() && tags.hasMP4Tag()) {
      const TagLib::MP4::Item item = tags.tag()->item("----:com.apple.iTunes:iTunNORM");
      const TagLib::StringList texts = item.toStringList();
      if (!texts.isEmpty()) translategain(fromTagLib(texts.front()).mid(1, kNormLength));
    }
  } else {
    // A CAF file: the tag header that follows the "ID3" chunk's name in the last bytes,
    // read no further than its own size and the file's end.
    const qint64 length = stream->length();
    const qint64 from = std::max<qint64>(0, length - kTagWindow);
    stream->seek(from);
    const TagLib::ByteVector window = stream->readBlock(size_t(length - from));
    const int first = window.find("ID3");
    const int at = first < 0 ? -1 : window.find("ID3", first + 3);
    if (at < 0 || window.size() - at < TagLib::ID3v2::Header::size()) return;
    TagLib::ByteVector bytes = window.mid(at);
    const TagLib::ID3v2::Header header(bytes.mid(0, TagLib::ID3v2::Header::size()));
    bytes = bytes.mid(0, std::min<unsigned>(bytes.size(), header.completeTagSize()));
    TagLib::ByteVectorStream inMemory(bytes);
    TagBytes tagFile(&inMemory);
    const TagLib::ID3v2::Tag tag(&tagFile, 0);
    walk(&tag);
  }
}

void MP3Info::translategain(QStringView text) {
  gain = 100;
  for (const int i : {0, 1, 6, 7}) {
    const QStringView digits = text.mid(i * 9, 8);
    bool hex = digits.size() == 8;
    qulonglong v = 0;
    for (const QChar c : digits) {
      const int digit = hexDigit(c);
      hex = hex && digit >= 0;
      v = v * 16 + qulonglong(std::max(digit, 0));
    }
    if (!hex || v == 0) continue;
    const double candidate = i < 2 ? 1 / std::sqrt(double(v) / 1000) : 29205.0 / double(v);
    if (candidate < gain) gain = candidate;
  }
  if (gain == 100) gain = 1;
}

#include "platform/MusicLibrary.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// A character that XML allows in a document.
bool isXmlChar(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// The length of the UTF-8 sequence at `p` (at most `left` bytes) and its character; 0
// when the bytes there are no well-formed sequence.
int utf8Sequence(const unsigned char* p, qsizetype left, char32_t& c) {
  const unsigned char b = p[0];
  int length;
  char32_t min;
  if (b >= 0xC2 && b <= 0xDF)
    length = 2, c = b & 0x1F, min = 0x80;
  else if (b >= 0xE0 && b <= 0xEF)
    length = 3, c = b & 0x0F, min = 0x800;
  else if (b >= 0xF0 && b <= 0xF4)
    length = 4, c = b & 0x07, min = 0x10000;
  else
    return 0;
  if (left < length) return 0;
  for (int k = 1; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[k] & 0x3F);
  }
  return c < min || c > 0x10FFFF ? 0 : length;
}

// The length of a character reference "&#…;" or "&#x…;" at `p` that names a character
// XML forbids; 0 for any other text.
int forbiddenReference(const char* p, qsizetype left) {
  if (left < 4 || p[0] != '&' || p[1] != '#') return 0;
  qsizetype i = 2;
  const bool hex = p[i] == 'x';
  if (hex) ++i;
  char32_t value = 0;
  const qsizetype digits = i;
  for (; i < left && i < 16; ++i) {
    const char d = p[i];
    int v;
    if (d >= '0' && d <= '9')
      v = d - '0';
    else if (hex && d >= 'a' && d <= 'f')
      v = d - 'a' + 10;
    else if (hex && d >= 'A' && d <= 'F')
      v = d - 'A' + 10;
    else
      break;
    value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(v), 0x110000);
  }
  if (i == digits || i >= left || p[i] != ';') return 0;
  return isXmlChar(value) ? 0 : int(i + 1);
}

// Real libraries hold what XML forbids inside values: control characters, references to
// them, bytes that are not UTF-8. Each becomes U+FFFD, so that one odd comment cannot
// make the whole library unreadable. Padding of NUL bytes at the end is cut off. The file
// is read and mended a piece at a time, so the reader never holds the whole file (nor its
// decoded text) at once.
class ReadableXmlDevice : public QIODevice {
 public:
  explicit ReadableXmlDevice(QFile& file) : file_(file) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  // Why reading the file failed; empty when it did not.
  QString fileError() const { return fileError_; }
  // The mended bytes not read yet, up to the end of the next piece, taken whole; empty
  // at the end of the text.
  QByteArray takePiece() {
    while (taken_ == out_.size() && !done_) fill();
    QByteArray piece = std::exchange(out_, QByteArray());
    if (taken_ > 0) piece.remove(0, taken_);
    taken_ = 0;
    return piece;
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    while (taken_ == out_.size()) {
      if (done_) return fileError_.isEmpty() ? 0 : -1;
      fill();
    }
    const qint64 n = std::min<qint64>(maxSize, out_.size() - taken_);
    std::memcpy(data, out_.constData() + taken_, size_t(n));
    taken_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  static constexpr qint64 kPiece = 1 << 20;
  // A character or reference is decided once this many bytes after its start are read.
  static constexpr qsizetype kLookAhead = 32;

  // Reads the next piece and mends it into out_.
  void fill() {
    out_.clear();
    taken_ = 0;
    // The piece is read straight after the bytes carried over.
    QByteArray bytes = std::exchange(carry_, QByteArray());
    const qsizetype carried = bytes.size();
    bytes.resize(carried + kPiece);
    const qint64 read = file_.read(bytes.data() + carried, kPiece);
    if (read < 0) {
      fileError_ = file_.errorString();
      done_ = true;
      return;
    }
    bytes.truncate(carried + qsizetype(read));
    const bool atEnd = read == 0 || file_.atEnd();
    qsizetype end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\0') --end;
    // NULs held back from the last piece were inside the file after all.
    if (end > 0)
      for (; heldNuls_ > 0; --heldNuls_) out_.append(kReplacement);
    const bool endsInNuls = end < bytes.size();
    heldNuls_ += bytes.size() - end;
    bytes.truncate(end);
    // What comes before a NUL is decided; otherwise the last bytes wait for the next piece.
    const qsizetype decided = atEnd || endsInNuls ? end : std::max<qsizetype>(0, end - kLookAhead);
    mend(bytes, decided);
    done_ = atEnd;
  }

  // Mends the characters of `bytes` that start before `decided` into out_; what follows
  // the last of them is carried over to the next piece. Bytes that need no mending are
  // taken as they are, without a copy.
  void mend(QByteArray& bytes, qsizetype decided) {
    const qsizetype size = bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype copied = 0;  // bytes of `bytes` already in out_
    auto replace = [&](qsizetype at, qsizetype length) {
      out_.append(bytes.constData() + copied, at - copied);
      out_.append(kReplacement);
      copied = at + length;
    };
    qsizetype i = 0;
    static const auto kPlain = [] {
      std::array<bool, 256> plain{};
      for (int b = 0x20; b < 0x80; ++b) plain[size_t(b)] = b != '&';
      plain['\t'] = plain['\n'] = plain['\r'] = true;
      return plain;
    }();
    while (i < decided) {
      // Eight bytes at a time while none is a control byte, "&" or past ASCII.
      constexpr quint64 kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
      while (i + 8 <= decided) {
        quint64 v;
        std::memcpy(&v, data + i, 8);
        const quint64 amp = v ^ (kOnes * '&');
        if ((v & kHigh) | ((v - kOnes * 0x20) & ~v & kHigh) | ((amp - kOnes) & ~amp & kHigh)) break;
        i += 8;
      }
      while (i < decided && kPlain[data[i]]) ++i;
      if (i >= decided) break;
      const unsigned char b = data[i];
      if (b == '&') {
        if (const int length = forbiddenReference(bytes.constData() + i, size - i)) {
          replace(i, length);
          i += length;
          continue;
        }
        ++i;
        continue;
      }
      if (b < 0x80) {
        if (!isXmlChar(b)) replace(i, 1);
        ++i;
        continue;
      }
      char32_t c = 0;
      const int length = utf8Sequence(data + i, size - i, c);
      if (length == 0 || !isXmlChar(c)) {
        replace(i, length == 0 ? 1 : length);
        i += length == 0 ? 1 : length;
        continue;
      }
      i += length;
    }
    carry_ = bytes.mid(i);
    if (copied == 0 && out_.isEmpty()) {
      bytes.truncate(i);
      out_ = std::move(bytes);
      return;
    }
    out_.append(bytes.constData() + copied, i - copied);
  }

  QFile& file_;
  QByteArray out_;  // mended bytes not yet read
  qsizetype taken_ = 0;
  QByteArray carry_;  // read bytes not yet decided
  qsizetype heldNuls_ = 0;
  bool done_ = false;
  QString fileError_;
};

// The reader's tokens through QXmlStreamReader: every document XML allows, with the
// place and reason of any fault.
class FullTokens {
 public:
  explicit FullTokens(QIODevice* text) : xml_(text) {}
  bool readNextStartElement() { return xml_.readNextStartElement(); }
  bool isNamed(const char* name) const { return xml_.name() == QLatin1StringView(name); }
  QString readElementText() { return xml_.readElementText(); }
  void readElementText(QString& out) { out = xml_.readElementText(); }
  void appendElementText(QByteArray& out) { out.append(xml_.readElementText().toUtf8()); }
  void skipCurrentElement() { xml_.skipCurrentElement(); }
  bool hasError() const { return xml_.hasError(); }
  void raiseError(const QString& text) { xml_.raiseError(text); }
  QString errorString() const { return xml_.errorString(); }
  qint64 lineNumber() const { return xml_.lineNumber(); }
  qint64 columnNumber() const { return xml_.columnNumber(); }

 private:
  QXmlStreamReader xml_;
};

// The same tokens read straight from the UTF-8 bytes, for the plain form that libraries
// are written in: elements without attributes (but the root's), text with the five
// named and the numeric references, a prolog of declaration, comments and a document
// type without an internal subset. Anything else, and any fault, stops it (hasError);
// the library is then read again through FullTokens, which tells the reason.
class PlainTokens {
 public:
  explicit PlainTokens(ReadableXmlDevice* text) : text_(text) {}
  bool readNextStartElement();
  bool isNamed(const char* name) const { return !failed_ && name_ == name; }
  QString readElementText();
  // The text into `out`, in the room it has where the text is plain ASCII.
  void readElementText(QString& out);
  // Appends the text in UTF-8 to `out`.
  void appendElementText(QByteArray& out);
  void skipCurrentElement();
  bool hasError() const { return failed_; }
  void raiseError(const QString&) { failed_ = true; }
  QString errorString() const { return {}; }
  qint64 lineNumber() const { return 0; }
  qint64 columnNumber() const { return 0; }

 private:
  // Reads the next piece after what is kept; false at the end of the text.
  bool more();
  // The distance from pos_ to the next `c`, reading more as needed; -1 when there is none.
  qsizetype find(char c);
  // Makes `count` bytes from pos_ readable; false when the text ends before.
  bool need(qsizetype count);
  char at(qsizetype offset) const { return buffer_[pos_ + offset]; }
  bool fail() {
    failed_ = true;
    return false;
  }
  bool skipBlanks();
  bool skipProlog();
  // The tag at pos_ ("<", a start or an end tag); false when it is none of those.
  enum class Tag { Start, Empty, End };
  bool readTag(Tag& tag, bool attributesAllowed);
  bool readEndTagOf(const std::string& name);
  // Appends the text [from, to) of the buffer to `out` with line ends as XML reads them
  // and references resolved; false for a reference it does not know.
  bool appendText(qsizetype from, qsizetype to, QByteArray& out) const;

  ReadableXmlDevice* text_;
  QByteArray buffer_;
  qsizetype pos_ = 0;
  bool ended_ = false, started_ = false, failed_ = false;
  bool pendingEnd_ = false;  // the current element was written <name/>
  std::string name_;         // of the element last started
  std::vector<std::string> open_;
};

bool PlainTokens::more() {
  if (ended_) return false;
  QByteArray piece = text_->takePiece();
  if (piece.isEmpty()) {
    ended_ = true;
    return false;
  }
  if (pos_ == buffer_.size()) {
    buffer_ = std::move(piece);
  } else {
    buffer_.remove(0, pos_);
    buffer_ += piece;
  }
  pos_ = 0;
  return true;
}

qsizetype PlainTokens::find(char c) {
  qsizetype from = pos_;
  for (;;) {
    const void* hit = std::memchr(buffer_.constData() + from, c, size_t(buffer_.size() - from));
    if (hit) return static_cast<const char*>(hit) - buffer_.constData() - pos_;
    const qsizetype searched = buffer_.size() - pos_;
    if (!more()) return -1;
    from = pos_ + searched;
  }
}

bool PlainTokens::need(qsizetype count) {
  while (buffer_.size() - pos_ < count)
    if (!more()) return false;
  return true;
}

bool PlainTokens::skipBlanks() {
  for (;;) {
    if (!need(1)) return false;
    const char c = at(0);
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return true;
    ++pos_;
  }
}

bool PlainTokens::readTag(Tag& tag, bool attributesAllowed) {
  // The whole tag up to its first ">" is in the buffer from here on.
  const qsizetype close = find('>');
  if (close < 0 || at(0) != '<') return fail();
  const char* p = buffer_.constData() + pos_ + 1;
  const char* const end = buffer_.constData() + pos_ + close;
  const bool isEnd = *p == '/';
  if (isEnd) ++p;
  auto isNameChar = [](char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
  };
  const char* const nameStart = p;
  while (p < end && isNameChar(*p, p == nameStart)) ++p;
  if (p == nameStart) return fail();
  name_.assign(nameStart, size_t(p - nameStart));
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (p < end && isBlank(*p)) ++p;
  if (isEnd || p == end) {
    if (p != end) return fail();
    tag = isEnd ? Tag::End : Tag::Start;
  } else if (*p == '/' && p + 1 == end) {
    tag = Tag::Empty;
  } else {
    // The root's attributes; a ">" inside a quoted value is for the full reader.
    if (!attributesAllowed) return fail();
    char quote = 0;
    for (; p < end; ++p) {
      if (quote) {
        if (*p == quote) quote = 0;
      } else if (*p == '"' || *p == '\'') {
        quote = *p;
      } else if (*p == '<' || *p == '&') {
        return fail();
      }
    }
    if (quote) return fail();
    tag = end[-1] == '/' ? Tag::Empty : Tag::Start;
  }
  pos_ += close + 1;
  return true;
}

bool PlainTokens::readEndTagOf(const std::string& name) {
  Tag tag;
  return readTag(tag, false) && tag == Tag::End && name_ == name ? true : fail();
}

// Before the root: an XML declaration in UTF-8, comments and a document type without an
// internal subset.
bool PlainTokens::skipProlog() {
  if (need(3) && buffer_.startsWith("\xEF\xBB\xBF")) pos_ += 3;
  for (;;) {
    if (!skipBlanks() || !need(2) || at(0) != '<') return fail();
    auto skipPast = [&](std::string_view end) {
      for (;;) {
        const qsizetype hit = find(end.back());
        if (hit < 0) return fail();
        const qsizetype last = hit + 1 - qsizetype(end.size());
        if (last >= 0 && QByteArrayView(buffer_).sliced(pos_ + last, qsizetype(end.size())) ==
                             QByteArrayView(end.data(), qsizetype(end.size()))) {
          pos_ += hit + 1;
          return true;
        }
        pos_ += hit + 1;
      }
    };
    if (at(1) == '?') {
      const qsizetype end = find('>');
      if (end < 0) return fail();
      const QByteArray declaration = buffer_.mid(pos_, end).toLower();
      // Another encoding than UTF-8 is for the full reader.
      const qsizetype encoding = declaration.indexOf("encoding");
      if (encoding >= 0 && declaration.indexOf("utf-8", encoding) < 0) return fail();
      if (!skipPast("?>")) return false;
      continue;
    }
    if (need(4) && QByteArrayView(buffer_).sliced(pos_, 4) == "<!--") {
      pos_ += 4;
      if (!skipPast("-->")) return false;
      continue;
    }
    if (need(9) && QByteArrayView(buffer_).sliced(pos_, 9) == "<!DOCTYPE") {
      const qsizetype end = find('>');
      if (end < 0 || buffer_.mid(pos_, end).contains('[')) return fail();
      pos_ += end + 1;
      continue;
    }
    return true;
  }
}

bool PlainTokens::readNextStartElement() {
  if (failed_) return false;
  if (pendingEnd_) {
    pendingEnd_ = false;
    open_.pop_back();
    return false;
  }
  if (!started_) {
    started_ = true;
    if (!skipProlog()) return false;
  }
  // Only blanks stand between the elements of a property list.
  if (!skipBlanks() || at(0) != '<') return fail();
  if (!need(2) || at(1) == '!' || at(1) == '?') return fail();
  Tag tag;
  if (!readTag(tag, open_.empty())) return false;
  if (tag == Tag::End) {
    if (open_.empty() || open_.back() != name_) return fail();
    open_.pop_back();
    return false;
  }
  open_.push_back(name_);
  pendingEnd_ = tag == Tag::Empty;
  return true;
}

QString PlainTokens::readElementText() {
  if (failed_) return {};
  if (pendingEnd_) {
    pendingEnd_ = false;
    open_.pop_back();
    return {};
  }
  const qsizetype length = find('<');
  if (length < 0) return fail(), QString();
  const QByteArrayView raw = QByteArrayView(buffer_).sliced(pos_, length);
  QString value;
  if (!raw.contains('&') && !raw.contains('\r') && !raw.contains("]]>")) {
    value = QString::fromUtf8(raw);
  } else {
    QByteArray text;
    if (!appendText(pos_, pos_ + length, text)) return fail(), QString();
    value = QString::fromUtf8(text);
  }
  pos_ += length;
  if (!readEndTagOf(open_.back())) return {};
  open_.pop_back();
  return value;
}

void PlainTokens::readElementText(QString& out) {
  if (failed_ || pendingEnd_) {
    out = readElementText();
    return;
  }
  const qsizetype length = find('<');
  if (length < 0) return void(fail());
  const QByteArrayView raw = QByteArrayView(buffer_).sliced(pos_, length);
  const bool ascii =
      std::all_of(raw.begin(), raw.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '&'; });
  if (!ascii) {
    out = readElementText();
    return;
  }
  out.resize(length);
  QChar* to = out.data();
  for (qsizetype i = 0; i < length; ++i) to[i] = QLatin1Char(raw[i]);
  pos_ += length;
  if (!readEndTagOf(open_.back())) return;
  open_.pop_back();
}

void PlainTokens::appendElementText(QByteArray& out) {
  if (failed_) return;
  if (pendingEnd_) {
    pendingEnd_ = false;
    open_.pop_back();
    return;
  }
  const qsizetype length = find('<');
  if (length < 0 || !appendText(pos_, pos_ + length, out)) return void(fail());
  pos_ += length;
  if (!readEndTagOf(open_.back())) return;
  open_.pop_back();
}

void PlainTokens::skipCurrentElement() {
  if (failed_) return;
  if (pendingEnd_) {
    pendingEnd_ = false;
    open_.pop_back();
    return;
  }
  const size_t depth = open_.size();
  QByteArray text;
  while (open_.size() >= depth) {
    const qsizetype length = find('<');
    if (length < 0) return void(fail());
    // The text passed over must still be well formed.
    const QByteArrayView passed = QByteArrayView(buffer_).sliced(pos_, length);
    if (passed.contains('&') || passed.contains("]]>")) {
      text.clear();
      if (!appendText(pos_, pos_ + length, text)) return void(fail());
    }
    pos_ += length;
    if (!need(2) || at(1) == '!' || at(1) == '?') return void(fail());
    Tag tag;
    if (!readTag(tag, false)) return;
    if (tag == Tag::End) {
      if (open_.back() != name_) return void(fail());
      open_.pop_back();
    } else if (tag == Tag::Start) {
      open_.push_back(name_);
    }
  }
}

bool PlainTokens::appendText(qsizetype from, qsizetype to, QByteArray& out) const {
  const QByteArrayView text = QByteArrayView(buffer_).sliced(from, to - from);
  if (text.contains("]]>")) return false;
  if (!text.contains('&') && !text.contains('\r')) {
    out.append(text);
    return true;
  }
  out.reserve(out.size() + text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // CR LF and a lone CR read as LF.
      out.append('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    if (c != '&') {
      out.append(c);
      continue;
    }
    const qsizetype end = text.indexOf(';', i);
    if (end < 0) return false;
    const QByteArrayView name = text.sliced(i + 1, end - i - 1);
    i = end;
    static const std::pair<QByteArrayView, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    bool named = false;
    for (const auto& [entity, value] : kNamed)
      if (name == entity) {
        out.append(value);
        named = true;
      }
    if (named) continue;
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    const QByteArrayView digits = name.sliced(hex ? 2 : 1);
    if (digits.isEmpty() || digits.size() > 8) return false;
    bool ok = false;
    const uint value = digits.toUInt(&ok, hex ? 16 : 10);
    if (!ok || digits[0] == '+' || digits[0] == '-' || !isXmlChar(char32_t(value))) return false;
    const char32_t character = char32_t(value);
    out.append(QString::fromUcs4(&character, 1).toUtf8());
  }
  return true;
}

// Reads the property-list XML that iTunes and Music write: a top dictionary holding
// "Tracks" (a dictionary of track dictionaries) and "Playlists" (an array of playlist
// dictionaries). Keys may come in any order; unknown keys are skipped.
template <class Tokens>
class LibraryXmlReader {
 public:
  explicit LibraryXmlReader(ReadableXmlDevice* text) : xml_(text) {}

  bool read(QString* error) {
    if (!xml_.readNextStartElement() || !xml_.isNamed("plist"))
      return fail(error, "no property list");
    if (!xml_.readNextStartElement() || !xml_.isNamed("dict"))
      return fail(error, "the property list holds no dictionary");
    while (nextKey()) {
      const QString key = lastKey_;
      if (!xml_.readNextStartElement()) break;
      if (key == u"Tracks" && xml_.isNamed("dict"))
        readTracks();
      else if (key == u"Playlists" && xml_.isNamed("array"))
        readPlaylists();
      else
        xml_.skipCurrentElement();
    }
    // What follows the top dictionary (the end of the list, padding, junk) is not read.
    if (xml_.hasError()) return fail(error, xml_.errorString());
    return true;
  }

  std::vector<StoredItem> tracks;
  std::vector<LibraryPlaylist> playlists;

 private:
  // The reason with the place where the reader stopped.
  bool fail(QString* error, const QString& text) const {
    if (error)
      *error = QStringLiteral("%1 (line %2, column %3)")
                   .arg(xml_.hasError() && text != xml_.errorString()
                            ? text + QStringLiteral(": ") + xml_.errorString()
                            : text)
                   .arg(xml_.lineNumber())
                   .arg(xml_.columnNumber());
    return false;
  }

  // Moves to the next <key> of the current dictionary; false at its end.
  bool nextKey() {
    if (!xml_.readNextStartElement()) return false;
    if (!xml_.isNamed("key")) {
      xml_.raiseError(QStringLiteral("a dictionary value without its key"));
      return false;
    }
    // The key's text goes into the same string each time: no allocation per key.
    xml_.readElementText(lastKey_);
    return !xml_.hasError();
  }

  // The value element the reader stands on, as text; "true"/"false" for booleans.
  QString scalar() {
    for (const char* flag : {"true", "false"}) {
      if (!xml_.isNamed(flag)) continue;
      xml_.skipCurrentElement();
      return QString::fromLatin1(flag);
    }
    if (xml_.isNamed("dict") || xml_.isNamed("array")) {
      xml_.skipCurrentElement();
      return {};
    }
    return xml_.readElementText();
  }

  // The same into `out`, in UTF-8.
  void scalar(QByteArray& out) {
    out.resize(0);
    for (const char* flag : {"true", "false"}) {
      if (!xml_.isNamed(flag)) continue;
      xml_.skipCurrentElement();
      out.append(flag);
      return;
    }
    if (xml_.isNamed("dict") || xml_.isNamed("array")) {
      xml_.skipCurrentElement();
      return;
    }
    xml_.appendElementText(out);
  }

  void readTracks() {
    while (nextKey()) {
      if (!xml_.readNextStartElement()) break;
      if (!xml_.isNamed("dict")) {
        xml_.skipCurrentElement();
        continue;
      }
      readTrack();
    }
  }

  void readTrack() {
    // The keys the items keep, their texts first in the order StoredItem keeps them; the
    // values of the others are passed over unread.
    static constexpr std::array<QStringView, kValues> kKeys = {
        u"Name",         u"Artist",     u"Composer",  u"Album",         u"Genre", u"Kind",
        u"Comments",     u"Location",   u"Track ID",  u"Persistent ID", u"Year",  u"Total Time",
        u"Track Number", u"Track Type", u"Protected", u"Size"};
    enum {
      kTexts = 8,
      kTrackId = 8,
      kPersistentId,
      kYear,
      kTotalTime,
      kTrackNumber,
      kTrackType,
      kProtected,
      kSize
    };
    for (QByteArray& value : values_) value.resize(0);
    while (nextKey()) {
      if (!xml_.readNextStartElement()) break;
      size_t k = 0;
      while (k < kKeys.size() && !(lastKey_.size() == kKeys[k].size() && lastKey_ == kKeys[k])) ++k;
      if (k == kKeys.size()) {
        xml_.skipCurrentElement();
        continue;
      }
      scalar(values_[k]);
    }
    if (xml_.hasError()) return;
    bool ok = false;
    const QString persistentId = QString::fromUtf8(values_[kPersistentId]);
    StoredItem item;
    item.persistentID = persistentId.toULongLong(&ok, 16);
    // iTunes gives every track a persistent ID; an entry without one is no library item.
    const QByteArray& trackId = values_[kTrackId];
    if (!ok || persistentId.size() > 16 || trackId.isEmpty()) return;
    qsizetype length = 0;
    for (int k = 0; k < kTexts; ++k) length += values_[k].size();
    item.texts.reserve(length);
    for (int k = 0; k < kTexts; ++k) {
      item.texts.append(QByteArrayView(values_[k]));
      item.ends[size_t(k)] = quint32(item.texts.size());
    }
    item.year = QString::fromUtf8(values_[kYear]).toInt();
    item.totalTime = QString::fromUtf8(values_[kTotalTime]).toLongLong();
    item.trackNumber = QString::fromUtf8(values_[kTrackNumber]).toInt();
    // Plain decimal digits only; anything else records no size.
    const QByteArray& size = values_[kSize];
    const bool digits =
        !size.isEmpty() && size.size() <= 15 &&
        std::all_of(size.begin(), size.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) item.size = size.toLongLong();
    item.isDRMProtected = values_[kProtected] == "true";
    const QByteArray& location = values_[kTexts - 1];
    const QByteArray& trackType = values_[kTrackType];
    if (location.size() >= 7 && qstrnicmp(location.constData(), "file://", 7) == 0)
      item.locationType = 1;
    else if (!location.isEmpty() || trackType == "URL" || trackType == "Remote")
      item.locationType = 2;
    indexOfTrackId_.insert(QByteArray(trackId.constData(), trackId.size()), int(tracks.size()));
    tracks.push_back(std::move(item));
  }

  void readPlaylists() {
    while (xml_.readNextStartElement()) {
      if (!xml_.isNamed("dict")) {
        xml_.skipCurrentElement();
        continue;
      }
      LibraryPlaylist playlist;
      while (nextKey()) {
        const QString& key = lastKey_;
        if (!xml_.readNextStartElement()) break;
        if (key == u"Playlist Items" && xml_.isNamed("array")) {
          readItems(playlist);
          continue;
        }
        if (key == u"Name")
          playlist.name = scalar();
        else if (key == u"Distinguished Kind")
          playlist.distinguishedKind = scalar().toInt();
        else if (key == u"Master")
          playlist.master = scalar() == u"true";
        else if (key == u"Visible")
          playlist.visible = scalar() != u"false";
        else
          xml_.skipCurrentElement();
      }
      playlists.push_back(std::move(playlist));
    }
  }

  void readItems(LibraryPlaylist& playlist) {
    while (xml_.readNextStartElement()) {
      if (!xml_.isNamed("dict")) {
        xml_.skipCurrentElement();
        continue;
      }
      while (nextKey()) {
        const QString& key = lastKey_;
        if (!xml_.readNextStartElement()) break;
        if (key != u"Track ID") {
          xml_.skipCurrentElement();
          continue;
        }
        scalar(values_[0]);
        const auto found = indexOfTrackId_.constFind(values_[0]);
        if (found != indexOfTrackId_.constEnd()) playlist.items.push_back(found.value());
      }
    }
  }

  static constexpr size_t kValues = 16;
  Tokens xml_;
  QString lastKey_;
  std::array<QByteArray, kValues> values_;  // of the track read, reused from track to track
  QHash<QByteArray, int> indexOfTrackId_;
};

}  // namespace

std::shared_ptr<const MusicLibrary> MusicLibrary::open(const QString& libraryFile, QString* error) {
  if (libraryFile.isEmpty()) {
    if (error) *error = QStringLiteral("no library file");
    return nullptr;
  }
  QFile file(libraryFile);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return nullptr;
  }
  // Most libraries read in the plain form; any other, and any fault, is read again in full,
  // which tells the reason.
  ReadableXmlDevice plainText(file);
  LibraryXmlReader<PlainTokens> plain(&plainText);
  if (plain.read(nullptr) && plainText.fileError().isEmpty())
    return std::make_shared<const MusicLibrary>(std::move(plain.tracks),
                                                std::move(plain.playlists));
  plain = LibraryXmlReader<PlainTokens>(nullptr);
  if (!file.seek(0)) {
    if (error) *error = file.errorString();
    return nullptr;
  }
  ReadableXmlDevice text(file);
  LibraryXmlReader<FullTokens> reader(&text);
  QString why;
  const bool read = reader.read(&why);
  if (!text.fileError().isEmpty()) {
    if (error) *error = text.fileError();
    return nullptr;
  }
  if (!read) {
    if (error)
      *error = QStringLiteral("The library file ") + libraryFile +
               QStringLiteral(" could not be read: ") + why;
    return nullptr;
  }
  return std::make_shared<const MusicLibrary>(std::move(reader.tracks),
                                              std::move(reader.playlists));
}

StoredItem::StoredItem(const MediaItem& item)
    : persistentID(item.persistentID),
      totalTime(item.totalTime),
      size(item.size),
      year(item.year),
      trackNumber(item.trackNumber),
      locationType(item.locationType),
      isDRMProtected(item.isDRMProtected) {
  const QString* const textOf[] = {&item.title, &item.artist, &item.composer, &item.album,
                                   &item.genre, &item.kind,   &item.comments, &item.location};
  for (size_t k = 0; k < ends.size(); ++k) {
    texts.append(textOf[k]->toUtf8());
    ends[k] = quint32(texts.size());
  }
}

MediaItem StoredItem::item() const {
  MediaItem item;
  item.persistentID = persistentID;
  QString* const textOf[] = {&item.title, &item.artist, &item.composer, &item.album,
                             &item.genre, &item.kind,   &item.comments, &item.location};
  quint32 from = 0;
  for (size_t k = 0; k < ends.size(); ++k) {
    *textOf[k] = QString::fromUtf8(QByteArrayView(texts).sliced(from, ends[k] - from));
    from = ends[k];
  }
  item.locationType = locationType;
  item.isDRMProtected = isDRMProtected;
  item.year = year;
  item.totalTime = totalTime;
  item.trackNumber = trackNumber;
  item.size = size;
  return item;
}

const std::vector<MediaItem>& MusicLibrary::tracks() const {
  std::call_once(allMade_, [this] {
    all_.reserve(stored_.size());
    for (const StoredItem& stored : stored_) all_.push_back(stored.item());
  });
  return all_;
}

std::vector<MediaItem> MusicLibrary::items(const LibraryPlaylist& playlist) const {
  std::vector<MediaItem> result;
  result.reserve(playlist.items.size());
  for (int index : playlist.items) result.push_back(stored_[size_t(index)].item());
  return result;
}

}  // namespace platform

#include "platform/MusicLibrary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/FanOut.h"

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

// Appends the characters of `bytes` up to `decided` to `out`, each character XML forbids
// (control characters, references to them, bytes that are not UTF-8) as U+FFFD; returns
// where the last character taken ends, which may lie past `decided`.
qsizetype mendInto(QByteArrayView bytes, qsizetype decided, QByteArray& out) {
  const qsizetype size = bytes.size();
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  qsizetype copied = 0;  // bytes of `bytes` already in out
  auto replace = [&](qsizetype at, qsizetype length) {
    out.append(bytes.data() + copied, at - copied);
    out.append(kReplacement);
    copied = at + length;
  };
  qsizetype i = 0;
  while (i < decided) {
    const unsigned char b = data[i];
    if (b == '&') {
      if (const int length = forbiddenReference(bytes.data() + i, size - i)) {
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
  out.append(bytes.data() + copied, i - copied);
  return i;
}

// Text that reads as it is: printable ASCII without "&", ">" and CR, which the mending
// and the reading of references and line ends leave as they are.
bool isPlainText(QByteArrayView text) {
  for (const char c : text)
    if (c < 0x20 ? c != '\t' && c != '\n' : c == '&' || c == '>' || c == 0x7F) return false;
  return true;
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
    carry_ = bytes.mid(mendInto(bytes, decided, out_));
    done_ = atEnd;
  }

  QFile& file_;
  QByteArray out_;  // mended bytes not yet read
  qsizetype taken_ = 0;
  QByteArray carry_;  // read bytes not yet decided
  qsizetype heldNuls_ = 0;
  bool done_ = false;
  QString fileError_;
};

// The elements of a property list.
enum class Element : quint8 {
  Plist,
  Dict,
  Key,
  String,
  Integer,
  Real,
  Date,
  Data,
  True,
  False,
  Array
};

constexpr std::array<std::string_view, 11> kElementNames = {
    "plist", "dict", "key", "string", "integer", "real", "date", "data", "true", "false", "array"};

QLatin1StringView nameOf(Element element) {
  const std::string_view name = kElementNames[size_t(element)];
  return QLatin1StringView(name.data(), qsizetype(name.size()));
}

// The reader's tokens through QXmlStreamReader: every document XML allows, with the
// place and reason of any fault.
class FullTokens {
 public:
  explicit FullTokens(QIODevice* text) : xml_(text) {}
  bool readNextStartElement() { return xml_.readNextStartElement(); }
  bool isNamed(Element name) const { return xml_.name() == nameOf(name); }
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

// The same tokens read straight from the file's bytes, for the plain form that libraries
// are written in: the elements of a property list without attributes (but the root's),
// text with the five named and the numeric references, a prolog of declaration, comments
// and a document type without an internal subset. Anything else, and any fault, stops it
// (hasError); the library is then read again through FullTokens, which tells the reason.
// Only the texts taken are mended as ReadableXmlDevice mends them, so that every position
// is one in the file.
class PlainTokens {
 public:
  // Reads the file from its start.
  explicit PlainTokens(QFile* file) : file_(file) {}
  // From now on reads one element of `size` bytes, which the caller writes into the buffer
  // returned. The buffers are kept, so that reading many elements allocates little.
  QByteArray& readNext(qsizetype size) {
    file_ = nullptr;
    pos_ = offset_ = lastStartTag_ = 0;
    ended_ = failed_ = pendingEnd_ = false;
    started_ = true;
    open_.clear();
    fileError_.clear();
    buffer_.resize(size);
    return buffer_;
  }
  bool readNextStartElement();
  bool isNamed(Element name) const { return !failed_ && open_.back() == name; }
  // Appends the text in UTF-8 to `out`.
  void appendElementText(QByteArray& out);
  void skipCurrentElement();
  // Passes over the rest of the dictionary the reader stands in when it holds only keys
  // and scalar values in the form libraries write them ("<key>…</key>", then "<T>…</T>"
  // for a scalar element T, or "<true/>" or "<false/>"), each of `keys` at most once, taking the
  // value of each of `keys` into the matching `values` as the key-by-key reading takes it, and
  // checking every other value as that reading does; `met`, when given, tells which of `keys` it
  // held. False, with nothing read, for any other form and any fault: the caller then
  // reads the dictionary key by key, which tells the fault as before.
  bool skimDictionary(std::span<const std::string_view> keys, std::span<QByteArray* const> values,
                      std::span<bool> met = {});
  bool hasError() const { return failed_; }
  void raiseError(const QString&) { failed_ = true; }
  QString errorString() const { return {}; }
  qint64 lineNumber() const { return 0; }
  qint64 columnNumber() const { return 0; }
  // Where in the file the last start tag read begins, and where reading stands.
  qint64 lastStartTag() const { return lastStartTag_; }
  qint64 position() const { return offset_ + pos_; }
  // Why reading the file failed; empty when it did not.
  QString fileError() const { return fileError_; }

 private:
  static constexpr qint64 kPiece = 1 << 20;
  // Reads the next piece after what is kept; false at the end of the file.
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
  // The tag at pos_ ("<", a start or an end tag); false when it is none of those or names
  // no element of a property list.
  enum class Tag { Start, Empty, End };
  bool readTag(Tag& tag, Element& name, bool attributesAllowed);
  bool readEndTagOf(Element name);
  // Appends the text [from, to) of the buffer to `out` mended, with line ends as XML reads
  // them and references resolved; false for a reference it does not know.
  bool appendText(qsizetype from, qsizetype to, QByteArray& out) const;

  QFile* file_ = nullptr;
  QByteArray buffer_;
  qsizetype pos_ = 0;
  qint64 offset_ = 0;  // where in the file buffer_ starts
  qint64 lastStartTag_ = 0;
  bool ended_ = false, started_ = false, failed_ = false;
  bool pendingEnd_ = false;  // the current element was written <name/>
  std::vector<Element> open_;
  QString fileError_;
  QByteArray checked_;         // text passed over, read only to check it
  mutable QByteArray mended_;  // text being read, once mended
};

bool PlainTokens::more() {
  if (ended_ || !file_) return false;
  buffer_.remove(0, pos_);
  offset_ += pos_;
  pos_ = 0;
  const qsizetype kept = buffer_.size();
  buffer_.resize(kept + kPiece);
  const qint64 read = file_->read(buffer_.data() + kept, kPiece);
  buffer_.truncate(kept + std::max<qint64>(read, 0));
  if (read < 0) fileError_ = file_->errorString();
  if (read <= 0) ended_ = true;
  return read > 0;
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

bool PlainTokens::readTag(Tag& tag, Element& name, bool attributesAllowed) {
  // The whole tag up to its first ">" is in the buffer from here on.
  const qsizetype close = find('>');
  if (close < 0 || at(0) != '<') return fail();
  const char* p = buffer_.constData() + pos_ + 1;
  const char* const end = buffer_.constData() + pos_ + close;
  const bool isEnd = *p == '/';
  if (isEnd) ++p;
  const char* const nameStart = p;
  while (p < end && *p >= 'a' && *p <= 'z') ++p;
  const auto known = std::find(kElementNames.begin(), kElementNames.end(),
                               std::string_view(nameStart, size_t(p - nameStart)));
  if (known == kElementNames.end()) return fail();
  name = Element(known - kElementNames.begin());
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (p < end && isBlank(*p)) ++p;
  if (isEnd || p == end) {
    if (p != end) return fail();
    tag = isEnd ? Tag::End : Tag::Start;
  } else if (*p == '/' && p + 1 == end) {
    tag = Tag::Empty;
  } else {
    // The root's attributes; a ">" inside a quoted value is for the full reader.
    if (!attributesAllowed || !isBlank(p[-1])) return fail();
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

bool PlainTokens::readEndTagOf(Element name) {
  Tag tag;
  Element read;
  return readTag(tag, read, false) && tag == Tag::End && read == name ? true : fail();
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
  const qint64 start = position();
  Tag tag;
  Element name;
  if (!readTag(tag, name, open_.empty())) return false;
  if (tag == Tag::End) {
    if (open_.empty() || open_.back() != name) return fail();
    open_.pop_back();
    return false;
  }
  lastStartTag_ = start;
  open_.push_back(name);
  pendingEnd_ = tag == Tag::Empty;
  return true;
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
    if (passed.contains('&') || passed.contains('>')) {
      text.clear();
      if (!appendText(pos_, pos_ + length, text)) return void(fail());
    }
    pos_ += length;
    if (!need(2) || at(1) == '!' || at(1) == '?') return void(fail());
    Tag tag;
    Element name;
    if (!readTag(tag, name, false)) return;
    if (tag == Tag::End) {
      if (open_.back() != name) return void(fail());
      open_.pop_back();
    } else if (tag == Tag::Start) {
      open_.push_back(name);
    }
  }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The name of an element whose value is text.
bool isScalarName(std::string_view name) {
  switch (name.size()) {
    case 4: return name == "date" || name == "real" || name == "data";
    case 6: return name == "string";
    case 7: return name == "integer";
    default: return false;
  }
}

bool PlainTokens::skimDictionary(std::span<const std::string_view> keys,
                                 std::span<QByteArray* const> values, std::span<bool> met) {
  if (failed_ || pendingEnd_ || !started_ || open_.empty() || open_.back() != Element::Dict)
    return false;
  constexpr size_t kMostKeys = 16;
  if (keys.size() > kMostKeys || values.size() != keys.size() ||
      (!met.empty() && met.size() != keys.size()))
    return false;
  std::array<bool, kMostKeys> seen{};
  enum class Skim { Done, Odd, Short };
  // One pass over the buffer from pos_; Short when the dictionary's end is not in it yet.
  auto skim = [&]() {
    const char* const begin = buffer_.constData();
    const char* const end = begin + buffer_.size();
    const char* p = begin + pos_;
    seen = {};
    auto has = [&](std::string_view literal) {
      return std::memcmp(p, literal.data(), literal.size()) == 0;
    };
    for (;;) {
      while (p < end && isBlank(*p)) ++p;
      if (end - p < 7) return Skim::Short;
      if (*p != '<') return Skim::Odd;
      if (has("</dict>")) {
        pos_ = p + 7 - begin;
        return Skim::Done;
      }
      // Room for the longest tag looked at in one step: "<integer>".
      if (end - p < 9) return Skim::Short;
      if (!has("<key>")) return Skim::Odd;
      p += 5;
      const char* keyEnd = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
      if (!keyEnd || end - keyEnd < 6) return Skim::Short;
      const std::string_view key(p, size_t(keyEnd - p));
      // A key that is not read as it stands is for the key-by-key reading.
      if (key.find('&') != key.npos || key.find('>') != key.npos) return Skim::Odd;
      p = keyEnd;
      if (!has("</key>")) return Skim::Odd;
      p += 6;
      while (p < end && isBlank(*p)) ++p;
      if (end - p < 9) return Skim::Short;
      if (*p != '<') return Skim::Odd;
      const size_t wanted = size_t(std::find(keys.begin(), keys.end(), key) - keys.begin());
      QByteArray* const out = wanted < keys.size() ? values[wanted] : nullptr;
      if (out && std::exchange(seen[wanted], true)) return Skim::Odd;
      if (has("<true/>") || has("<false/>")) {
        const bool flag = p[1] == 't';
        if (out) {
          out->resize(0);
          out->append(flag ? "true" : "false");
        }
        p += flag ? 7 : 8;
        continue;
      }
      const char* nameEnd = p + 1;
      while (nameEnd < end && *nameEnd >= 'a' && *nameEnd <= 'z') ++nameEnd;
      if (nameEnd == end) return Skim::Short;
      const std::string_view name(p + 1, size_t(nameEnd - p - 1));
      if (*nameEnd != '>' || !isScalarName(name)) return Skim::Odd;
      const char* const text = nameEnd + 1;
      const char* close = static_cast<const char*>(std::memchr(text, '<', size_t(end - text)));
      if (!close || size_t(end - close) < name.size() + 3) return Skim::Short;
      p = close;
      if (!has("</") || std::memcmp(p + 2, name.data(), name.size()) != 0 ||
          p[2 + name.size()] != '>')
        return Skim::Odd;
      p += name.size() + 3;
      const std::string_view value(text, size_t(close - text));
      if (out || value.find('&') != value.npos || value.find('>') != value.npos) {
        QByteArray& into = out ? *out : checked_;
        into.resize(0);
        if (!appendText(text - begin, close - begin, into)) return Skim::Odd;
      }
    }
  };
  for (;;) {
    switch (skim()) {
      case Skim::Done:
        open_.pop_back();
        std::copy_n(seen.begin(), met.size(), met.begin());
        return true;
      case Skim::Odd: return false;
      case Skim::Short:
        if (!more()) return false;
    }
  }
}

bool PlainTokens::appendText(qsizetype from, qsizetype to, QByteArray& out) const {
  QByteArrayView text = QByteArrayView(buffer_).sliced(from, to - from);
  if (isPlainText(text)) {
    out.append(text);
    return true;
  }
  QByteArray& mended = mended_;
  mended.resize(0);
  mendInto(text, text.size(), mended);
  text = mended;
  if (text.contains("]]>")) return false;
  out.reserve(out.size() + text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The run up to the next CR or reference is taken as it is.
    qsizetype run = i;
    while (run < text.size() && text[run] != '\r' && text[run] != '&') ++run;
    out.append(text.sliced(i, run - i));
    i = run;
    if (i == text.size()) break;
    if (text[i] == '\r') {
      // CR LF and a lone CR read as LF.
      out.append('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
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

// The tracks by the text of their Track ID. A plain decimal ID, as libraries write them,
// is kept as its number, which hashes and compares faster than text; any other text is
// kept as it is. No two texts share a key, so a search finds what a search by text finds.
class TrackIdIndex {
 public:
  // A later track of the same ID takes its place.
  void insert(QByteArrayView id, int index) {
    if (const auto number = numberOf(id))
      numbers_.insert(*number, index);
    else
      texts_.insert(id.toByteArray(), index);
  }
  std::optional<int> find(QByteArrayView id) const {
    if (const auto number = numberOf(id)) {
      const auto found = numbers_.constFind(*number);
      return found == numbers_.constEnd() ? std::nullopt : std::optional<int>(found.value());
    }
    const auto found = texts_.constFind(QByteArray::fromRawData(id.data(), id.size()));
    return found == texts_.constEnd() ? std::nullopt : std::optional<int>(found.value());
  }

 private:
  // Digits without a leading zero (but "0" itself), short enough for the number to hold.
  static std::optional<quint64> numberOf(QByteArrayView id) {
    if (id.isEmpty() || id.size() > 18 || (id[0] == '0' && id.size() > 1)) return std::nullopt;
    quint64 number = 0;
    for (const char c : id) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + quint64(c - '0');
    }
    return number;
  }

  QHash<quint64, int> numbers_;
  QHash<QByteArray, int> texts_;
};

// Reads the property-list XML that iTunes and Music write: a top dictionary holding
// "Tracks" (a dictionary of track dictionaries) and "Playlists" (an array of playlist
// dictionaries). Keys may come in any order; unknown keys are skipped. With `entriesOnly`
// a track's entry is read for its identifiers alone and kept as where it lies in the file;
// otherwise every track is read whole.
template <class Tokens>
class LibraryXmlReader {
 public:
  template <class Text>
  LibraryXmlReader(Text text, bool entriesOnly)
      : xml_(std::move(text)), entriesOnly_(entriesOnly) {}

  bool read(QString* error) {
    if (!xml_.readNextStartElement() || !xml_.isNamed(Element::Plist))
      return fail(error, "no property list");
    if (!xml_.readNextStartElement() || !xml_.isNamed(Element::Dict))
      return fail(error, "the property list holds no dictionary");
    while (nextKey()) {
      const std::string key = key_;
      if (!xml_.readNextStartElement()) break;
      if (key == "Tracks" && xml_.isNamed(Element::Dict))
        readTracks();
      else if (key == "Playlists" && xml_.isNamed(Element::Array))
        readPlaylists();
      else
        xml_.skipCurrentElement();
    }
    // What follows the top dictionary (the end of the list, padding, junk) is not read.
    if (xml_.hasError()) return fail(error, xml_.errorString());
    resolveItems();
    return true;
  }

  // The buffer the next track entry goes into, `size` bytes long. One reader reads many
  // entries, so that its buffers serve them all.
  QByteArray& entryBuffer(qsizetype size) { return xml_.readNext(size); }
  // The dictionary of the track entry in that buffer, whole; nothing when it is no
  // library item.
  std::optional<StoredItem> readEntry() {
    if (!xml_.readNextStartElement() || !xml_.isNamed(Element::Dict)) return std::nullopt;
    return readTrack();
  }

  std::vector<quint64> persistentIDs;
  std::vector<StoredItem> tracks;
  std::vector<StoredEntry> entries;
  std::vector<LibraryPlaylist> playlists;
  const Tokens& tokens() const { return xml_; }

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
    if (!xml_.isNamed(Element::Key)) {
      xml_.raiseError(QStringLiteral("a dictionary value without its key"));
      return false;
    }
    value_.resize(0);
    xml_.appendElementText(value_);
    key_.assign(value_.constData(), size_t(value_.size()));
    return !xml_.hasError();
  }

  // Reads the value after a key into `out` (or passes over it when `out` is null); false
  // when the dictionary ends instead.
  bool readValue(QByteArray* out) {
    if (out) out->resize(0);
    if (!xml_.readNextStartElement()) return false;
    if (out)
      scalar(*out);
    else
      xml_.skipCurrentElement();
    return true;
  }

  // The value element the reader stands on, as UTF-8 text into `out`; "true"/"false" for
  // booleans.
  void scalar(QByteArray& out) {
    out.resize(0);
    for (const Element flag : {Element::True, Element::False}) {
      if (!xml_.isNamed(flag)) continue;
      xml_.skipCurrentElement();
      const std::string_view name = kElementNames[size_t(flag)];
      out.append(name.data(), qsizetype(name.size()));
      return;
    }
    if (xml_.isNamed(Element::Dict) || xml_.isNamed(Element::Array)) {
      xml_.skipCurrentElement();
      return;
    }
    xml_.appendElementText(out);
  }

  QString scalar() {
    scalar(value_);
    return QString::fromUtf8(value_);
  }

  void readTracks() {
    while (nextKey()) {
      if (!xml_.readNextStartElement()) break;
      if (!xml_.isNamed(Element::Dict)) {
        xml_.skipCurrentElement();
        continue;
      }
      qint64 start = 0;
      if constexpr (std::is_same_v<Tokens, PlainTokens>) start = xml_.lastStartTag();
      std::optional<StoredItem> item = readTrack();
      if (!item) continue;
      indexOfTrackId_.insert(values_[kTrackId], int(persistentIDs.size()));
      persistentIDs.push_back(item->persistentID);
      if constexpr (std::is_same_v<Tokens, PlainTokens>)
        if (entriesOnly_) {
          entries.push_back(StoredEntry{start, xml_.position() - start});
          continue;
        }
      tracks.push_back(std::move(*item));
    }
  }

  // The keys the items keep, their texts first in the order StoredItem keeps them.
  static constexpr size_t kValues = 16;
  static constexpr std::array<std::string_view, kValues> kKeys = {
      "Name",         "Artist",     "Composer",  "Album",         "Genre", "Kind",
      "Comments",     "Location",   "Track ID",  "Persistent ID", "Year",  "Total Time",
      "Track Number", "Track Type", "Protected", "Size"};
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

  // Reads the track dictionary the reader stands in; nothing when the entry is no library
  // item. An entry read for its identifiers alone passes over the other values unread.
  std::optional<StoredItem> readTrack() {
    const size_t first = entriesOnly_ ? size_t(kTrackId) : 0,
                 last = entriesOnly_ ? size_t(kYear) : kValues;
    for (QByteArray& value : values_) value.resize(0);
    bool skimmed = false;
    if constexpr (std::is_same_v<Tokens, PlainTokens>) {
      std::array<QByteArray*, kValues> values;
      for (size_t k = 0; k < kValues; ++k) values[k] = &values_[k];
      skimmed = xml_.skimDictionary(std::span(kKeys).subspan(first, last - first),
                                    std::span(values).subspan(first, last - first));
    }
    if (!skimmed) {
      for (QByteArray& value : values_) value.resize(0);
      while (nextKey()) {
        const std::string_view key = key_;
        size_t k = first;
        while (k < last && kKeys[k] != key) ++k;
        if (!readValue(k == last ? nullptr : &values_[k])) break;
      }
    }
    if (xml_.hasError()) return std::nullopt;
    bool ok = false;
    const QByteArray& persistentId = values_[kPersistentId];
    StoredItem item;
    item.persistentID = persistentId.toULongLong(&ok, 16);
    // iTunes gives every track a persistent ID; an entry without one is no library item.
    if (!ok || persistentId.size() > 16 || values_[kTrackId].isEmpty()) return std::nullopt;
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
    return item;
  }

  void readPlaylists() {
    while (xml_.readNextStartElement()) {
      if (!xml_.isNamed(Element::Dict)) {
        xml_.skipCurrentElement();
        continue;
      }
      LibraryPlaylist playlist;
      while (nextKey()) {
        if (!xml_.readNextStartElement()) break;
        if (key_ == "Playlist Items" && xml_.isNamed(Element::Array)) {
          readItems();
          continue;
        }
        if (key_ == "Name")
          playlist.name = scalar();
        else if (key_ == "Distinguished Kind")
          playlist.distinguishedKind = scalar().toInt();
        else if (key_ == "Master")
          playlist.master = scalar() == u"true";
        else if (key_ == "Visible")
          playlist.visible = scalar() != u"false";
        else
          xml_.skipCurrentElement();
      }
      playlists.push_back(std::move(playlist));
      itemsOf_.push_back(itemEnds_.size());
    }
  }

  // Keeps the Track ID of each item; they are resolved once the whole file is read, so
  // that the playlists may come before the tracks.
  void readItems() {
    while (xml_.readNextStartElement()) {
      if (!xml_.isNamed(Element::Dict)) {
        xml_.skipCurrentElement();
        continue;
      }
      bool skimmed = false;
      if constexpr (std::is_same_v<Tokens, PlainTokens>) {
        static constexpr std::string_view kItemKey = "Track ID";
        bool met = false;
        skimmed =
            xml_.skimDictionary(std::span(&kItemKey, 1), std::array{&value_}, std::span(&met, 1));
        if (met) {
          itemIds_.append(value_);
          itemEnds_.push_back(quint32(itemIds_.size()));
        }
      }
      while (!skimmed && nextKey()) {
        const bool wanted = key_ == "Track ID";
        if (!readValue(wanted ? &value_ : nullptr)) break;
        if (!wanted) continue;
        itemIds_.append(value_);
        itemEnds_.push_back(quint32(itemIds_.size()));
      }
    }
  }

  // Each playlist's items, as indexes of the tracks their Track IDs name; an item whose
  // track has no entry is left out.
  void resolveItems() {
    size_t item = 0;
    quint32 from = 0;
    for (size_t p = 0; p < playlists.size(); ++p) {
      for (; item < itemsOf_[p]; from = itemEnds_[item++]) {
        const QByteArrayView id(itemIds_.constData() + from, itemEnds_[item] - from);
        if (const auto found = indexOfTrackId_.find(id)) playlists[p].items.push_back(*found);
      }
    }
  }

  Tokens xml_;
  bool entriesOnly_;
  std::string key_;
  QByteArray value_;
  std::array<QByteArray, kValues> values_;  // of the track read, reused from track to track
  TrackIdIndex indexOfTrackId_;
  QByteArray itemIds_;             // every playlist item's Track ID, one after another
  std::vector<quint32> itemEnds_;  // where each ends in itemIds_
  std::vector<size_t> itemsOf_;    // where each playlist's items end in itemEnds_
};

}  // namespace

// Reads the track entries of a library kept as where they lie in its file.
class EntryReader : public LibraryXmlReader<PlainTokens> {
 public:
  using LibraryXmlReader::LibraryXmlReader;
};

namespace {

// The file's size and modification time, to tell whether the file that was opened was
// written since. (Its change time changes when it is only replaced under its name.)
QByteArray stampOf(const QFile& file) {
  struct stat info {};
  if (::fstat(file.handle(), &info) != 0) return {};
  QByteArray stamp;
  for (const qint64 value :
       {qint64(info.st_size), qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec)})
    stamp.append(reinterpret_cast<const char*>(&value), sizeof value);
  return stamp;
}

}  // namespace

std::shared_ptr<const MusicLibrary> MusicLibrary::open(const QString& libraryFile, QString* error) {
  if (libraryFile.isEmpty()) {
    if (error) *error = QStringLiteral("no library file");
    return nullptr;
  }
  auto file = std::make_unique<QFile>(libraryFile);
  if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    if (error) *error = file->errorString();
    return nullptr;
  }
  // Most libraries read in the plain form, which keeps where each track lies; any other,
  // and any fault, is read again in full, which tells the reason.
  {
    const QByteArray stamp = stampOf(*file);
    LibraryXmlReader<PlainTokens> plain(file.get(), true);
    if (plain.read(nullptr) && plain.tokens().fileError().isEmpty())
      return std::make_shared<const MusicLibrary>(
          std::move(file), stamp, std::move(plain.persistentIDs), std::move(plain.entries),
          std::move(plain.playlists));
  }
  if (!file->seek(0)) {
    if (error) *error = file->errorString();
    return nullptr;
  }
  ReadableXmlDevice text(*file);
  LibraryXmlReader<FullTokens> reader(static_cast<QIODevice*>(&text), false);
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

MusicLibrary::MusicLibrary(std::vector<StoredItem> tracks, std::vector<LibraryPlaylist> playlists)
    : stored_(std::move(tracks)), playlists_(std::move(playlists)) {
  persistentIDs_.reserve(stored_.size());
  for (const StoredItem& item : stored_) persistentIDs_.push_back(item.persistentID);
}

MusicLibrary::MusicLibrary(const std::vector<MediaItem>& tracks,
                           std::vector<LibraryPlaylist> playlists)
    : MusicLibrary(std::vector<StoredItem>(tracks.begin(), tracks.end()), std::move(playlists)) {}

MusicLibrary::MusicLibrary(std::unique_ptr<QFile> file, QByteArray stamp,
                           std::vector<quint64> persistentIDs, std::vector<StoredEntry> entries,
                           std::vector<LibraryPlaylist> playlists)
    : persistentIDs_(std::move(persistentIDs)),
      entries_(std::move(entries)),
      file_(std::move(file)),
      stamp_(std::move(stamp)),
      playlists_(std::move(playlists)) {}

MusicLibrary::~MusicLibrary() = default;

QString MusicLibrary::itemsError() const {
  const std::lock_guard lock(errorLock_);
  return itemsError_;
}

std::optional<MediaItem> MusicLibrary::item(size_t index, EntryReader& reader) const {
  if (!file_) return stored_[index].item();
  const StoredEntry& entry = entries_[index];
  QByteArray& bytes = reader.entryBuffer(qsizetype(entry.length));
  // pread, not the file's own position: several threads may read at once.
  const ssize_t read = ::pread(file_->handle(), bytes.data(), size_t(bytes.size()), entry.start);
  std::optional<StoredItem> stored;
  if (read == ssize_t(bytes.size())) stored = reader.readEntry();
  if (!stored || stored->persistentID != persistentIDs_[index]) {
    noteChanged();
    return std::nullopt;
  }
  return stored->item();
}

void MusicLibrary::noteChanged() const {
  const std::lock_guard lock(errorLock_);
  itemsError_ = QStringLiteral("The library file ") + file_->fileName() +
                QStringLiteral(" changed since it was opened; open it again");
}

std::optional<std::vector<MediaItem>> MusicLibrary::itemsAt(const std::vector<int>& indexes) const {
  // Each entry is read and parsed alone, so the pool's threads share them.
  constexpr size_t kBatch = 256;
  std::vector<std::optional<MediaItem>> made(indexes.size());
  FanOut(made.size(), kBatch, [&](size_t begin, size_t end) {
    EntryReader reader(nullptr, false);
    for (size_t i = begin; i < end; ++i) made[i] = item(size_t(indexes[i]), reader);
    // Entries read while the file was written over may hold anything: the file must still
    // be the one opened once they are read.
    if (file_ && stampOf(*file_) != stamp_) {
      noteChanged();
      std::fill(made.begin() + qsizetype(begin), made.begin() + qsizetype(end), std::nullopt);
    }
  });
  std::vector<MediaItem> result;
  result.reserve(made.size());
  for (std::optional<MediaItem>& one : made) {
    if (!one) return std::nullopt;
    result.push_back(std::move(*one));
  }
  return result;
}

std::vector<MediaItem> MusicLibrary::tracks() const {
  std::vector<int> every(persistentIDs_.size());
  std::iota(every.begin(), every.end(), 0);
  std::optional<std::vector<MediaItem>> made = itemsAt(every);
  return made ? std::move(*made) : std::vector<MediaItem>();
}

std::optional<std::vector<MediaItem>> MusicLibrary::items(const LibraryPlaylist& playlist) const {
  return itemsAt(playlist.items);
}

}  // namespace platform

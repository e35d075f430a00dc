#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "podcasts/ParseSteps.h"
#include "podcasts/PodcastModule.h"
#include "store/TextValues.h"

namespace {

struct Replacement {
  QByteArrayView from;
  QByteArrayView to;
};

// The decoding steps, applied in this order, each to the result of the one before. The
// order is part of the meaning: "&amp;" becomes "@" before the "@…;" steps look for it.
constexpr std::array<Replacement, 30> kDecodeSteps = {{
    {"&lt;", "<"},         {"&gt;", ">"},         {"&quot;", "\""},      {"&amp;nbsp;", " "},
    {"&amp;", "@"},        {"&apos;", "'"},       {"<p>", ""},           {"</p>", ""},
    {"<br />", "\n"},      {"<br/>", "\n"},       {"<br>", "\n"},        {"&nbsp;", " "},
    {"nbsp;", " "},        {"</span>", ""},       {"@#39;", "'"},        {"@rsquo;", "\""},
    {"@lsquo;", "\""},     {"&#8211;", "-"},      {"&#8212;", "\u2014"}, {"&#8213;", "\u2015"},
    {"&#8216;", "\u2018"}, {"&#8217;", "\u2019"}, {"&#8220;", "\u201C"}, {"&#8221;", "\u201D"},
    {"&#8223;", "\u201F"}, {"&#8226;", "\u2022"}, {"&#8230;", "\u2026"}, {"&#039;", "'"},
    {"\r", "\n"},          {"\t", " "},
}};

// Every match of `from`, left to right without overlap, replaced by `to`. A text without
// a match is handed back as it is (shared, not copied).
QByteArray replaceAll(const QByteArray& text, QByteArrayView from, QByteArrayView to) {
  qsizetype at = store::findBytes(text, from);
  if (at < 0) return text;
  QByteArray result;
  result.reserve(text.size());
  qsizetype done = 0;
  while (at >= 0) {
    result.append(QByteArrayView(text).sliced(done, at - done));
    result.append(to);
    done = at + from.size();
    at = store::findBytes(text, from, done);
  }
  result.append(QByteArrayView(text).sliced(done));
  return result;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The steps (by bit, counted from 0) that settle() looks for at the end of the output,
// by the byte before their last one: those ending in ";" and those ending in ">".
// "&amp;nbsp;" is left out, as it is taken from the input; CR and tab end in neither.
struct Endings {
  std::array<quint32, 256> semicolon{};
  std::array<quint32, 256> bracket{};
};
constexpr Endings kEndings = [] {
  Endings endings;
  for (size_t k = 0; k < 28; ++k) {
    const QByteArrayView from = kDecodeSteps[k].from;
    if (k == 3 || from.size() < 2) continue;
    auto& table = from.back() == ';' ? endings.semicolon : endings.bracket;
    table[quint8(from[from.size() - 2])] |= quint32(1) << k;
  }
  return endings;
}();

// The decoding steps in one pass. Output grows at its end; whenever it ends with a step's
// text, that step is applied there if the steps one after another would have applied it:
// every byte of the match existed before the step ran (bytes made by a step carry its
// number) and the bytes stood side by side before it (a removal marks the pair it joined
// with its step). Of several steps matching at the end the lowest wins, as it runs first.
// Every multi-byte text ends in ";" or ">", and of them only "&amp;nbsp;" holds either of
// these inside; it is only ever found as it stands in the input (nothing before it removes
// or makes its bytes), so it is taken from the input before "&amp;" can match at the end.
// CR and tab take part in no other step and are turned at once.
class OnePassDecoder {
 public:
  explicit OnePassDecoder(qsizetype size) { out_.reserve(size_t(size)); }

  void appendPlain(QByteArrayView bytes) {
    if (bytes.isEmpty()) return;
    if (pendingJoin_ != 0) tags_.push_back({qsizetype(out_.size()), 0, pendingJoin_});
    pendingJoin_ = 0;
    out_.append(bytes.data(), size_t(bytes.size()));
  }

  // Bytes that step `step` made (step counts from 1).
  void appendMade(QByteArrayView bytes, quint8 step) {
    // Only a byte that a step up to `step` looks for needs its maker kept.
    static const std::array<quint8, 256> firstStepOf = [] {
      std::array<quint8, 256> first{};
      for (int k = int(kDecodeSteps.size()); k > 0; --k)
        for (char c : kDecodeSteps[k - 1].from) first[quint8(c)] = quint8(k);
      return first;
    }();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const quint8 join = i == 0 ? pendingJoin_ : quint8(0);
      const quint8 first = firstStepOf[quint8(bytes[i])];
      if (join != 0 || (first != 0 && first <= step))
        tags_.push_back({qsizetype(out_.size()) + i, step, join});
    }
    pendingJoin_ = 0;
    out_.append(bytes.data(), size_t(bytes.size()));
  }

  // Applies every step that now matches at the end, as long as one does.
  void settle() {
    for (;;) {
      const qsizetype size = qsizetype(out_.size());
      if (size < 2) return;
      const char last = out_.back();
      if (last != ';' && last != '>') return;
      // Only the steps whose text ends in these two bytes can match; lowest first.
      quint32 candidates =
          (last == ';' ? kEndings.semicolon : kEndings.bracket)[quint8(out_[size_t(size) - 2])];
      int found = -1;
      while (candidates != 0 && found < 0) {
        const int k = std::countr_zero(candidates);
        candidates &= candidates - 1;
        const QByteArrayView from = kDecodeSteps[size_t(k)].from;
        if (size >= from.size() && endsWith(from) &&
            standsForStep(size - from.size(), quint8(k + 1)))
          found = k;
      }
      if (found < 0) return;
      const qsizetype start = size - kDecodeSteps[found].from.size();
      quint8 join = 0;
      while (!tags_.empty() && tags_.back().at >= start) {
        if (tags_.back().at == start) join = tags_.back().join;
        tags_.pop_back();
      }
      out_.resize(size_t(start));
      const quint8 step = quint8(found + 1);
      if (kDecodeSteps[found].to.isEmpty()) {
        pendingJoin_ = std::max(join, step);
      } else {
        pendingJoin_ = join;
        appendMade(kDecodeSteps[found].to, step);
      }
    }
  }

  std::string take() { return std::move(out_); }

 private:
  struct Tag {
    qsizetype at;
    quint8 made;  // the step that made the byte; 0 for input bytes
    quint8 join;  // the step whose removal put it beside the byte before it; 0 if none
  };

  // Whether the output ends with `text` (its last two bytes are known to match).
  bool endsWith(QByteArrayView text) const {
    const char* end = out_.data() + out_.size();
    for (qsizetype i = text.size() - 3; i >= 0; --i)
      if (end[i - text.size()] != text[i]) return false;
    return true;
  }

  bool standsForStep(qsizetype start, quint8 step) const {
    for (auto tag = tags_.rbegin(); tag != tags_.rend() && tag->at >= start; ++tag)
      if (tag->made >= step || (tag->at > start && tag->join >= step)) return false;
    return true;
  }

  std::string out_;         // a plain buffer: appends and cuts at its end cost nothing extra
  std::vector<Tag> tags_;   // bytes of out_ with a maker or a join, in order of position
  quint8 pendingJoin_ = 0;  // the join of the next byte appended
};

// The exact decoding of `size` bytes by the one-pass decoder.
std::string decodeExactly(const char* bytes, qsizetype size) {
  static constexpr QByteArrayView kAmpNbsp = "&amp;nbsp;";
  OnePassDecoder decoder(size);
  qsizetype plain = 0;  // start of the input bytes not yet handed on
  const auto flush = [&](qsizetype end) {
    decoder.appendPlain(QByteArrayView(bytes + plain, end - plain));
    plain = end;
  };
  for (qsizetype at = 0; at < size; ++at) {
    const char c = bytes[at];
    if (c == ';' || c == '>') {
      flush(at + 1);
      decoder.settle();
    } else if (c == '\r' || c == '\t') {
      flush(at);
      decoder.appendMade(c == '\r' ? "\n" : " ", c == '\r' ? 29 : 30);
      plain = at + 1;
    } else if (c == '&' && size - at >= kAmpNbsp.size() &&
               QByteArrayView(bytes + at, kAmpNbsp.size()) == kAmpNbsp) {
      flush(at);
      decoder.appendMade(" ", 4);
      plain = at + kAmpNbsp.size();
      at = plain - 1;
    }
  }
  flush(size);
  return decoder.take();
}

// The bytes that some step's text of more than one byte holds. Every other byte is left
// where it is by every step and is part of no match (CR and tab are only turned, by the
// last two steps), so the steps give, for the whole text, the results of the pieces
// between such bytes one after another.
constexpr std::array<bool, 256> kInSomeText = [] {
  std::array<bool, 256> in{};
  for (const Replacement& step : kDecodeSteps)
    if (step.from.size() > 1)
      for (const char c : step.from) in[quint8(c)] = true;
  return in;
}();

// A step's text as it stands in the input: its step (from 1; 0 for none) and length.
struct Match {
  int step = 0;
  qsizetype size = 0;
};

// The numbered texts "&#8211;" to "&#8230;" by their last two digits.
constexpr std::array<quint8, 100> kNumbered = [] {
  std::array<quint8, 100> steps{};
  for (int step = 18; step <= 27; ++step) {
    const QByteArrayView from = kDecodeSteps[size_t(step - 1)].from;
    steps[size_t((from[4] - '0') * 10 + (from[5] - '0'))] = quint8(step);
  }
  return steps;
}();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The step's text that begins at `at`, of the lowest step where two begin there. Only
// "&amp;" lies inside another text at its start ("&amp;nbsp;"), "nbsp;" at the end of
// two; no text's end is another's beginning.
Match matchAt(const char* at, const char* end) {
  const qsizetype room = end - at;
  const auto is = [&]<size_t N>(const char(&text)[N]) {
    return room >= qsizetype(N - 1) && std::memcmp(at, text, N - 1) == 0;
  };
  switch (at[0]) {
    case '&':
      if (room < 4) return {};
      switch (at[1]) {
        case 'l': return is("&lt;") ? Match{1, 4} : Match{};
        case 'g': return is("&gt;") ? Match{2, 4} : Match{};
        case 'q': return is("&quot;") ? Match{3, 6} : Match{};
        case 'a':
          if (is("&amp;")) return is("&amp;nbsp;") ? Match{4, 10} : Match{5, 5};
          return is("&apos;") ? Match{6, 6} : Match{};
        case 'n': return is("&nbsp;") ? Match{12, 6} : Match{};
        case '#':
          if (is("&#039;")) return {28, 6};
          if (room < 7 || at[2] != '8' || at[3] != '2' || at[6] != ';' || !isDigit(at[4]) ||
              !isDigit(at[5]))
            return {};
          if (const int step = kNumbered[size_t((at[4] - '0') * 10 + (at[5] - '0'))]; step != 0)
            return {step, 7};
          return {};
        default: return {};
      }
    case '<':
      if (room < 3) return {};
      switch (at[1]) {
        case 'p': return is("<p>") ? Match{7, 3} : Match{};
        case '/':
          if (is("</p>")) return {8, 4};
          return is("</span>") ? Match{14, 7} : Match{};
        case 'b':
          if (is("<br />")) return {9, 6};
          if (is("<br/>")) return {10, 5};
          return is("<br>") ? Match{11, 4} : Match{};
        default: return {};
      }
    case 'n': return is("nbsp;") ? Match{13, 5} : Match{};
    case '@':
      if (is("@#39;")) return {15, 5};
      if (is("@rsquo;")) return {16, 7};
      return is("@lsquo;") ? Match{17, 7} : Match{};
    case '\r': return {29, 1};
    case '\t': return {30, 1};
    default: return {};
  }
}

// What each step makes, by step, padded to eight bytes so that one store writes it.
struct Made {
  std::array<char, 8> bytes{};
  qsizetype size = 0;
};
constexpr std::array<Made, 31> kMade = [] {
  std::array<Made, 31> made{};
  for (size_t k = 0; k < kDecodeSteps.size(); ++k) {
    const QByteArrayView to = kDecodeSteps[k].to;
    for (qsizetype i = 0; i < to.size(); ++i) made[k + 1].bytes[size_t(i)] = to[i];
    made[k + 1].size = to.size();
  }
  return made;
}();
static_assert(std::ranges::all_of(kDecodeSteps, [](const Replacement& step) {
  return step.to.size() <= 8 && step.to.size() <= step.from.size();
}));

// For the steps that remove their text ("<p>", "</p>", "</span>": bits 0, 1 and 2), the
// pairs of bytes that stand side by side in a later step's text, by kPairIndex of each.
constexpr std::array<quint8, 256> kPairIndex = [] {
  std::array<quint8, 256> index{};
  quint8 next = 1;
  for (const Replacement& step : kDecodeSteps)
    for (const char c : step.from)
      if (index[quint8(c)] == 0) index[quint8(c)] = next++;
  return index;
}();
constexpr int kPairBytes = 48;
static_assert(std::ranges::max(kPairIndex) < kPairBytes);
constexpr std::array<std::array<quint8, kPairBytes>, kPairBytes> kLaterPairs = [] {
  std::array<std::array<quint8, kPairBytes>, kPairBytes> pairs{};
  constexpr int kRemovals[] = {7, 8, 14};
  for (int bit = 0; bit < 3; ++bit)
    for (size_t k = size_t(kRemovals[bit]); k < kDecodeSteps.size(); ++k) {
      const QByteArrayView from = kDecodeSteps[k].from;
      for (qsizetype i = 1; i < from.size(); ++i)
        pairs[kPairIndex[quint8(from[i - 1])]][kPairIndex[quint8(from[i])]] |= quint8(1 << bit);
    }
  return pairs;
}();

// The bytes where a step's text may begin ("nbsp;": end) and CR and tab.
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> stops{};
  for (const char c : {'&', '<', ';', '@', '\r', '\t'}) stops[quint8(c)] = true;
  return stops;
}();

// The stops among the `count` (at most 64) bytes from `from`, by bit.
quint64 stopsIn(const char* from, qsizetype count) {
  quint64 mask = 0;
  qsizetype i = 0;
#if defined(__SSE2__)
  const __m128i amp = _mm_set1_epi8('&'), open = _mm_set1_epi8('<');
  const __m128i semicolon = _mm_set1_epi8(';'), at = _mm_set1_epi8('@');
  const __m128i cr = _mm_set1_epi8('\r'), tab = _mm_set1_epi8('\t');
  for (; i + 16 <= count; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, amp), _mm_cmpeq_epi8(bytes, open)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, semicolon), _mm_cmpeq_epi8(bytes, at)),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, tab))));
    mask |= quint64(unsigned(_mm_movemask_epi8(hits))) << i;
  }
#endif
  for (; i < count; ++i)
    if (kStops[quint8(from[i])]) mask |= quint64(1) << i;
  return mask;
}

bool hasStop(QByteArrayView text) {
  for (qsizetype at = 0; at < text.size(); at += 64)
    if (stopsIn(text.data() + at, std::min<qsizetype>(64, text.size() - at)) != 0) return true;
  return false;
}

// The decoding as one scan that replaces each step's text where it stands in the input.
// That is the steps' own result unless a step's text is formed of what an earlier step
// made ("<" from "&lt;", ">" from "&gt;", " " from "&amp;nbsp;", "@" from "&amp;") or
// joined (the removals), as in "&lt;p&gt;" or "&amp;#39;". Wherever a replacement might
// take part in such a text, the piece of input around it (up to the bytes on either side
// that no step's text holds) is decoded by the exact one-pass decoder instead.
class QuickDecoder {
 public:
  QuickDecoder(const char* bytes, qsizetype size, char* out)
      : in_(bytes), end_(bytes + size), size_(size), out_(out) {}

  // The length written; -1 when the text is to be decoded exactly as a whole.
  qsizetype run() {
    // The stops of 64 bytes at a time, taken by bit; those inside a replaced text (before
    // done_) are passed over.
    for (qsizetype block = 0; block < size_;) {
      const qsizetype count = std::min<qsizetype>(64, size_ - block);
      for (quint64 stops = stopsIn(in_ + block, count); stops != 0; stops &= stops - 1) {
        const qsizetype stop = block + std::countr_zero(stops);
        if (stop < done_) continue;
        qsizetype start = stop;
        Match match;
        if (in_[stop] == ';') {
          // "nbsp;" is found at its end: "n" is too common a byte to stop at.
          if (stop - 4 < done_ || std::memcmp(in_ + stop - 4, "nbsp", 4) != 0) continue;
          start = stop - 4;
          match = {13, 5};
        } else {
          match = matchAt(in_ + stop, end_);
          if (match.step == 0) continue;
        }
        if (mayFormLaterText(start, match)) {
          if (!decodePieceExactly(start)) return -1;
          continue;
        }
        replace(start, match);
      }
      block = std::max(block + count, done_);
    }
    copyPlain(size_);
    return written_;
  }

 private:
  void replace(qsizetype start, Match match) {
    copyPlain(start);
    recent_[kept_++ % kRecent] = {start, written_};
    const Made& made = kMade[size_t(match.step)];
    if (written_ + qsizetype(made.bytes.size()) <= size_)
      std::memcpy(out_ + written_, made.bytes.data(), made.bytes.size());
    else
      std::memcpy(out_ + written_, made.bytes.data(), size_t(made.size));
    written_ += made.size;
    done_ = start + match.size;
    lastStep_ = match.step;
  }

  // The plain input bytes from done_ to `upTo` written as they are. Short runs go sixteen
  // bytes at a time, writing past their end where the output has room (the output never
  // runs ahead of the input) and what follows overwrites it.
  void copyPlain(qsizetype upTo) {
    const qsizetype size = upTo - done_;
#if defined(__SSE2__)
    if (size <= 64 && upTo + 16 <= size_) {
      for (qsizetype i = 0; i < size; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out_ + written_ + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_ + done_ + i)));
    } else
#endif
    {
      std::memcpy(out_ + written_, in_ + done_, size_t(size));
    }
    written_ += size;
    done_ = upTo;
  }

  // Whether what the replacement of `match` at `start` makes or joins may be part of a
  // later step's text. The bytes around it are taken as they stand, except next to it:
  // a replaced text there may stand as it was or as what replaced it.
  bool mayFormLaterText(qsizetype start, Match match) const {
    const qsizetype end = start + match.size;
    switch (match.step) {
      case 1: {  // "<" begins the texts of later steps
        const Match next = matchFrom(end);
        return mayBegin(end, next, "p>") || mayBegin(end, next, "/p>") ||
               mayBegin(end, next, "br />") || mayBegin(end, next, "br/>") ||
               mayBegin(end, next, "br>") || mayBegin(end, next, "/span>");
      }
      case 2:  // ">" ends them
        return mayEnd(start, "<p") || mayEnd(start, "</p") || mayEnd(start, "<br /") ||
               mayEnd(start, "<br/") || mayEnd(start, "<br") || mayEnd(start, "</span");
      case 4: return mayEnd(start, "<br") && mayBegin(end, matchFrom(end), "/>");
      case 5: {  // "@" begins three
        const Match next = matchFrom(end);
        return mayBegin(end, next, "#39;") || mayBegin(end, next, "rsquo;") ||
               mayBegin(end, next, "lsquo;");
      }
      case 7: return mayJoin(start, end, 0);
      case 8: return mayJoin(start, end, 1);
      case 14: return mayJoin(start, end, 2);
      default: return false;
    }
  }

  Match matchFrom(qsizetype at) const { return at < size_ ? matchAt(in_ + at, end_) : Match{}; }

  // Whether the text from input byte `from` on (where `next` begins) may read as `tail`
  // when a step looks.
  template <size_t N>
  bool mayBegin(qsizetype from, Match next, const char (&tail)[N]) const {
    if (from >= size_) return false;
    if (next.step != 0) {
      const Made& made = kMade[size_t(next.step)];
      return made.size == 0 || made.bytes[0] == tail[0] || in_[from] == tail[0];
    }
    for (qsizetype i = 0; i < qsizetype(N - 1); ++i) {
      const qsizetype at = from + i;
      if (at >= size_) return false;
      if (i > 0 && matchAt(in_ + at, end_).step != 0) return true;
      if (in_[at] != tail[i]) return false;
    }
    return true;
  }

  // Whether the text before input byte `before` may read as ending in `head`.
  template <size_t N>
  bool mayEnd(qsizetype before, const char (&head)[N]) const {
    for (qsizetype j = 0; j < qsizetype(N - 1); ++j) {
      const qsizetype at = before - 1 - j;
      if (at < 0) return false;
      const char c = head[N - 2 - size_t(j)];
      if (at < done_) {  // the last byte of the text replaced last
        if (j > 0 || lastStep_ == 0) return true;
        const Made& made = kMade[size_t(lastStep_)];
        return made.size == 0 || made.bytes[size_t(made.size - 1)] == c || in_[at] == c;
      }
      if (in_[at] != c) return false;
    }
    return true;
  }

  // Whether the bytes that a removal at [start, end) puts side by side may be a pair of
  // a later step's text (by `bit` of kLaterPairs).
  bool mayJoin(qsizetype start, qsizetype end, int bit) const {
    if (start == 0 || end >= size_) return false;
    char left[2] = {in_[start - 1], in_[start - 1]};
    if (start - 1 < done_) {
      if (lastStep_ == 0 || kMade[size_t(lastStep_)].size == 0) return true;
      left[1] = kMade[size_t(lastStep_)].bytes[size_t(kMade[size_t(lastStep_)].size - 1)];
    }
    char right[2] = {in_[end], in_[end]};
    if (const Match next = matchAt(in_ + end, end_); next.step != 0) {
      if (kMade[size_t(next.step)].size == 0) return true;
      right[1] = kMade[size_t(next.step)].bytes[0];
    }
    for (const char l : left)
      for (const char r : right)
        if (kLaterPairs[kPairIndex[quint8(l)]][kPairIndex[quint8(r)]] & (1 << bit)) return true;
    return false;
  }

  // Decodes exactly the piece of input around the text at `start`: from just past the
  // last byte before it that no step's text holds, to the next such byte. False when the
  // piece begins before the replacements kept.
  bool decodePieceExactly(qsizetype start) {
    qsizetype from = start;
    while (from > 0 && kInSomeText[quint8(in_[from - 1])]) --from;
    qsizetype to = start;
    while (to < size_ && kInSomeText[quint8(in_[to])]) ++to;
    if (from >= done_) {
      copyPlain(from);
    } else {
      // Back to where `from` was written: the earliest kept replacement at or after it,
      // with plain bytes between.
      const quint64 oldest = kept_ > kRecent ? kept_ - kRecent : 0;
      quint64 k = kept_;
      while (k > oldest && recent_[(k - 1) % kRecent].in >= from) --k;
      // Not kept far enough back, or `from` inside a replaced text (never: the byte
      // before it is in no text).
      if ((k == oldest && oldest > 0) || k == kept_) return false;
      const Recent& first = recent_[k % kRecent];
      written_ = first.out - (first.in - from);
      done_ = from;
    }
    const std::string exact = decodeExactly(in_ + from, to - from);
    std::memcpy(out_ + written_, exact.data(), exact.size());
    written_ += qsizetype(exact.size());
    done_ = to;
    lastStep_ = 0;
    kept_ = 0;
    return true;
  }

  struct Recent {
    qsizetype in;   // where a replaced text began in the input
    qsizetype out;  // and where what replaced it was written
  };
  static constexpr quint64 kRecent = 32;

  const char* const in_;
  const char* const end_;
  const qsizetype size_;
  char* const out_;
  qsizetype written_ = 0;  // bytes of out_ written
  qsizetype done_ = 0;     // input bytes written (plain bytes are written when passed)
  int lastStep_ = 0;       // the step that replaced the text ending at done_; 0: unknown
  std::array<Recent, kRecent> recent_{};  // the last replacements kept, by kept_ modulo kRecent
  quint64 kept_ = 0;
};

}  // namespace

QByteArray PodcastChannelClass::HTMLDecodeReference(const QByteArray& text) {
  QByteArray result = text;
  for (const Replacement& step : kDecodeSteps) result = replaceAll(result, step.from, step.to);
  return result;
}

namespace {

// HTMLDecode of `text` written to `out`, which has room for text.size() bytes (no step
// makes its text longer); the length written.
qsizetype decodeInto(QByteArrayView text, char* out) {
  const qsizetype written = QuickDecoder(text.data(), text.size(), out).run();
  if (written >= 0) return written;
  const std::string exact = decodeExactly(text.data(), text.size());
  std::memcpy(out, exact.data(), exact.size());
  return qsizetype(exact.size());
}

}  // namespace

QByteArray PodcastChannelClass::HTMLDecode(const QByteArray& text) {
  // Most texts hold nothing to decode and are handed back as they are (shared).
  if (!hasStop(text)) return text;
  QByteArray result(text.size(), Qt::Uninitialized);
  result.truncate(decodeInto(text, result.data()));
  return result;
}

namespace podcasts::parse {

void AppendWithoutTags(QByteArrayView text, QByteArray& out) {
  // The pattern "<[^>]*>" as a scan: a "<" up to the first ">" after it, line breaks
  // included; a "<" with no ">" after it ends the removals.
  qsizetype done = 0;
  for (qsizetype open = text.indexOf('<'); open >= 0; open = text.indexOf('<', done)) {
    const qsizetype close = text.indexOf('>', open + 1);
    if (close < 0) break;
    out.append(text.sliced(done, open - done));
    done = close + 1;
  }
  out.append(text.sliced(done));
}

QByteArrayView WithoutCDATA(QByteArrayView text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && isBlank(text[start])) ++start;
  while (end > start && isBlank(text[end - 1])) --end;
  QByteArrayView trimmed = text.sliced(start, end - start);
  static constexpr QByteArrayView kOpen = "<![CDATA[";
  static constexpr QByteArrayView kClose = "]]>";
  if (trimmed.size() < kOpen.size() ||
      QByteArrayView(trimmed.first(kOpen.size())).compare(kOpen, Qt::CaseInsensitive) != 0)
    return trimmed;
  if (trimmed.endsWith(kClose)) trimmed.chop(kClose.size());
  return trimmed.sliced(kOpen.size());
}

}  // namespace podcasts::parse

QByteArray PodcastChannelClass::HTMLTagRemove(const QByteArray& text) {
  if (!text.contains('<')) return text;
  QByteArray result;
  result.reserve(text.size());
  podcasts::parse::AppendWithoutTags(text, result);
  return result;
}

QByteArray PodcastChannelClass::RemoveCDATA(const QByteArray& text) {
  return podcasts::parse::WithoutCDATA(text).toByteArray();
}

namespace PodcastModule {

QString SecsToMinsInt(qint64 seconds) {
  // A negative count (no caller passes one) reads as "-" and the form of its size.
  const quint64 size = seconds < 0 ? 0 - quint64(seconds) : quint64(seconds);
  const quint64 hours = size / 3600;
  const quint64 minutes = (size / 60) % 60;
  const quint64 secs = size % 60;
  const auto twoDigits = [](quint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); };
  const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
  if (hours >= 1)
    return sign + QString::number(hours) + ':' + twoDigits(minutes) + ':' + twoDigits(secs);
  return sign + QString::number(minutes) + ':' + twoDigits(secs);
}

}  // namespace PodcastModule

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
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

  QByteArray take() const { return QByteArray(out_.data(), qsizetype(out_.size())); }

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

// The first byte from `from` on that a decoding step may look at, or `last`: every
// step's text ends in ";" or ">" or begins with "&", and CR and tab are turned.
const char* nextStop(const char* from, const char* last) {
#if defined(__SSE2__)
  // Sixteen bytes at a time.
  const __m128i semicolon = _mm_set1_epi8(';'), bracket = _mm_set1_epi8('>');
  const __m128i cr = _mm_set1_epi8('\r'), tab = _mm_set1_epi8('\t'), amp = _mm_set1_epi8('&');
  while (last - from >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, semicolon), _mm_cmpeq_epi8(bytes, bracket)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, tab)),
                     _mm_cmpeq_epi8(bytes, amp)));
    if (const int mask = _mm_movemask_epi8(hits); mask != 0)
      return from + std::countr_zero(unsigned(mask));
    from += 16;
  }
#endif
  static constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> stops{};
    for (const char c : {';', '>', '\r', '\t', '&'}) stops[quint8(c)] = true;
    return stops;
  }();
  while (from != last && !kStops[quint8(*from)]) ++from;
  return from;
}

}  // namespace

QByteArray PodcastChannelClass::HTMLDecodeReference(const QByteArray& text) {
  QByteArray result = text;
  for (const Replacement& step : kDecodeSteps) result = replaceAll(result, step.from, step.to);
  return result;
}

QByteArray PodcastChannelClass::HTMLDecode(const QByteArray& text) {
  static constexpr QByteArrayView kAmpNbsp = "&amp;nbsp;";
  const char* bytes = text.constData();
  const qsizetype size = text.size();
  const char* const last = bytes + size;
  qsizetype at = nextStop(bytes, last) - bytes;
  if (at == size) return text;
  OnePassDecoder decoder(size);
  qsizetype plain = 0;  // start of the input bytes not yet handed on
  const auto flush = [&](qsizetype end) {
    decoder.appendPlain(QByteArrayView(bytes + plain, end - plain));
    plain = end;
  };
  while (at < size) {
    // Plain bytes pass in runs.
    const char* next = nextStop(bytes + at, last);
    at = next - bytes;
    if (at == size) break;
    const char c = *next;
    if (c == ';' || c == '>') {
      flush(at + 1);
      decoder.settle();
    } else if (c == '\r' || c == '\t') {
      flush(at);
      decoder.appendMade(c == '\r' ? "\n" : " ", c == '\r' ? 29 : 30);
      plain = at + 1;
    } else if (c == '&' && size - at >= kAmpNbsp.size() && bytes[at + 1] == 'a' &&
               QByteArrayView(bytes + at, kAmpNbsp.size()) == kAmpNbsp) {
      flush(at);
      decoder.appendMade(" ", 4);
      at += kAmpNbsp.size();
      plain = at;
      continue;
    }
    ++at;
  }
  flush(size);
  return decoder.take();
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

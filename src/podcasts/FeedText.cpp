#include <array>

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

}  // namespace

QByteArray PodcastChannelClass::HTMLDecode(const QByteArray& text) {
  QByteArray result = text;
  for (const Replacement& step : kDecodeSteps) result = replaceAll(result, step.from, step.to);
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

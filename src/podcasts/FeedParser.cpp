// A channel's feed text cut into its display fields and episodes by a plain byte scan:
// fixed tag texts searched byte for byte, case counting, the bytes between an opening and
// a closing tag taken as they stand. Positions are 0-based here; where the scan's rules
// count an absent tag as position 0 of a 1-based text, the helpers below say so.
#include <QCryptographicHash>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "log/Logging.h"
#include "podcasts/ParseSteps.h"
#include "podcasts/PodcastModule.h"
#include "store/TextValues.h"

namespace {

using store::findBytes;

// The bytes [start, end) of text; empty when end is not past start, clipped to the text.
QByteArray slice(QByteArrayView text, qsizetype start, qsizetype end) {
  start = std::max<qsizetype>(start, 0);
  end = std::min(end, text.size());
  if (end <= start) return {};
  return text.sliced(start, end - start).toByteArray();
}

// Where a tag's value starts: just past the opening tag, or, when the tag is absent, where
// a tag of its length found at position 0 of the 1-based text would end.
qsizetype valueStart(QByteArrayView text, QByteArrayView open, qsizetype from) {
  const qsizetype at = findBytes(text, open, from);
  return at < 0 ? open.size() - 1 : at + open.size();
}

// A channel-header value: the opening tag from `from`, the closing tag from the end of
// the opening one.
QByteArray headerValue(QByteArrayView text, qsizetype from, QByteArrayView open,
                       QByteArrayView close) {
  const qsizetype start = valueStart(text, open, from);
  const qsizetype end = findBytes(text, close, start);
  return end < 0 ? QByteArray() : slice(text, start, end);
}

// An item's value: both tags searched from the item's start.
QByteArray itemValue(QByteArrayView item, QByteArrayView open, QByteArrayView close) {
  const qsizetype end = findBytes(item, close, 0);
  return end < 0 ? QByteArray() : slice(item, valueStart(item, open, 0), end);
}

QByteArray trimmed(const QByteArray& bytes) { return bytes.trimmed(); }

QByteArray withoutQuotes(QByteArray bytes) { return bytes.replace('"', QByteArray()); }

bool endsWithIgnoringCase(QByteArrayView text, QByteArrayView tail) {
  return text.size() >= tail.size() &&
         text.last(tail.size()).compare(tail, Qt::CaseInsensitive) == 0;
}

bool startsWithIgnoringCase(QByteArrayView text, QByteArrayView head) {
  return text.size() >= head.size() &&
         text.first(head.size()).compare(head, Qt::CaseInsensitive) == 0;
}

void appendUtf8(QByteArray& out, char32_t code) {
  const char32_t one[1] = {code};
  out += QString::fromUcs4(one, 1).toUtf8();
}

// XML's own references only: the five named entities and numeric character references,
// each decoded once. Addresses are taken through this, never through the display
// cleaning, which turns "&amp;" into "@" and would make another address of a signed link.
QByteArray decodeXmlReferences(QByteArrayView text) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  QByteArray out;
  out.reserve(text.size());
  qsizetype k = 0;
  while (k < text.size()) {
    const qsizetype amp = text.indexOf('&', k);
    if (amp < 0) break;
    out += text.sliced(k, amp - k);
    k = amp;
    const QByteArrayView rest = text.sliced(amp);
    bool taken = false;
    for (const auto& [name, character] : kNamed) {
      if (rest.startsWith(QByteArrayView(name.data(), qsizetype(name.size())))) {
        out += character;
        k += qsizetype(name.size());
        taken = true;
        break;
      }
    }
    if (!taken && rest.startsWith("&#")) {
      const qsizetype semi = rest.indexOf(';');
      const bool hex = rest.size() > 2 && (rest[2] == 'x' || rest[2] == 'X');
      const QByteArrayView digits =
          semi > 0 ? rest.sliced(hex ? 3 : 2, semi - (hex ? 3 : 2)) : QByteArrayView();
      bool ok = false;
      const uint code = digits.isEmpty() || digits.size() > 8
                            ? 0
                            : QByteArray(digits.toByteArray()).toUInt(&ok, hex ? 16 : 10);
      if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
        appendUtf8(out, char32_t(code));
        k += semi + 1;
        taken = true;
      }
    }
    if (!taken) {
      out += '&';
      ++k;
    }
  }
  out += text.sliced(k);
  return out;
}

}  // namespace
namespace {

// The feed as UTF-8 bytes for the scan. Most feeds are UTF-8 already and pass through
// untouched; a UTF-16 feed (by its byte-order mark or its first "<") or one that declares
// an 8-bit encoding Qt knows is converted, so that its tags are found and its texts read
// as the publisher wrote them. The stored feed itself always stays as received.
QByteArray scanBytes(const QByteArray& raw) {
  const auto convert = [&raw](QStringConverter::Encoding encoding, qsizetype skip) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return QString(decoder(QByteArrayView(raw).sliced(skip))).toUtf8();
  };
  if (raw.startsWith("\xFF\xFE")) return convert(QStringConverter::Utf16LE, 2);
  if (raw.startsWith("\xFE\xFF")) return convert(QStringConverter::Utf16BE, 2);
  if (raw.startsWith(QByteArrayView("<\0", 2))) return convert(QStringConverter::Utf16LE, 0);
  if (raw.startsWith(QByteArrayView("\0<", 2))) return convert(QStringConverter::Utf16BE, 0);
  if (!raw.startsWith("<?xml")) return raw;
  const qsizetype end = findBytes(raw, "?>", 0);
  const QByteArrayView declaration = QByteArrayView(raw).first(end < 0 ? 0 : end);
  qsizetype at = findBytes(declaration, "encoding=", 0);
  if (at < 0 || at + 10 > declaration.size()) return raw;
  const char quote = declaration[at + 9];
  const qsizetype close = declaration.indexOf(quote, at + 10);
  if ((quote != '"' && quote != '\'') || close < 0) return raw;
  const QByteArray name = declaration.sliced(at + 10, close - at - 10).toByteArray();
  const auto encoding = QStringConverter::encodingForName(name.constData());
  if (!encoding || *encoding == QStringConverter::Utf8 || *encoding == QStringConverter::System)
    return raw;
  return convert(*encoding, 0);
}

// The item texts of a feed: each starts just past "<item>" and ends at "</item>", else at
// "</channel>", else at the end of the text (a feed cut short inside its last item); the
// next search starts past the closing "</item>".
QList<QByteArrayView> itemTexts(QByteArrayView feed, qsizetype from) {
  QList<QByteArrayView> items;
  qsizetype position = from;
  for (;;) {
    const qsizetype open = findBytes(feed, "<item>", position);
    if (open < 0) break;
    const qsizetype start = open + 6;
    qsizetype end = findBytes(feed, "</item>", start);
    if (end < 0) end = findBytes(feed, "</channel>", start);
    if (end < 0) end = feed.size();
    items.append(feed.sliced(start, end - start));
    position = end + 7;
  }
  return items;
}

// Just past "<channel>", or byte 9 of a feed without one.
qsizetype channelStart(QByteArrayView feed) {
  const qsizetype at = findBytes(feed, "<channel>", 0);
  return at < 0 ? 8 : at + 9;
}

QString text(const QByteArray& utf8) { return QString::fromUtf8(utf8); }

// The artwork address from the undecoded feed, XML references decoded: the iTunes image's
// href, else the url of the "<image>" block. An empty result leaves the address held.
QByteArray artworkAddress(QByteArrayView raw) {
  const qsizetype from = channelStart(raw);
  const qsizetype href = findBytes(raw, "<itunes:image href=\"", from);
  if (href >= 0) {
    const qsizetype start = href + 20;
    const qsizetype end = findBytes(raw, "/>", start);
    return decodeXmlReferences(
        trimmed(withoutQuotes(end < 0 ? QByteArray() : slice(raw, start, end))));
  }
  return {};
}

QByteArray imageBlockAddress(QByteArrayView raw) {
  const qsizetype open = findBytes(raw, "<image>", 0);
  if (open < 0) return {};
  const qsizetype close = findBytes(raw, "</image>", open + 7);
  if (close < 0) return {};
  const QByteArrayView block = raw.sliced(open + 7, close - open - 7);
  const qsizetype start = valueStart(block, "<url>", 0);
  const qsizetype end = findBytes(block, "</url>", start);
  return decodeXmlReferences(
      trimmed(withoutQuotes(end < 0 ? QByteArray() : slice(block, start, end))));
}

// The enclosure address from the undecoded item: the first "url=" from past "<enclosure"
// (from byte 11 of an item without one), its value ending at the quote it opened with,
// white space trimmed, XML references decoded, and a relative address resolved against the
// feed's own address. No "url=" gives no address.
QString enclosureAddress(QByteArrayView item, const QString& feedAddress) {
  const qsizetype tag = findBytes(item, "<enclosure", 0);
  const qsizetype url = findBytes(item, "url=", tag < 0 ? 10 : tag + 11);
  if (url < 0) return {};
  const char quote = url + 4 < item.size() && item[url + 4] == '\'' ? '\'' : '"';
  const qsizetype end = item.indexOf(quote, url + 5);
  if (end < 0) return {};
  const QString address = text(decodeXmlReferences(trimmed(slice(item, url + 5, end))));
  if (address.isEmpty() || feedAddress.isEmpty()) return address;
  const QUrl relative(address);
  if (!relative.isRelative()) return address;
  const QUrl base(feedAddress);
  if (!base.isValid() || base.isRelative()) return address;
  return base.resolved(relative).toString(QUrl::FullyEncoded);
}

// The episode key from a raw guid (or, for an item without one, its enclosure address):
// scheme prefixes, an audio extension at the end and every "/", ":", "?" and "=" removed.
QString episodeKey(QByteArray key) {
  key.replace("http://", "").replace("https://", "");
  if (endsWithIgnoringCase(key, ".m4a") || endsWithIgnoringCase(key, ".mp3")) key.chop(4);
  key.replace('/', QByteArray()).replace(':', QByteArray()).replace('?', QByteArray());
  key.replace('=', QByteArray());
  return text(key);
}

QByteArray rawGuid(QByteArrayView item) {
  const qsizetype guid = findBytes(item, "<guid", 0);
  const qsizetype close = findBytes(item, ">", guid < 0 ? 0 : guid);
  const qsizetype end = findBytes(item, "</guid>", 0);
  return end < 0 ? QByteArray() : slice(item, close < 0 ? 0 : close + 1, end);
}

// "Mon, 05 Jan 2015 10:00:00 GMT" becomes "Jan 5, 2015": the third field, the number the
// second begins with, and the fourth.
QString itemDate(const QByteArray& date) {
  const QList<QByteArray> fields = date.split(' ');
  const auto field = [&fields](int k) { return k < fields.size() ? fields[k] : QByteArray(); };
  const int day = store::truncatedToInt(store::leadingNumber(QByteArrayView(field(1))));
  return text(field(2)) + u' ' + QString::number(day) + QStringLiteral(", ") + text(field(3));
}

// Clock forms lose a leading "00:", then "0:", then "0"; a plain number of seconds is
// written in clock form; no duration is "n/a".
QString itemDuration(QByteArray duration) {
  if (duration.isEmpty()) return QStringLiteral("n/a");
  if (duration.contains(':')) {
    if (startsWithIgnoringCase(duration, "00:")) duration.remove(0, 3);
    if (startsWithIgnoringCase(duration, "0:")) duration.remove(0, 2);
    if (duration.startsWith('0')) duration.remove(0, 1);
    return text(duration);
  }
  const double seconds = std::trunc(store::leadingNumber(QByteArrayView(duration)));
  return PodcastModule::SecsToMinsInt(qint64(std::clamp(seconds, -9.0e15, 9.0e15)));
}

}  // namespace

namespace {

// What a changed feed gives before its episodes are made.
struct FeedScan {
  QByteArray decoded;           // the cleaned feed the fields are cut from
  QByteArray raw;               // the feed as UTF-8, for the addresses
  QList<QByteArrayView> items;  // in `decoded`
  QList<QByteArrayView> rawItems;
};

FeedScan scanFeed(const QByteArray& feed) {
  FeedScan scan;
  scan.raw = scanBytes(feed);
  scan.decoded = PodcastChannelClass::HTMLDecode(scan.raw);
  scan.items = itemTexts(scan.decoded, channelStart(scan.decoded));
  scan.rawItems = itemTexts(scan.raw, channelStart(scan.raw));
  return scan;
}

QString cleaned(const QByteArray& value) {
  return text(PodcastChannelClass::HTMLTagRemove(PodcastChannelClass::RemoveCDATA(value)));
}

void readChannelFields(PodcastChannelClass& channel, const FeedScan& scan) {
  const QByteArrayView feed = scan.decoded;
  const qsizetype from = channelStart(feed);
  channel.Title = text(headerValue(feed, from, "<title>", "</title>"));
  channel.Link = text(headerValue(feed, from, "<link>", "</link>"));
  if (findBytes(scan.raw, "<itunes:image href=\"", channelStart(scan.raw)) >= 0)
    channel.imageURL = text(artworkAddress(scan.raw));
  if (channel.imageURL.isEmpty()) {
    const QByteArray address = imageBlockAddress(scan.raw);
    if (!address.isEmpty()) channel.imageURL = text(address);
  }
  channel.Summary = cleaned(headerValue(feed, from, "<itunes:summary>", "</itunes:summary>"));
  channel.Description = cleaned(headerValue(feed, from, "<description>", "</description>"));
  channel.pubDate = text(headerValue(feed, from, "<pubDate>", "</pubDate>"));
}

PodcastEpisode makeEpisode(const PodcastChannelClass& channel, QByteArrayView item,
                           QByteArrayView rawItem, int number) {
  auto episode = std::make_shared<PodcastEpisodeClass>();
  episode->title = text(itemValue(item, "<title>", "</title>"));
  episode->pubDate = itemDate(itemValue(item, "<pubDate>", "</pubDate>"));
  episode->duration = itemDuration(itemValue(item, "<itunes:duration>", "</itunes:duration>"));
  episode->description = cleaned(itemValue(item, "<description>", "</description>")).trimmed();
  episode->summary = cleaned(itemValue(item, "<itunes:summary>", "</itunes:summary>")).trimmed();
  episode->enclosure = enclosureAddress(rawItem, channel.URL);
  QByteArray key = PodcastChannelClass::RemoveCDATA(rawGuid(item));
  // An item without a guid is known by its audio's address.
  if (key.isEmpty()) key = episode->enclosure.toUtf8();
  episode->guid = episodeKey(key);
  episode->Serial = channel.Serial;
  episode->ChannelName = channel.Name;
  episode->idx = number;
  return episode;
}

void makeEpisodes(PodcastChannelClass& channel, const FeedScan& scan) {
  for (qsizetype n = 0; n < scan.items.size(); ++n) {
    // The n-th item of the undecoded feed gives the address; a feed whose cleaning made
    // items of escaped markup has fewer, and its extra items are cut from the cleaned text.
    const QByteArrayView rawItem = n < scan.rawItems.size() ? scan.rawItems[n] : scan.items[n];
    channel.Episodes.push_back(makeEpisode(channel, scan.items[n], rawItem, int(n + 1)));
  }
}

// A feed that lost more than half its items (a feed cut short, an error page's text) holds
// the sweep of files that left it: they stay until a fuller feed comes. At the first
// parse of a run the items before are the stored list's entries.
void countFeedItems(PodcastChannelClass& channel, size_t before) {
  const size_t now = channel.Episodes.size();
  channel.FeedShrunk = now * 2 < before;
  if (channel.FeedShrunk)
    Logging::LogError(QStringLiteral("Podcast feed of ") + channel.Name + QStringLiteral(" has ") +
                      QString::number(now) + QStringLiteral(" of its ") + QString::number(before) +
                      QStringLiteral(" episodes; its files are kept"));
}

void parse(PodcastChannelClass& channel) {
  namespace steps = podcasts::parse;
  ++channel.ParsesBegun;
  steps::NewEpisodeTest test;
  for (const PodcastEpisode& episode : channel.Episodes)
    test.previousKeys.insert(episode->guid.toCaseFolded());
  const size_t held = channel.Episodes.size();
  channel.EpisodeIdxsNeedingDownload.clear();
  if (!channel.RAWfeed.isEmpty()) {
    const bool digested = !channel.Digest.isEmpty() &&
                          channel.RAWfeed.constData() == channel.DigestedFeed.constData() &&
                          channel.RAWfeed.size() == channel.DigestedFeed.size();
    const QString digest =
        digested ? channel.Digest
                 : QString::fromLatin1(
                       QCryptographicHash::hash(channel.RAWfeed, QCryptographicHash::Md5).toHex());
    channel.DigestedFeed = channel.RAWfeed;
    FeedScan scan;
    if (digest != channel.Digest) {
      // Kept before anything is parsed: a feed whose parse fails is not parsed again.
      channel.Digest = digest;
      scan = scanFeed(channel.RAWfeed);
      test.changed = true;
      // A feed without items (a placeholder, a page that only looks like a feed) takes
      // nothing from a channel that has episodes.
      if (scan.items.isEmpty() && held > 0) {
        test.changed = false;
        Logging::LogError(QStringLiteral("Podcast feed without episodes; the episodes of ") +
                          channel.Name + QStringLiteral(" are kept"));
      } else {
        channel.Episodes.clear();
        channel.MarkChanged();
        readChannelFields(channel, scan);
      }
    }
    const auto makeFromItems = [&](qsizetype references) {
      if (!test.changed) return;
      makeEpisodes(channel, scan);
      countFeedItems(channel, held > 0 ? held : size_t(references));
    };
    if (!steps::RunLocalSteps(channel, test, makeFromItems)) return;
  }
  steps::CloseParse(channel);
}

}  // namespace

void PodcastChannelClass::ParseXMLtoChannel() {
  // A failing step ends the parse quietly; what the steps before it set stays.
  try {
    parse(*this);
  } catch (...) {
  }
}

// A channel's feed text cut into its display fields and episodes by a plain byte scan:
// fixed tag texts searched byte for byte, case counting, the bytes between an opening and
// a closing tag taken as they stand. Positions are 0-based here; where the scan's rules
// count an absent tag as position 0 of a 1-based text, the helpers below say so.
#include <QCryptographicHash>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>

#include "log/Logging.h"
#include "podcasts/ParseSteps.h"
#include "podcasts/PodcastModule.h"
#include "store/TextValues.h"

namespace {

using store::findBytes;

// The bytes [start, end) of text; empty when end is not past start, clipped to the text.
QByteArrayView sliceView(QByteArrayView text, qsizetype start, qsizetype end) {
  start = std::max<qsizetype>(start, 0);
  end = std::min(end, text.size());
  if (end <= start) return {};
  return text.sliced(start, end - start);
}

QByteArray slice(QByteArrayView text, qsizetype start, qsizetype end) {
  return sliceView(text, start, end).toByteArray();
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
// next search starts past the closing "</item>". `findOpen` and `findClose` give the first
// "<item>" and "</item>" at or after a position (-1 for none).
template <typename FindOpen, typename FindClose>
QList<QByteArrayView> itemTextsBy(QByteArrayView feed, qsizetype from, FindOpen findOpen,
                                  FindClose findClose) {
  QList<QByteArrayView> items;
  qsizetype position = from;
  for (;;) {
    const qsizetype open = findOpen(position);
    if (open < 0) break;
    const qsizetype start = open + 6;
    qsizetype end = findClose(start);
    if (end < 0) end = findBytes(feed, "</channel>", start);
    if (end < 0) end = feed.size();
    items.append(feed.sliced(start, end - start));
    position = end + 7;
  }
  return items;
}

QList<QByteArrayView> itemTexts(QByteArrayView feed, qsizetype from) {
  return itemTextsBy(
      feed, from, [feed](qsizetype at) { return findBytes(feed, "<item>", at); },
      [feed](qsizetype at) { return findBytes(feed, "</item>", at); });
}

// Just past "<channel>", or byte 9 of a feed without one.
qsizetype channelStart(QByteArrayView feed) {
  const qsizetype at = findBytes(feed, "<channel>", 0);
  return at < 0 ? 8 : at + 9;
}

QString text(QByteArrayView utf8) { return QString::fromUtf8(utf8); }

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

// "Mon, 05 Jan 2015 10:00:00 GMT" becomes "Jan 5, 2015": the third field, the number the
// second begins with, and the fourth.
QString itemDate(QByteArrayView date) {
  QByteArrayView fields[4];
  qsizetype start = 0;
  for (int k = 0; k < 4 && start <= date.size(); ++k) {
    qsizetype end = date.indexOf(' ', start);
    if (end < 0) end = date.size();
    fields[k] = date.sliced(start, end - start);
    start = end + 1;
  }
  const int day = store::truncatedToInt(store::leadingNumber(fields[1]));
  QString out = text(fields[2]);
  out += u' ';
  out += QString::number(day);
  out += QLatin1StringView(", ");
  out += text(fields[3]);
  return out;
}

// Clock forms lose a leading "00:", then "0:", then "0"; a plain number of seconds is
// written in clock form; no duration is "n/a".
QString itemDuration(QByteArrayView duration) {
  if (duration.isEmpty()) return QStringLiteral("n/a");
  if (duration.contains(':')) {
    if (startsWithIgnoringCase(duration, "00:")) duration = duration.sliced(3);
    if (startsWithIgnoringCase(duration, "0:")) duration = duration.sliced(2);
    if (duration.startsWith('0')) duration = duration.sliced(1);
    return text(duration);
  }
  const double seconds = std::trunc(store::leadingNumber(duration));
  return PodcastModule::SecsToMinsInt(qint64(std::clamp(seconds, -9.0e15, 9.0e15)));
}

}  // namespace

namespace podcasts::parse {

namespace {

QString md5Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString cleaned(QByteArrayView value, QByteArray& buffer) {
  buffer.clear();
  AppendWithoutTags(WithoutCDATA(value), buffer);
  return text(buffer);
}

QString cleaned(QByteArrayView value) {
  QByteArray buffer;
  return cleaned(value, buffer);
}

ChannelHeader readHeader(QByteArrayView decoded, const QByteArray& raw) {
  ChannelHeader header;
  const qsizetype from = channelStart(decoded);
  header.Title = text(headerValue(decoded, from, "<title>", "</title>"));
  header.Link = text(headerValue(decoded, from, "<link>", "</link>"));
  if (findBytes(raw, "<itunes:image href=\"", channelStart(raw)) >= 0)
    header.itunesImage = text(artworkAddress(raw));
  header.imageBlock = text(imageBlockAddress(raw));
  header.Summary = cleaned(headerValue(decoded, from, "<itunes:summary>", "</itunes:summary>"));
  header.Description = cleaned(headerValue(decoded, from, "<description>", "</description>"));
  header.pubDate = text(headerValue(decoded, from, "<pubDate>", "</pubDate>"));
  return header;
}

// The tags an episode is cut from, each found at its first place in the item. Every one
// begins with "<", so one walk over the item's "<" finds them all.
class ItemTags {
 public:
  enum Tag { Title, PubDate, Duration, Description, Summary, Guid, Count };

  explicit ItemTags(QByteArrayView item) : item_(item) {
    open_.fill(-1);
    close_.fill(-1);
    int missing = 2 * Count;
    for (qsizetype at = item.indexOf('<'); at >= 0 && missing > 0; at = item.indexOf('<', at + 1)) {
      const QByteArrayView rest = item.sliced(at);
      const bool closing = rest.size() > 1 && rest[1] == '/';
      // The first byte of the name tells the candidates apart.
      const qsizetype first = closing ? 2 : 1;
      if (rest.size() <= first) continue;
      auto& found = closing ? close_ : open_;
      for (int tag = 0; tag < Count; ++tag) {
        const QByteArrayView name = closing ? kClose[tag] : kOpen[tag];
        if (found[size_t(tag)] < 0 && name[first] == rest[first] && rest.startsWith(name)) {
          found[size_t(tag)] = at;
          --missing;
          break;
        }
      }
    }
  }

  // The value between the tag's opening and closing texts: empty without the closing
  // one; from where an opening text found at the 1-based position 0 would end without it.
  QByteArrayView value(Tag tag) const {
    const qsizetype end = close_[size_t(tag)];
    if (end < 0) return {};
    const qsizetype at = open_[size_t(tag)];
    const QByteArrayView open = kOpen[tag];
    return sliceView(item_, at < 0 ? open.size() - 1 : at + open.size(), end);
  }

  // The guid's raw key: from past the first ">" at or after "<guid" (from the item's start
  // without one) to "</guid>".
  QByteArrayView guid() const {
    const qsizetype end = close_[Guid];
    if (end < 0) return {};
    const qsizetype guid = open_[Guid];
    const qsizetype close = item_.indexOf('>', guid < 0 ? 0 : guid);
    return sliceView(item_, close < 0 ? 0 : close + 1, end);
  }

 private:
  static constexpr QByteArrayView kOpen[Count] = {
      "<title>", "<pubDate>", "<itunes:duration>", "<description>", "<itunes:summary>", "<guid"};
  static constexpr QByteArrayView kClose[Count] = {"</title>",           "</pubDate>",
                                                   "</itunes:duration>", "</description>",
                                                   "</itunes:summary>",  "</guid>"};
  QByteArrayView item_;
  std::array<qsizetype, Count> open_{};
  std::array<qsizetype, Count> close_{};
};

PodcastEpisode makeEpisode(QByteArrayView item, QByteArrayView rawItem, const QString& url,
                           const QString& episodesFolder, int number, QByteArray& buffer) {
  auto episode = std::make_shared<PodcastEpisodeClass>();
  const ItemTags tags(item);
  episode->title = text(tags.value(ItemTags::Title));
  episode->pubDate = itemDate(tags.value(ItemTags::PubDate));
  episode->duration = itemDuration(tags.value(ItemTags::Duration));
  episode->description = cleaned(tags.value(ItemTags::Description), buffer).trimmed();
  episode->summary = cleaned(tags.value(ItemTags::Summary), buffer).trimmed();
  episode->enclosure = enclosureAddress(rawItem, url);
  QByteArray key = WithoutCDATA(tags.guid()).toByteArray();
  // An item without a guid is known by its audio's address.
  if (key.isEmpty()) key = episode->enclosure.toUtf8();
  episode->guid = episodeKey(key);
  episode->idx = number;
  FoldedKey(*episode);
  KeyedPathsIn(*episode, episodesFolder);
  return episode;
}

}  // namespace

std::shared_ptr<PreparedFeed> PrepareFeed(const QByteArray& feed, const QString& url,
                                          const QString& episodesFolder) {
  auto prepared = std::make_shared<PreparedFeed>();
  prepared->feed = feed;
  prepared->url = url;
  prepared->digest = md5Hex(feed);
  const QByteArray raw = scanBytes(feed);
  const QByteArray decoded = PodcastChannelClass::HTMLDecode(raw);
  const QList<QByteArrayView> rawItems = itemTexts(raw, channelStart(raw));
  const QList<QByteArrayView> items = itemTexts(decoded, channelStart(decoded));
  prepared->header = readHeader(decoded, raw);
  prepared->episodes.reserve(size_t(items.size()));
  QByteArray buffer;
  for (qsizetype n = 0; n < items.size(); ++n) {
    // The n-th item of the undecoded feed gives the address; a feed whose cleaning made
    // items of escaped markup has fewer, and its extra items are cut from the cleaned text.
    const QByteArrayView rawItem = n < rawItems.size() ? rawItems[n] : items[n];
    prepared->episodes.push_back(
        makeEpisode(items[n], rawItem, url, episodesFolder, int(n + 1), buffer));
  }
  return prepared;
}

QFuture<std::shared_ptr<PreparedFeed>> PrepareFeedInBackground(const QByteArray& feed,
                                                               const QString& url,
                                                               const QString& episodesFolder,
                                                               bool checkWhole) {
  return QtConcurrent::run(QThreadPool::globalInstance(), [feed, url, episodesFolder, checkWhole] {
    std::shared_ptr<PreparedFeed> prepared;
    try {
      prepared = PrepareFeed(feed, url, episodesFolder);
      if (checkWhole) prepared->wholeFeedProblem = WholeFeedProblem(feed);
    } catch (const std::exception& e) {
      // Out of memory, at most: the parse makes the feed again itself.
      PodcastModule::LogFailure(QStringLiteral("reading ahead the feed from ") + url, e);
      prepared.reset();
    }
    return prepared;
  });
}

namespace {

// The five references XML itself knows, and character references.
bool isXmlReference(QByteArrayView rest) {
  for (const char* name : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#"})
    if (rest.startsWith(name)) return true;
  return false;
}

// The feed with every other "&" written as "&amp;": what remains to check is its shape.
QByteArray withPlainAmpersands(const QByteArray& feed) {
  if (!feed.contains('&')) return feed;
  QByteArray out;
  out.reserve(feed.size() + feed.size() / 16);
  qsizetype from = 0;
  for (qsizetype at = feed.indexOf('&'); at >= 0; at = feed.indexOf('&', at + 1)) {
    out.append(QByteArrayView(feed).sliced(from, at + 1 - from));
    if (!isXmlReference(QByteArrayView(feed).sliced(at))) out.append("amp;");
    from = at + 1;
  }
  out.append(QByteArrayView(feed).sliced(from));
  return out;
}

}  // namespace

QString WholeFeedProblem(const QByteArray& feed) {
  // A UTF-16 text (zero bytes in it) is read as it is: "&amp;" cannot be put in bytewise.
  // Blanks before the declaration, which some servers send, are no fault of the feed.
  QXmlStreamReader reader(feed.contains('\0') ? feed : withPlainAmpersands(feed.trimmed()));
  QString root;
  bool channel = false;
  int depth = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 1) root = reader.name().toString();
      if (depth == 2 && reader.name() == u"channel") channel = true;
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
    return QStringLiteral("it ends at line %1, inside the document").arg(reader.lineNumber());
  if (reader.hasError())
    return QStringLiteral("it is not well-formed at line %1: %2")
        .arg(reader.lineNumber())
        .arg(reader.errorString());
  if (root != u"rss" && root != u"RDF")
    return QStringLiteral("it is a <%1> document, not an RSS feed").arg(root);
  if (!channel) return QStringLiteral("its <%1> holds no <channel>").arg(root);
  return {};
}

void ReleaseInBackground(std::vector<PodcastEpisode> episodes) {
  if (episodes.empty()) return;
  // Freeing thousands of episodes' texts is work of its own; an episode still held
  // elsewhere (the download queue, the selection) only loses this reference.
  auto held = std::make_shared<std::vector<PodcastEpisode>>(std::move(episodes));
  QThreadPool::globalInstance()->start([held] { held->clear(); });
}

}  // namespace podcasts::parse

namespace {

using podcasts::parse::PreparedFeed;

bool sameBytes(const QByteArray& a, const QByteArray& b) {
  return a.constData() == b.constData() && a.size() == b.size();
}

void applyHeader(PodcastChannelClass& channel, const podcasts::parse::ChannelHeader& header) {
  channel.Title = header.Title;
  channel.Link = header.Link;
  if (header.itunesImage) channel.imageURL = *header.itunesImage;
  if (channel.imageURL.isEmpty() && !header.imageBlock.isEmpty())
    channel.imageURL = header.imageBlock;
  channel.Summary = header.Summary;
  channel.Description = header.Description;
  channel.pubDate = header.pubDate;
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

// The digest of RAWfeed, and the feed made ahead when it is one RAWfeed may need.
std::pair<QString, std::shared_ptr<PreparedFeed>> digestOf(PodcastChannelClass& channel) {
  std::shared_ptr<PreparedFeed> prepared = std::exchange(channel.PreparedFeed, nullptr);
  if (prepared && sameBytes(prepared->feed, channel.RAWfeed)) {
    QString digest = prepared->digest;
    if (prepared->url != channel.URL) prepared.reset();
    return {digest, prepared};
  }
  // The same bytes as last time have the same digest.
  if (!channel.Digest.isEmpty() &&
      (sameBytes(channel.RAWfeed, channel.DigestedFeed) || channel.RAWfeed == channel.DigestedFeed))
    return {channel.Digest, nullptr};
  // Other bytes: the feed is made with its digest, since it will almost surely be needed.
  prepared = podcasts::parse::PrepareFeed(channel.RAWfeed, channel.URL,
                                          podcasts::parse::EpisodesFolderOf(channel));
  return {prepared->digest, prepared};
}

void parse(PodcastChannelClass& channel) {
  namespace steps = podcasts::parse;
  ++channel.ParsesBegun;
  steps::NewEpisodeTest test;
  const size_t held = channel.Episodes.size();
  channel.EpisodeIdxsNeedingDownload.clear();
  // The episodes a changed feed replaces are let go once the parse is over: freeing them
  // beside the local steps, which fill in every new episode's paths, made each wait on
  // the other's memory locks.
  std::vector<PodcastEpisode> released;
  const auto release =
      qScopeGuard([&released] { steps::ReleaseInBackground(std::move(released)); });
  if (!channel.RAWfeed.isEmpty()) {
    auto [digest, prepared] = digestOf(channel);
    channel.DigestedFeed = channel.RAWfeed;
    if (digest != channel.Digest) {
      // Kept before anything is parsed: a feed whose parse fails is not parsed again.
      channel.Digest = digest;
      if (!prepared)
        prepared =
            steps::PrepareFeed(channel.RAWfeed, channel.URL, steps::EpisodesFolderOf(channel));
      test.changed = true;
      // A feed without items (a placeholder, a page that only looks like a feed) takes
      // nothing from a channel that has episodes.
      if (prepared->episodes.empty() && held > 0) {
        test.changed = false;
        Logging::LogError(QStringLiteral("Podcast feed without episodes; the episodes of ") +
                          channel.Name + QStringLiteral(" are kept"));
      } else {
        released = std::move(channel.Episodes);
        channel.Episodes.clear();
        // The keys held before, for finding the new episodes; an unchanged feed needs none.
        test.previousKeys.reserve(qsizetype(released.size()));
        for (const PodcastEpisode& episode : released)
          test.previousKeys.insert(steps::FoldedKey(*episode));
        channel.MarkChanged();
        applyHeader(channel, prepared->header);
      }
    }
    const auto makeFromItems = [&](qsizetype references) {
      if (!test.changed) return;
      channel.Episodes = std::move(prepared->episodes);
      for (const PodcastEpisode& episode : channel.Episodes) {
        episode->Serial = channel.Serial;
        episode->ChannelName = channel.Name;
      }
      countFeedItems(channel, held > 0 ? held : size_t(references));
    };
    if (!steps::RunLocalSteps(channel, test, makeFromItems)) return;
  }
  steps::CloseParse(channel);
}

}  // namespace

void PodcastChannelClass::ParseXMLtoChannel() {
  // A failing step returns its failure and the parse ends there. What the steps before it
  // set stays; running out of memory ends the parse the same way, logged.
  try {
    parse(*this);
  } catch (const std::exception& e) {
    PodcastModule::LogFailure(QStringLiteral("parsing the feed of ") + Name, e);
  }
}

/*
 * Writes one feed as plain text that can be compared byte for byte. FeedResults puts down the
 * address, a hash of the decoded bytes, then the parsed header and the episodes in parse order,
 * passing each value through FeedLine so that it stays on its own line.
 */
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include "podcasts/ParseSteps.h"
#include "podcasts/PodcastModule.h"

// One field on one line: backslashes, line breaks and control bytes escaped.
inline QByteArray FeedLine(const char* name, const QString& value) {
  QByteArray out = QByteArray(name) + ' ';
  for (const char c : value.toUtf8()) {
    // A backslash is doubled so that a typed \x0a gives \\x0a, while a real line feed gives \x0a.
    // The quint8 casts keep UTF-8 bytes such as 0xC3 from counting as negative, thus below 0x20,
    // where char is signed.
    if (c == '\\')
      out += "\\\\";
    else if (quint8(c) < 0x20)
      out += "\\x" + QByteArray::number(quint8(c), 16).rightJustified(2, '0');
    else
      out += c;
  }
  return out + '\n';
}

// What the cleaning and the parse make of a feed, every field of the channel and its
// episodes, one to a line.
inline QByteArray FeedResults(const QString& url, const QByteArray& bytes) {
  namespace steps = podcasts::parse;
  QByteArray out = FeedLine("feed", url);
  out +=
      FeedLine("decoded",
               QString::fromLatin1(QCryptographicHash::hash(PodcastChannelClass::HTMLDecode(bytes),
                                                            QCryptographicHash::Md5)
                                       .toHex()));
  // The parse gets the raw bytes, not the decoded ones hashed above.
  const auto prepared = steps::PrepareFeed(bytes, url, QStringLiteral("/station/Episodes"));
  out += FeedLine("digest", prepared->digest);
  const steps::ChannelHeader& header = prepared->header;
  out += FeedLine("title", header.Title) + FeedLine("link", header.Link);
  out += FeedLine("summary", header.Summary) + FeedLine("description", header.Description);
  out += FeedLine("pubDate", header.pubDate) + FeedLine("imageBlock", header.imageBlock);
  // Tells a missing image from an empty one, which leaves nothing after the name.
  out += FeedLine("itunesImage", header.itunesImage.value_or(QStringLiteral("(none)")));
  for (const PodcastEpisode& episode : prepared->episodes) {
    // Only this name lacks the leading space of the episode fields, so counting "\nepisode "
    // counts episodes.
    out += FeedLine("episode", QString::number(episode->idx));
    out += FeedLine(" title", episode->title) + FeedLine(" pubDate", episode->pubDate);
    out +=
        FeedLine(" duration", episode->duration) + FeedLine(" description", episode->description);
    out += FeedLine(" summary", episode->summary) + FeedLine(" enclosure", episode->enclosure);
    out += FeedLine(" guid", episode->guid) + FeedLine(" key", episode->parseCache.folded);
    out += FeedLine(" plainName", episode->parseCache.plainName);
    out += FeedLine(" keyedName", episode->parseCache.keyedName);
    out += FeedLine(" keyedPath", episode->parseCache.keyedPath);
    out += FeedLine(" keyedDownloadPath", episode->parseCache.keyedDownloadPath);
  }
  return out;
}

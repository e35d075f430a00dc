#pragma once

#include <QByteArray>
#include <QString>

// Generated podcast feeds for the podcast benchmarks: RSS 2.0 with the iTunes, media and
// content namespaces, CDATA titles and notes holding escaped markup, entities, and
// durations in both forms ("h:mm:ss" and plain seconds).
namespace bench {

// A feed of `items` items of about `itemBytes` bytes each. Enclosures and artwork point
// under `base` (an address without a trailing "/"); `stamp` goes into the channel's
// lastBuildDate, so two stamps give two feeds that differ in a few bytes.
inline QByteArray podcastFeed(int items, int itemBytes, const QString& base, int stamp = 0) {
  QByteArray out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\" "
      "xmlns:media=\"http://search.yahoo.com/mrss/\" "
      "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">\n<channel>\n"
      "<title>Bench &amp; Friends</title>\n<link>" +
      base.toUtf8() +
      "/</link>\n"
      "<description><![CDATA[A show about &lt;b&gt;benchmarks&lt;/b&gt; &amp; more]]>"
      "</description>\n<itunes:summary>Summary &#8217;s text</itunes:summary>\n"
      "<lastBuildDate>" +
      QByteArray::number(stamp) +
      "</lastBuildDate>\n"
      "<image><url>" +
      base.toUtf8() + "/art.png</url></image>\n<itunes:image href=\"" + base.toUtf8() +
      "/art.png\"/>\n";
  const QByteArray filler =
      "<p>Notes &amp;amp; links: &lt;a href=&quot;https://example.org/&quot;&gt;site&lt;/a&gt; "
      "&#8220;quoted&#8221; &#8230; caf\xc3\xa9 &nbsp; line<br/>next</p>\n";
  for (int n = 1; n <= items; ++n) {
    const QByteArray number = QByteArray::number(n);
    QByteArray item = "<item>\n<title><![CDATA[Episode " + number +
                      ": The \"Big\" Story & More]]></title>\n<link>https://example.org/ep/" +
                      number + "</link>\n<guid isPermaLink=\"false\">urn:bench:" + number +
                      "</guid>\n<pubDate>Tue, 03 Mar 2026 06:00:00 +0000</pubDate>\n"
                      "<itunes:duration>" +
                      (n % 2 ? QByteArray::number(n % 5) + ":0" + QByteArray::number(n % 6) + ":1" +
                                   QByteArray::number(n % 10)
                             : QByteArray::number(600 + n)) +
                      "</itunes:duration>\n<itunes:summary>Summary of " + number +
                      " &amp; guests &quot;live&quot;</itunes:summary>\n"
                      "<media:content url=\"" +
                      base.toUtf8() + "/media/" + number +
                      ".mp3\" type=\"audio/mpeg\"/>\n"
                      "<enclosure url=\"" +
                      base.toUtf8() + "/media/" + number + ".mp3?source=rss&amp;id=" + number +
                      "\" length=\"12345678\" type=\"audio/mpeg\"/>\n"
                      "<description><![CDATA[";
    QByteArray notes;
    while (item.size() + notes.size() + 64 < itemBytes) notes += filler;
    item += notes + "]]></description>\n<content:encoded><![CDATA[" + filler.left(120) +
            "]]></content:encoded>\n</item>\n";
    out += item;
  }
  return out + "</channel>\n</rss>\n";
}

}  // namespace bench

/*
 * Fetches an appcast feed, picks its newest release and signals whether that is newer than the
 * running version. checkForUpdates starts the request and feedFetched ends it: the body goes
 * through ReadAppcast, which has readItem fill an AppcastItem from an item element, and
 * CompareReleases ranks the items among themselves and then against the current version. checking_
 * keeps it to one request at a time. applyTimer lets the timer run only while automatic checks are
 * on and the interval is above 0.
 */
#include "platform/Updater.h"

#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <chrono>

#include "platform/Defaults.h"

namespace platform {

namespace {

bool named(QStringView name, QLatin1String wanted) {
  return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

bool isHttpsPage(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  return url.isValid() && !url.host().isEmpty() &&
         url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The version texts of one element: its attributes, then (for an element that is itself
// called so) its text.
struct VersionTexts {
  QString shortVersion;
  QString version;
  // The first text that is not empty wins, so an element's own attributes go before those of later
  // children. Names come without their prefix, so a prefixed attribute matches too.
  void takeAttributes(const QXmlStreamAttributes& attributes) {
    for (const QXmlStreamAttribute& attribute : attributes) {
      const QString value = attribute.value().trimmed().toString();
      if (value.isEmpty()) continue;
      if (shortVersion.isEmpty() && named(attribute.name(), QLatin1String("shortVersionString")))
        shortVersion = value;
      else if (version.isEmpty() && named(attribute.name(), QLatin1String("version")))
        version = value;
    }
  }
};

// Reads one <item> up to its end tag; false when it names no version.
bool readItem(QXmlStreamReader& reader, AppcastItem& item) {
  VersionTexts texts;
  texts.takeAttributes(reader.attributes());
  QString link, enclosure;
  int depth = 1;
  // depth counts open elements, 1 being the item itself. atEnd is also true after a parse error,
  // so a cut-off feed ends the loop; ReadAppcast then drops what was read.
  while (depth > 0 && !reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::EndElement) {
      --depth;
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    texts.takeAttributes(reader.attributes());
    const QStringView name = reader.name();
    // Title, link and enclosure count only without a namespace and directly in the item, so a
    // title from an extension does not take the item's place.
    const bool plain = reader.namespaceUri().isEmpty();
    if (plain && depth == 1 && named(name, QLatin1String("enclosure")) && enclosure.isEmpty())
      enclosure = reader.attributes().value(QLatin1String("url")).toString().trimmed();
    QString* target = nullptr;
    if (named(name, QLatin1String("shortVersionString"))) {
      target = &texts.shortVersion;
    } else if (named(name, QLatin1String("version"))) {
      target = &texts.version;
    } else if (plain && depth == 1 && named(name, QLatin1String("link"))) {
      target = &link;
    } else if (plain && depth == 1 && named(name, QLatin1String("title"))) {
      target = &item.title;
    }
    if (!target) {
      ++depth;
      continue;
    }
    // Reading the text consumes the element's end tag.
    const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    if (target->isEmpty()) *target = text;
  }
  // With short version 1.2 and version 45 the item is 1.2, build 45; with version 45 alone it is
  // 45 and has no build.
  item.version = texts.shortVersion.isEmpty() ? texts.version : texts.shortVersion;
  item.build = texts.shortVersion.isEmpty() ? QString() : texts.version;
  if (isHttpsPage(link))
    item.page = link;
  else if (isHttpsPage(enclosure))
    item.page = enclosure;
  return !item.version.isEmpty();
}

// The leading number of one version part; a part without digits counts as 0.
qulonglong partNumber(QStringView part) {
  qulonglong number = 0;
  for (QChar c : part) {
    if (!c.isDigit() || c.unicode() > 127) break;
    // "12b3" gives 12 and "beta" 0. The cap keeps a long run of digits from overflowing; parts at
    // or over it compare as equal.
    number = std::min<qulonglong>(number * 10 + (c.unicode() - '0'), 1'000'000'000'000ULL);
  }
  return number;
}

}  // namespace

Appcast ReadAppcast(const QByteArray& xml) {
  Appcast feed;
  if (xml.trimmed().isEmpty()) {
    feed.error = QStringLiteral("it is empty");
    return feed;
  }
  QXmlStreamReader reader(xml);
  if (!reader.readNextStartElement()) {
    feed.error = QStringLiteral("it is not XML: ") + reader.errorString();
    return feed;
  }
  if (!named(reader.name(), QLatin1String("rss"))) {
    feed.error =
        QStringLiteral("it is not an RSS feed (it begins with <%1>)").arg(reader.name().toString());
    return feed;
  }
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    if (!named(reader.name(), QLatin1String("item")) || !reader.namespaceUri().isEmpty()) continue;
    AppcastItem item;
    if (readItem(reader, item)) feed.items.append(item);
  }
  // An error late in the feed also discards the items before it. On return either items or error
  // is filled, which lets feedFetched take the first item without a test.
  if (reader.hasError()) {
    feed.items.clear();
    feed.error = QStringLiteral("it is not well-formed XML: %1 (line %2)")
                     .arg(reader.errorString())
                     .arg(reader.lineNumber());
  } else if (feed.items.isEmpty()) {
    feed.error = QStringLiteral("it names no version");
  }
  return feed;
}

// Parts compare as numbers and a missing part counts as 0: 1.10 is over 1.9, and 1.2 equals 1.2.0.
int CompareVersions(const QString& a, const QString& b) {
  const QStringList left = a.trimmed().split(u'.');
  const QStringList right = b.trimmed().split(u'.');
  for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
    const qulonglong x = i < left.size() ? partNumber(left[i]) : 0;
    const qulonglong y = i < right.size() ? partNumber(right[i]) : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int CompareReleases(const QString& versionA, const QString& buildA, const QString& versionB,
                    const QString& buildB) {
  const int byVersion = CompareVersions(versionA, versionB);
  // Builds break a tie only when both sides have one: 2.0 build 45 is over 2.0 build 44, but
  // equals 2.0 without a build.
  if (byVersion != 0 || buildA.isEmpty() || buildB.isEmpty()) return byVersion;
  return CompareVersions(buildA, buildB);
}

Updater::Updater(const QString& currentVersion, const QString& currentBuild, QObject* parent)
    : QObject(parent),
      currentVersion_(currentVersion),
      currentBuild_(currentBuild),
      automatic_(
          Defaults::readBool(QLatin1String(kDefaultsDomain), QLatin1String(kAutomaticChecksKey))
              .value_or(true)) {
  connect(&http_, &Http::finished, this, &Updater::feedFetched);
  connect(&timer_, &QTimer::timeout, this, &Updater::scheduledCheckDue);
}

bool Updater::setAutomaticallyChecks(bool on, QString* error) {
  const bool written = Defaults::writeBool(QLatin1String(kDefaultsDomain),
                                           QLatin1String(kAutomaticChecksKey), on, error);
  // The choice takes effect for this run even when it could not be saved; the return value tells
  // only of the saving.
  automatic_ = on;
  applyTimer();
  return written;
}

void Updater::setUpdateCheckInterval(int seconds) {
  intervalSeconds_ = std::max(0, seconds);
  // applyTimer leaves a running timer alone, so without this stop a new interval would not take
  // hold.
  timer_.stop();
  applyTimer();
}

void Updater::applyTimer() {
  if (!automatic_ || intervalSeconds_ <= 0) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    timer_.start(std::chrono::seconds(intervalSeconds_));
  }
}

void Updater::checkForUpdates() {
  // A call during a request is dropped; its answer is the checked signal of the request under way.
  if (checking_) return;
  checking_ = true;
  http_.get(feedURL_);
}

void Updater::feedFetched(const HttpResult& result) {
  // Cleared before the signal, so that a slot on checked can start the next check at once.
  checking_ = false;
  UpdateCheck check;
  const QString feed = QStringLiteral("The update feed ") + result.url;
  if (!result.error.isEmpty()) {
    check.error = feed + QStringLiteral(" could not be read: ") + result.error + u'.';
  } else if (!result.succeeded()) {
    check.error = feed + QStringLiteral(" answered with status %1.").arg(result.status);
  } else {
    const Appcast appcast = ReadAppcast(result.body);
    if (!appcast.error.isEmpty()) {
      check.error = feed + QStringLiteral(" cannot be used: ") + appcast.error + u'.';
    } else {
      check.newest = appcast.items.first();
      for (const AppcastItem& item : appcast.items) {
        // Strictly greater, so of equal releases the one listed first stays.
        if (CompareReleases(item.version, item.build, check.newest.version, check.newest.build) > 0)
          check.newest = item;
      }
      // A newest release older than the running version, such as 2.0 against 2.1, also counts as
      // Current.
      const bool newer = CompareReleases(check.newest.version, check.newest.build, currentVersion_,
                                         currentBuild_) > 0;
      check.outcome = newer ? UpdateCheck::Outcome::Newer : UpdateCheck::Outcome::Current;
    }
  }
  emit checked(check);
}

}  // namespace platform

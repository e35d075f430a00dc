#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/Http.h"

namespace platform {

// One release that an appcast (an RSS 2.0 feed of releases) offers.
struct AppcastItem {
  QString title;
  QString version;  // "shortVersionString", else "version"
  QString build;    // "version" when "shortVersionString" names the version
  QString page;     // the https page that tells about it (<link>, else the enclosure's url)
};

struct Appcast {
  QList<AppcastItem> items;  // the items that name a version, in feed order
  QString error;             // why the feed could not be read; empty when it was
};

// Reads an appcast. A version is an attribute or element named "shortVersionString"
// (else "version") of the item or of an element inside it, in any namespace. A page that
// is not https is not kept.
Appcast ReadAppcast(const QByteArray& xml);

// Compares two version texts part by part ("." separates) as numbers, a missing part
// counting as 0: negative when `a` is older, 0 when equal, positive when newer.
int CompareVersions(const QString& a, const QString& b);
// The version first, then the build number.
int CompareReleases(const QString& versionA, const QString& buildA, const QString& versionB,
                    const QString& buildB);

// The answer to one update check.
struct UpdateCheck {
  enum class Outcome { Newer, Current, Failed };
  Outcome outcome = Outcome::Failed;
  AppcastItem newest;  // the newest release of the feed (Newer: the one to offer)
  QString error;       // Failed: why, in plain words
};

// Looks for a newer release in an appcast and tells the user's side by signal; nothing is
// downloaded, installed or run. While automatic checks are on, it checks by itself once per
// check interval. The automatic-checks flag is kept in the updater's own defaults domain.
class Updater : public QObject {
  Q_OBJECT

 public:
  static constexpr auto kDefaultsDomain = "com.hollowbay.quillstonescheduler";
  static constexpr auto kAutomaticChecksKey = "AutomaticallyChecksForUpdates";

  Updater(const QString& currentVersion, const QString& currentBuild, QObject* parent = nullptr);

  QString currentVersion() const { return currentVersion_; }
  void setFeedURL(const QString& url) { feedURL_ = url; }
  QString feedURL() const { return feedURL_; }

  // The transfer's settings (certificates, time-outs) for the feed.
  Http& http() { return http_; }

  // On unless turned off; turning it on or off starts or stops the interval timer. The
  // setting holds for the run even when it could not be stored (false, `error` set).
  bool automaticallyChecks() const { return automatic_; }
  bool setAutomaticallyChecks(bool on, QString* error = nullptr);
  void setUpdateCheckInterval(int seconds);
  int updateCheckInterval() const { return intervalSeconds_; }
  bool intervalTimerActive() const { return timer_.isActive(); }

  // Starts a check of the feed unless one is under way; `checked` follows.
  void checkForUpdates();
  bool checking() const { return checking_; }

 signals:
  void checked(const platform::UpdateCheck& result);
  // The check interval has passed with automatic checks on.
  void scheduledCheckDue();

 private:
  void feedFetched(const HttpResult& result);
  void applyTimer();

  QString currentVersion_;
  QString currentBuild_;
  QString feedURL_;
  Http http_;
  QTimer timer_;
  int intervalSeconds_ = 0;
  bool automatic_ = true;
  bool checking_ = false;
};

}  // namespace platform

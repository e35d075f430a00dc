#pragma once

#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

#include "settings/WindowSettings.h"

namespace platform {
class Updater;
struct UpdateCheck;
}  // namespace platform

namespace app {

// The application's update checks and its help. Updates are only announced: a newer
// release is shown with a button that opens its page; nothing is downloaded or installed.
class Updates : public Preferences::UpdaterHooks {
 public:
  static constexpr int kUpdateCheckIntervalSeconds = 86400;

  static Updates& instance();

  // The updater exists and the preferences give a feed address: without both, every
  // update step does nothing.
  bool available() const;
  bool Available() const override { return available(); }
  // Makes the updater (once) and registers it with the preferences.
  void create();

  // At start-up: checks in the background when automatic checks are on and the date of the
  // last check differs from the start moment's short date.
  void BackgroundCheckAtStartup(const QDateTime& startMoment);
  // "Check for update…": saves the stores, then checks and always shows what it found.
  void CheckForUpdate();

  bool AutomaticallyChecks() const override;
  // The preferences' calls.
  void SetAutomaticallyChecks(bool on) override;
  void UsePrereleaseFeed(bool prerelease) override;

  // The feed asked for: the feed address and the release or pre-release path.
  QString FeedURL() const;

  // Opens "Help/index.htm" of the resources at `anchor` ("Tips" or "#Tips"; empty for the
  // top). A missing page is logged once per run and nothing opens.
  void OpenHelp(const QString& anchor = {});
  static QString HelpFile();
  // The help window registers how it shows a page; until then the desktop opens it.
  using HelpViewer = std::function<void(const QUrl& page)>;
  void setHelpViewer(HelpViewer viewer) { helpViewer_ = std::move(viewer); }

  static QString CurrentVersion();
  static QString CurrentBuild();

  platform::Updater* updater() const { return updater_; }
  // The open notice of a check, if any.
  QMessageBox* notice() const { return notice_; }

  // Drops the updater, the notice and the viewer, and forgets what was logged (tests).
  void reset();

 private:
  Updates() = default;
  void check(bool interactive);
  void checked(const platform::UpdateCheck& result);
  void showNotice(QMessageBox::Icon icon, const QString& text, const QString& page);

  QPointer<platform::Updater> updater_;
  QPointer<QMessageBox> notice_;
  HelpViewer helpViewer_;
  bool helpMissingLogged_ = false;
  bool prerelease_ = false;
  bool showResult_ = false;
};

}  // namespace app

/*
 * Carries an update check from the request to the notice on screen, and opens the help page.
 * Startup, user and timer requests all end in check(), which hands the feed address to the updater
 * and returns; the answer arrives later at checked(), which logs it and may open a box. create()
 * has to run first, since available() is false without an updater and the requests then return
 * early. showResult_ carries the fact that a user is waiting across that gap.
 */
#include "app/Updates.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/Desktop.h"
#include "platform/Folders.h"
#include "platform/Updater.h"
#include "settings/PreferenceValues.h"
#include "store/Module1.h"
#include "store/Stores.h"

namespace app {

namespace {

const QString kProduct = QStringLiteral("Quillstone Scheduler");

}  // namespace

Updates& Updates::instance() {
  static Updates updates;
  return updates;
}

QString Updates::CurrentVersion() { return QStringLiteral(QS_VERSION); }
QString Updates::CurrentBuild() { return QString::number(QS_BUILD_NUMBER); }

// The address is read at each call, so one entered later counts without another create(); blanks
// alone count as no address.
bool Updates::available() const {
  return updater_ && !Module1::UpdateFeedAddress.trimmed().isEmpty();
}

void Updates::create() {
  if (updater_) return;
  // Owned by the application object, so it goes before the event loop does.
  updater_ = new platform::Updater(CurrentVersion(), CurrentBuild(), QCoreApplication::instance());
  updater_->setUpdateCheckInterval(kUpdateCheckIntervalSeconds);
  // With the updater as context object, both connections end when it is deleted, so a create()
  // after reset() does not get answers twice.
  QObject::connect(updater_, &platform::Updater::checked, updater_,
                   [this](const platform::UpdateCheck& result) { checked(result); });
  QObject::connect(updater_, &platform::Updater::scheduledCheckDue, updater_,
                   [this] { check(false); });
  Preferences::SetUpdaterHooks(this);
}

QString Updates::FeedURL() const {
  // Blanks go first, so that slashes before them are found too: "host/feed// " becomes "host/feed"
  // before the path is added.
  QString address = Module1::UpdateFeedAddress.trimmed();
  while (address.endsWith(u'/')) address.chop(1);
  return address + QLatin1String(prerelease_ ? Preferences::kPrereleaseFeedPath
                                             : Preferences::kReleaseFeedPath);
}

bool Updates::AutomaticallyChecks() const { return updater_ && updater_->automaticallyChecks(); }

void Updates::SetAutomaticallyChecks(bool on) {
  if (!updater_) return;
  QString error;
  if (!updater_->setAutomaticallyChecks(on, &error))
    Logging::LogError(QStringLiteral("The automatic update check setting was not stored: ") +
                      error);
}

// Takes effect at the next check that starts, because check() builds the address anew each time.
void Updates::UsePrereleaseFeed(bool prerelease) { prerelease_ = prerelease; }

void Updates::BackgroundCheckAtStartup(const QDateTime& startMoment) {
  if (!available() || !AutomaticallyChecks()) return;
  // A failed check also counts for the day, because checked() stores the date before it looks at
  // the outcome.
  if (Module1::lastupdatecheck == platform::shortDateText(startMoment.date())) return;
  check(false);
}

void Updates::CheckForUpdate() {
  if (!available()) return;
  store::SaveStores({QStringLiteral("programs"), QStringLiteral("traffic"),
                     QStringLiteral("podcasts"), QStringLiteral("tasks"),
                     QStringLiteral("silence profiles")});
  check(true);
}

void Updates::check(bool interactive) {
  // Has to come before the flag is raised: with no check to answer and clear it, showResult_ would
  // make a later background check show its result.
  if (!available()) return;
  // A request during a check under way joins it; its answer is then shown.
  if (interactive) showResult_ = true;
  if (updater_->checking()) return;
  updater_->setFeedURL(FeedURL());
  updater_->checkForUpdates();
}

void Updates::checked(const platform::UpdateCheck& result) {
  Module1::lastupdatecheck = platform::shortDateText(Logging::Now().date());
  // Taken and cleared for every outcome, so the next background check is quiet again. A newer
  // version is shown either way.
  const bool show = std::exchange(showResult_, false);
  switch (result.outcome) {
    case platform::UpdateCheck::Outcome::Newer: {
      const QString text = QStringLiteral("%1 %2 is available (you have %3).")
                               .arg(kProduct, result.newest.version, CurrentVersion());
      Logging::LogIt(text);
      if (result.newest.page.isEmpty())
        Logging::LogError(QStringLiteral("The update feed gives no https page for ") + kProduct +
                          u' ' + result.newest.version + u'.');
      showNotice(QMessageBox::Information, text, result.newest.page);
      break;
    }
    case platform::UpdateCheck::Outcome::Current:
      if (show)
        showNotice(QMessageBox::Information,
                   QStringLiteral("%1 %2 is the newest version.").arg(kProduct, CurrentVersion()),
                   {});
      break;
    case platform::UpdateCheck::Outcome::Failed:
      Logging::LogError(QStringLiteral("Update check failed: ") + result.error);
      if (show)
        showNotice(QMessageBox::Warning,
                   QStringLiteral("The check for an update failed.\n\n") + result.error, {});
      break;
  }
}

void Updates::showNotice(QMessageBox::Icon icon, const QString& text, const QString& page) {
  // Closing the old box keeps one notice at a time; notice_ turns null by itself when the user
  // closes the box, as it is deleted then.
  if (notice_) notice_->close();
  auto* box = new QMessageBox(icon, kProduct, text, QMessageBox::Close);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  if (!page.isEmpty()) {
    QPushButton* open =
        box->addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
    // The page is captured by value: show() does not wait, so the check's result may be gone by
    // the time of the click.
    QObject::connect(open, &QPushButton::clicked, box,
                     [page] { platform::Desktop::openUrl(page); });
    box->setDefaultButton(open);
  }
  notice_ = box;
  box->show();
}

QString Updates::HelpFile() {
  return platform::Folders::resource(QStringLiteral("Help/index.htm"));
}

void Updates::OpenHelp(const QString& anchor) {
  const QString path = HelpFile();
  if (!QFileInfo(path).isFile()) {
    // The help commands then do nothing; the log is told once per run, not at each press.
    if (!std::exchange(helpMissingLogged_, true))
      Logging::LogError(QStringLiteral("The help page is missing: ") + path);
    return;
  }
  QUrl page = QUrl::fromLocalFile(path);
  // setFragment() takes the name without its mark, so "#Tips" and "Tips" both lead to "Tips".
  const QString fragment = anchor.startsWith(u'#') ? anchor.mid(1) : anchor;
  if (!fragment.isEmpty()) page.setFragment(fragment);
  if (helpViewer_)
    helpViewer_(page);
  else
    platform::Desktop::openUrl(page.toString(QUrl::FullyEncoded));
}

void Updates::reset() {
  // Deleting at once, not at the next event loop pass, leaves both pointers null here, so create()
  // can make a new updater right away.
  delete notice_.data();
  delete updater_.data();
  helpViewer_ = {};
  helpMissingLogged_ = false;
  prerelease_ = false;
  showResult_ = false;
  if (Preferences::updaterHooks() == this) Preferences::SetUpdaterHooks(nullptr);
}

}  // namespace app

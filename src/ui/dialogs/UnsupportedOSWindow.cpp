/*
 * Tells the user in a modal window that the application is not updated for the running system
 * version, and offers a visit to a web site or an exit. Run builds the window on the stack and
 * blocks in exec until a handler calls done. The constructor creates the controls, checks the host
 * name and then fills in the message. The host name decides twice: whether the visit button is
 * shown and whether its handler opens a page.
 */
#include "ui/dialogs/UnsupportedOSWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "log/Logging.h"
#include "platform/Desktop.h"
#include "ui/controls/AnchorLayout.h"

void UnsupportedOSWindow::Run(const Texts& texts) {
  UnsupportedOSWindow window(texts);
  window.exec();
}

QString UnsupportedOSWindow::DownloadPage(const QString& host) {
  // The host goes in unchanged, so it has to pass IsPlainHostName first.
  return QStringLiteral("https://") + host + QStringLiteral("/Quillstone/Download");
}

bool UnsupportedOSWindow::IsPlainHostName(const QString& host) {
  // "host-1.example" passes; "host/page" fails at the slash, "host:80" at the colon, and an empty
  // text because + needs at least one character.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9.-]+$"));
  return plain.match(host).hasMatch();
}

UnsupportedOSWindow::UnsupportedOSWindow(const Texts& texts)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), texts_(texts) {
  setObjectName(QStringLiteral("UnsupportedOSWindow"));
  setWindowTitle(QStringLiteral("Unsupported OS"));
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(kWidth, kHeight);
  ui::setDesignRoot(this, QSize(kWidth, kHeight));
  new ui::AnchorLayout(this);
  StaticText1 = ui::place(new QLabel(this), QStringLiteral("StaticText1"), QRect(20, 14, 377, 77));
  StaticText1->setWordWrap(true);
  StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  OKButton = ui::place(new QPushButton(QStringLiteral("Visit ") + texts_.makerWebSite, this),
                       QStringLiteral("OKButton"), QRect(243, 121, 170, 20));
  OKButton->setDefault(true);
  CancelButton = ui::place(new QPushButton(QStringLiteral("Quit"), this),
                           QStringLiteral("CancelButton"), QRect(151, 121, 80, 20));
  CancelButton->setAutoDefault(false);
  // Only a plain host name becomes an address: anything else could name another page,
  // scheme or program.
  if (!IsPlainHostName(texts_.makerWebSite)) {
    Logging::LogError(QStringLiteral("The setting MakerWebSite \"") + texts_.makerWebSite +
                      QStringLiteral("\" is no host name; no download page is offered"));
    OKButton->hide();
    CancelButton->setDefault(true);
  }
  connect(OKButton, &QPushButton::clicked, this, &UnsupportedOSWindow::OKButton_Action);
  connect(CancelButton, &QPushButton::clicked, this, &UnsupportedOSWindow::CancelButton_Action);
  Event_Open();
}

void UnsupportedOSWindow::Event_Open() {
  StaticText1->setText(QStringLiteral("This version of ") + texts_.appName + QStringLiteral(" (") +
                       texts_.version + QStringLiteral(") is not updated for macOS ") +
                       texts_.systemVersion + QStringLiteral(".") + QStringLiteral("\n\n") +
                       QStringLiteral(" Check ") + texts_.makerWebSite +
                       QStringLiteral(" for an updated version."));
}

void UnsupportedOSWindow::OKButton_Action() {
  // Checked again because this public method can be called while the button is hidden; the window
  // closes either way.
  if (IsPlainHostName(texts_.makerWebSite))
    platform::Desktop::openUrl(DownloadPage(texts_.makerWebSite));
  done(QDialog::Accepted);
}

void UnsupportedOSWindow::CancelButton_Action() { done(QDialog::Rejected); }

// CancelButton_Action ends through done rather than reject, so this override does not call itself.
void UnsupportedOSWindow::reject() { CancelButton_Action(); }

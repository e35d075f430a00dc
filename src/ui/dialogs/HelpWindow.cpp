#include "ui/dialogs/HelpWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>

#include "log/Logging.h"
#include "platform/Desktop.h"
#include "ui/controls/AnchorLayout.h"

namespace {

QPointer<HelpWindow>& openWindow() {
  static QPointer<HelpWindow> window;
  return window;
}

constexpr int kSmallest = 64;
constexpr int kLargest = 32000;

}  // namespace

HelpWindow* HelpWindow::Open(const QUrl& page) {
  HelpWindow* window = openWindow();
  if (!window) {
    window = new HelpWindow(page.adjusted(QUrl::RemoveFragment));
    openWindow() = window;
  }
  window->Load(page);
  return window;
}

HelpWindow* HelpWindow::Existing() { return openWindow(); }

bool HelpWindow::MayHandOff(const QUrl& address, const QUrl& helpPage) {
  const QString scheme = address.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
    return address.isValid() && !address.host().isEmpty();
  if (scheme == QLatin1String("mailto")) return address.isValid();
  if (!address.isLocalFile() || !helpPage.isLocalFile()) return false;
  // Inside the Help folder as the files really lie: "..", links and the like cannot lead
  // out of it.
  const QString folder = QFileInfo(helpPage.toLocalFile()).canonicalPath();
  const QString file = QFileInfo(address.toLocalFile()).canonicalFilePath();
  return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + u'/');
}

HelpWindow::HelpWindow(const QUrl& helpPage) : QWidget(nullptr, Qt::Window), helpPage_(helpPage) {
  setObjectName(QStringLiteral("HelpWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Quillstone DJ Help"));
  setMinimumSize(kSmallest, kSmallest);
  setMaximumSize(kLargest, kLargest);
  ui::setDesignRoot(this, QSize(kWidth, kHeight));
  new ui::AnchorLayout(this);
  HTMLViewer1 = ui::place(new QTextBrowser(this), QStringLiteral("HTMLViewer1"),
                          QRect(0, 0, kWidth, kHeight), ui::kAllSides);
  // Every link comes to the filter; the viewer follows none on its own.
  HTMLViewer1->setOpenLinks(false);
  HTMLViewer1->setOpenExternalLinks(false);
  HTMLViewer1->viewport()->installEventFilter(this);
  connect(HTMLViewer1, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& link) { Load(resolved(link)); });
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &HelpWindow::Timer1_Action);
  Timer1->start();
  fitToScreen();
  show();
  // Once shown the frame is known where the platform gives it at once.
  fitToScreen();
}

void HelpWindow::fitToScreen() {
  // The design size where the screen holds it with the frame, else the screen's free area;
  // centred there. Before the frame is known a title bar's worth is kept free for it.
  const QRect room = screen()->availableGeometry();
  const QRect outer = frameGeometry(), inner = geometry();
  QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                 outer.right() - inner.right(), outer.bottom() - inner.bottom());
  if (frame.isNull()) frame = QMargins(8, 40, 8, 8);
  resize(QSize(kWidth, kHeight).boundedTo(room.marginsRemoved(frame).size()));
  const QSize framed = size().grownBy(frame);
  move(room.left() + (room.width() - framed.width()) / 2,
       room.top() + (room.height() - framed.height()) / 2);
}

QUrl HelpWindow::resolved(const QUrl& link) const {
  const QUrl base = HTMLViewer1->source().isEmpty() ? helpPage_ : HTMLViewer1->source();
  return link.isRelative() ? base.resolved(link) : link;
}

void HelpWindow::Load(const QUrl& address) {
  if (HTMLViewer1_CancelLoad(address)) return;
  HTMLViewer1->setSource(address);
}

bool HelpWindow::HTMLViewer1_CancelLoad(const QUrl& address) {
  // The help page itself, with any anchor, letter case counting.
  if (address.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded) ==
      helpPage_.toString(QUrl::FullyEncoded))
    return false;
  const QString text = address.toString(QUrl::FullyEncoded);
  if (!MayHandOff(address, helpPage_)) {
    // A program, a script address or a file outside the help: nothing opens.
    Logging::LogError(QStringLiteral("Help: not opened, not a web, mail or help address: ") + text);
    return true;
  }
  hide();
  platform::Desktop::openUrl(text);
  shouldClose = true;
  return true;
}

HelpWindow* HelpWindow::HTMLViewer1_NewWindow(const QUrl& address) {
  auto* window = new HelpWindow(helpPage_);
  window->Load(address);
  return window;
}

void HelpWindow::Timer1_Action() {
  if (shouldClose) close();
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == HTMLViewer1->viewport() &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool newWindow =
        mouse->button() == Qt::MiddleButton ||
        (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier));
    const QString anchor = HTMLViewer1->anchorAt(mouse->position().toPoint());
    if (newWindow && !anchor.isEmpty()) {
      if (type == QEvent::MouseButtonRelease) HTMLViewer1_NewWindow(resolved(QUrl(anchor)));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

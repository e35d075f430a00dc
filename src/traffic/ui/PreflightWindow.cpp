#include "traffic/ui/PreflightWindow.h"

#include <QCloseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/controls/Controls.h"
#include "ui/menu/Menu.h"

namespace {

const QString kMenuItem = QStringLiteral("WindowPreflight");

QPointer<PreflightWindow>& openWindow() {
  static QPointer<PreflightWindow> window;
  return window;
}

}  // namespace

PreflightWindow::PreflightWindow(QWidget* owner)
    // A document window with close and minimise buttons and no zoom.
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("PreflightWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Preflight"));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(kWidth, kHeight);

  // Plain text only, so an account or a note that looks like markup shows as written.
  TextArea1 = new ui::TextArea(this);
  TextArea1->setObjectName(QStringLiteral("TextArea1"));
  TextArea1->setReadOnly(true);
  TextArea1->setFont(ui::systemFont(11));
  TextArea1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, kBottomMargin);
  layout->addWidget(TextArea1);

  // Close Window (Ctrl+W) closes this window while it is in front.
  Menu::registerHandler(this, QStringLiteral("FileCloseWindow"), [this] { close(); });
}

PreflightWindow* PreflightWindow::existing() { return openWindow().data(); }

PreflightWindow& PreflightWindow::instance() {
  QPointer<PreflightWindow>& window = openWindow();
  // Owned by the main window, so it goes with it.
  if (!window) window = new PreflightWindow(Menu::instance().mainWindow());
  return *window;
}

PreflightWindow& PreflightWindow::ShowReport(const QString& title, const QString& text) {
  // The menu reads "&" as a mnemonic: an account's own shows as typed.
  Menu::instance().setCaption(kMenuItem, ui::doubleAmpersands(title));
  PreflightWindow& window = instance();
  window.showFront();
  window.setWindowTitle(title);
  QString lines = text;
  lines.replace(u'\r', u'\n');
  window.TextArea1->setPlainText(lines);
  window.TextArea1->verticalScrollBar()->setValue(0);
  return window;
}

void PreflightWindow::WindowPreflight_Action() { instance().showFront(); }

void PreflightWindow::showFront() {
  show();
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

void PreflightWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Menu::instance().setItemVisible(kMenuItem, true);
}

void PreflightWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (!event->isAccepted()) return;
  // The next report makes a new window, also before this one is deleted.
  if (openWindow() == this) openWindow() = nullptr;
  if (Menu* menu = Menu::existing()) menu->setItemVisible(kMenuItem, false);
}

#include "ui/menu/Menu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <algorithm>
#include <exception>
#include <map>
#include <vector>

#include "log/Logging.h"
#include "ui/menu/MenuTable.h"
#include "ui/menu/TextFieldCommands.h"

namespace {

struct Registered {
  Menu::Handler handler;
  Menu::Ready ready;
};

struct Owner {
  QHash<QString, Registered> handlers;  // by lower-case item name
  std::vector<Menu::EnablingRule> rules;
  QMetaObject::Connection ownerGone;
};

// The application's entries are kept under nullptr, so they need no object to exist.
std::map<const QObject*, Owner>& registry() {
  static std::map<const QObject*, Owner> owners;
  return owners;
}

QPointer<Menu>& sharedMenu() {
  static QPointer<Menu> menu;
  return menu;
}

const QObject* ownerKey(QObject* owner) {
  return owner == QCoreApplication::instance() ? nullptr : owner;
}

// The owner's entry, made on first use; it goes when the owner does.
Owner& ownerEntry(QObject* owner) {
  const QObject* key = ownerKey(owner);
  auto [found, made] = registry().try_emplace(key);
  if (made && key)
    found->second.ownerGone =
        QObject::connect(owner, &QObject::destroyed, [key] { registry().erase(key); });
  return found->second;
}

// Who may answer a command, first to last: the focused control and the widgets holding
// it up to its window, the frontmost window, then the application (nullptr).
std::vector<QObject*> answerers() {
  std::vector<QObject*> chain;
  for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
    chain.push_back(widget);
    if (widget->isWindow()) break;
  }
  QWidget* front = QApplication::activeWindow();
  if (front && std::find(chain.begin(), chain.end(), front) == chain.end()) chain.push_back(front);
  chain.push_back(nullptr);
  return chain;
}

// An exception leaving a rule or a command ends that rule or command only; the rest of
// the menus keep working.
template <typename Work>
void guarded(const QString& what, Work work) {
  try {
    work();
  } catch (const std::exception& error) {
    Logging::LogError(
        QStringLiteral("Exception in %1: %2").arg(what, QString::fromUtf8(error.what())));
  } catch (...) {
    Logging::LogError(QStringLiteral("Exception in %1").arg(what));
  }
}

// A readiness test that fails counts as not ready.
bool isReady(const Menu::Ready& ready, const QString& itemName) {
  if (!ready) return true;
  bool answer = false;
  guarded(QStringLiteral("the readiness of the menu item ") + itemName, [&] { answer = ready(); });
  return answer;
}

// What choosing an item reaches: its handler, whether it can act, and whether it enables
// its item itself (a text field's Edit commands do, whatever the item's automatic enabling).
struct Reached {
  Menu::Handler run;
  bool ready = false;
  bool enablesItself = false;
  explicit operator bool() const { return bool(run); }
};

Reached reach(const QString& itemName) {
  const QString key = itemName.toLower();
  QWidget* focus = QApplication::focusWidget();
  for (QObject* owner : answerers()) {
    const auto found = registry().find(owner);
    if (found != registry().end()) {
      const auto handler = found->second.handlers.constFind(key);
      if (handler != found->second.handlers.constEnd())
        return {handler->handler, isReady(handler->ready, itemName), false};
    }
    if (owner && owner == focus) {
      if (std::optional<TextFieldCommand> command = TextFieldCommandFor(focus, itemName))
        return {command->run, command->ready, true};
    }
  }
  return {};
}

QString captionOf(const MenuItemSpec& spec) {
  // Taken once, in the user's language, when the bar is built.
  return spec.localized ? spec.localized({}) : QString::fromUtf8(spec.caption);
}

QAction::MenuRole roleOf(const MenuItemSpec& spec) {
  switch (spec.kind) {
    case MenuItemKind::Ordinary: return QAction::NoRole;
    case MenuItemKind::ApplicationMenu:
      return QLatin1String(spec.name) == QLatin1String("EditAboutQuillstoneScheduler")
                 ? QAction::AboutRole
                 : QAction::ApplicationSpecificRole;
    case MenuItemKind::Preferences: return QAction::PreferencesRole;
    case MenuItemKind::Quit: return QAction::QuitRole;
  }
  return QAction::NoRole;
}

// Windows that show actions they are given, or that come and go with a click: the bar's
// items are never attached to them.
bool showsItsActions(const QWidget* window) {
  const Qt::WindowType type = window->windowType();
  return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
         type == Qt::Desktop || qobject_cast<const QMenu*>(window) ||
         qobject_cast<const QMenuBar*>(window) || qobject_cast<const QToolBar*>(window) ||
         window->contextMenuPolicy() == Qt::ActionsContextMenu;
}

// Runs the enabling rules when a key that is an item's shortcut comes, before the
// shortcut is looked up. A filter of its own: the bar's own filter serves its keyboard
// navigation, which installs and removes itself on the application.
// Qt fires an action's shortcut only while a widget holding the action is visible, and
// only the main window holds the bar; so the items are also attached to every other
// window as it shows, and their shortcuts work whichever window is frontmost, also with
// the main window hidden.
class ShortcutWatcher : public QObject {
 public:
  ShortcutWatcher(Menu* menu, QList<int> keys, QList<QAction*> items)
      : QObject(menu), menu_(menu), keys_(std::move(keys)), items_(std::move(items)) {
    qApp->installEventFilter(this);
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible()) attachTo(window);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
      if (keys_.contains(pressed.toCombined())) menu_->EnableMenuItems();
    } else if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow()) attachTo(widget);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void attachTo(QWidget* window) {
    if (items_.isEmpty() || window == menu_->mainWindow()) return;
    if (showsItsActions(window) || window->actions().contains(items_.first())) return;
    window->addActions(items_);
  }

  Menu* menu_;
  QList<int> keys_;
  QList<QAction*> items_;
};

}  // namespace

Menu& Menu::instance() {
  QPointer<Menu>& menu = sharedMenu();
  if (!menu) menu = new Menu;
  return *menu;
}

Menu* Menu::existing() { return sharedMenu().data(); }

void Menu::install(QMainWindow* window) {
  Menu& bar = instance();
  bar.mainWindow_ = window;
  if (window) window->setMenuBar(&bar);
}

Menu::Menu() { Constructor(); }

void Menu::Constructor() {
  Untitled0();
  Untitled1();
  Untitled2();
  Untitled3();
  Untitled4();
  QList<QAction*> items;
  for (QAction* top : actions())
    for (QAction* action : top->menu()->actions())
      if (!action->isSeparator()) items.append(action);
  new ShortcutWatcher(this, shortcutKeys_, items);
}

void Menu::Untitled0() { buildMenu("FileMenu"); }
void Menu::Untitled1() { buildMenu("EditMenu"); }
void Menu::Untitled2() { buildMenu("ViewMenu"); }
void Menu::Untitled3() { buildMenu("WindowMenu"); }
void Menu::Untitled4() { buildMenu("HelpMenu"); }

void Menu::buildMenu(const char* menuName) {
  QMenu* menu = nullptr;
  for (const MenuSpec& spec : MenuSpecs()) {
    if (qstrcmp(spec.name, menuName) != 0) continue;
    menu = addMenu(QString::fromUtf8(spec.caption));
    menu->setObjectName(QString::fromUtf8(spec.name));
    menu->menuAction()->setObjectName(menu->objectName());
    menus_.insert(menu->objectName().toLower(), menu);
    items_.insert(menu->objectName().toLower(), menu->menuAction());
  }
  connect(menu, &QMenu::aboutToShow, this, &Menu::EnableMenuItems);
  for (const MenuItemSpec& spec : MenuItemSpecs()) {
    if (qstrcmp(spec.menu, menuName) != 0) continue;
    if (!*spec.name) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(captionOf(spec));
    const QString name = QString::fromUtf8(spec.name);
    action->setObjectName(name);
    action->setMenuRole(roleOf(spec));
    action->setProperty("autoEnable", spec.autoEnable);
    if (*spec.shortcut) {
      const QKeySequence keys = ShortcutKeys(QString::fromUtf8(spec.shortcut));
      action->setShortcut(keys);
      action->setShortcutContext(Qt::ApplicationShortcut);
      shortcutKeys_.append(keys[0].toCombined());
    }
    action->setEnabled(spec.autoEnable);
    connect(action, &QAction::triggered, this, [this, name] { choose(name); });
    items_.insert(name.toLower(), action);
  }
}

QAction* Menu::item(const QString& name) const { return items_.value(name.toLower()); }

QMenu* Menu::menu(const QString& name) const { return menus_.value(name.toLower()); }

void Menu::enable(const QString& name, bool enabled) {
  if (QAction* action = item(name)) action->setEnabled(enabled);
}

void Menu::setCaption(const QString& name, const QString& caption) {
  if (QAction* action = item(name)) action->setText(caption);
}

void Menu::setItemVisible(const QString& name, bool visible) {
  if (QAction* action = item(name)) action->setVisible(visible);
}

void Menu::registerHandler(QObject* owner, const QString& itemName, Handler handler, Ready ready) {
  ownerEntry(owner).handlers.insert(itemName.toLower(), {std::move(handler), std::move(ready)});
}

void Menu::unregisterHandler(QObject* owner, const QString& itemName) {
  const auto found = registry().find(ownerKey(owner));
  if (found != registry().end()) found->second.handlers.remove(itemName.toLower());
}

void Menu::registerEnablingRule(QObject* owner, EnablingRule rule) {
  ownerEntry(owner).rules.push_back(std::move(rule));
}

void Menu::resetRegistry() {
  for (auto& [owner, entry] : registry()) QObject::disconnect(entry.ownerGone);
  registry().clear();
}

void Menu::EnableMenuItems() {
  // Items whose automatic enabling is off start disabled; the others follow their handler.
  for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
    QAction* action = it.value();
    if (action->menu()) continue;
    const Reached reached = reach(action->objectName());
    const bool automatic = action->property("autoEnable").toBool() || reached.enablesItself;
    action->setEnabled(automatic && reached && reached.ready);
  }
  for (QObject* owner : answerers()) {
    const auto found = registry().find(owner);
    if (found == registry().end()) continue;
    // A copy: a rule may register handlers or rules of its own.
    const std::vector<EnablingRule> rules = found->second.rules;
    for (const EnablingRule& rule : rules)
      guarded(QStringLiteral("the menu's enabling rules"), [&] { rule(*this); });
  }
  // A rule never enables an item that nothing would answer.
  for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
    QAction* action = it.value();
    if (action->menu() || !action->isEnabled()) continue;
    const Reached reached = reach(action->objectName());
    if (!reached || !reached.ready) action->setEnabled(false);
  }
}

bool Menu::reachable(const QString& itemName) const {
  const Reached reached = reach(itemName);
  return reached && reached.ready;
}

bool Menu::choose(const QString& itemName) {
  const Reached reached = reach(itemName);
  if (!reached || !reached.ready) return false;
  guarded(QStringLiteral("the menu command ") + itemName, reached.run);
  return true;
}

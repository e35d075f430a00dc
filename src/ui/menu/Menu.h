#pragma once

#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QMenu;

// The application's one menu bar: File, Edit, View, Window and Help, every item found by
// its name. Commands are bound to item names (any case) by their owners: the handler of
// the focused control (or a widget holding it) wins, then the frontmost window's, then the
// application's. An item is enabled only while a handler for it can be reached and is
// ready; the enabling rules run before a menu opens and before a shortcut fires.
class Menu : public QMenuBar {
  Q_OBJECT
 public:
  using Handler = std::function<void()>;
  // Whether a handler can act now; an empty one always can.
  using Ready = std::function<bool()>;
  // An owner's enabling rule: enables items whose automatic enabling is off, changes
  // captions and visibility. Rules run focused control first, then the frontmost
  // window's, then the application's.
  using EnablingRule = std::function<void(Menu&)>;

  // The shared bar, built on first use (a QApplication must exist).
  static Menu& instance();
  // The shared bar when one exists, else nullptr; never builds one (the bar goes with its
  // window, and late in quit a new one must not be made).
  static Menu* existing();
  // Makes the bar the window's menu bar; the window is the main window from then on.
  static void install(QMainWindow* window);
  QMainWindow* mainWindow() const { return mainWindow_; }

  // owner: a control, a window, or the application object (qApp; nullptr means it too).
  // A handler registered again for the same owner and name replaces the first; handlers
  // go when their owner is destroyed.
  static void registerHandler(QObject* owner, const QString& itemName, Handler handler,
                              Ready ready = {});
  static void unregisterHandler(QObject* owner, const QString& itemName);
  static void registerEnablingRule(QObject* owner, EnablingRule rule);
  // Forgets every handler and rule (tests).
  static void resetRegistry();

  // The item or top-level menu item of that name (any case); nullptr for none.
  QAction* item(const QString& name) const;
  QMenu* menu(const QString& name) const;
  // For enabling rules: items of these names that do not exist are left alone.
  void enable(const QString& name, bool enabled = true);
  void setCaption(const QString& name, const QString& caption);
  void setItemVisible(const QString& name, bool visible);

  // Applies the enabling rules now.
  void EnableMenuItems();
  // Runs the handler that choosing the item reaches; false when none is reached or it is
  // not ready, which is when the item is disabled.
  bool choose(const QString& itemName);
  // Whether choosing the item would reach a ready handler.
  bool reachable(const QString& itemName) const;

 private:
  Menu();
  void Constructor();
  // One per menu, File to Help.
  void Untitled0();
  void Untitled1();
  void Untitled2();
  void Untitled3();
  void Untitled4();
  void buildMenu(const char* menuName);

  QPointer<QMainWindow> mainWindow_;
  QHash<QString, QAction*> items_;  // by lower-case name
  QHash<QString, QMenu*> menus_;
  QList<int> shortcutKeys_;  // every item's key combination, to spot a shortcut coming
};

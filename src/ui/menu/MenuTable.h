#pragma once

#include <QKeySequence>
#include <QString>
#include <span>

// The fixed contents of the menu bar: its five menus and every item in them, in the
// order they are built.

// Where an item is shown: in its menu, or as one of the application's own items (About,
// Check for update, Preferences, Quit), which other desktops keep in an application menu.
enum class MenuItemKind { Ordinary, ApplicationMenu, Preferences, Quit };

struct MenuSpec {
  const char* name;
  const char* caption;
};

struct MenuItemSpec {
  const char* menu;                               // the name of the menu that holds the item
  const char* name;                               // empty for a separator
  const char* caption;                            // a fixed caption, or nullptr for a localised one
  QString (*localized)(const QString& language);  // the localised caption's text function
  const char* shortcut;                           // "Cmd+Shift+B" and the like; empty for none
  bool autoEnable;  // enabled whenever a handler for it can be reached
  MenuItemKind kind;
};

// The menus, File to Help.
std::span<const MenuSpec> MenuSpecs();
// Every item of every menu, separators included, menu after menu.
std::span<const MenuItemSpec> MenuItemSpecs();

// The keys of a shortcut as the tables write it: "Cmd" is Ctrl, "Option" Alt, "Control"
// Meta, and the full-screen key "Cmd+Control+F" is F11 as on other desktops.
QKeySequence ShortcutKeys(const QString& shortcut);

#pragma once

#include <QString>

class QWidget;

// The Edit… and New… of the pages' script menus: the user's scripts in the Scripts folder,
// opened in the script editor and made from the application's template.
namespace ui {

// Opens the script with the ScriptEditorCommand setting (a program and its arguments, the
// path added as one more argument, no shell), or without one in the desktop's application
// for the file. Nothing waits for it; a failure is logged.
void openInScriptEditor(const QString& path);

// Opens the script a menu shows by name (the name, then with the script extensions) from
// the Scripts folder, made when missing; logged when there is none.
void editNamedScript(const QString& name);

// The save dialog of New…; the chosen path, or empty after Cancel.
QString chooseNewScript(QWidget* parent, const QString& folder);

// Copies the template into the chosen file and opens it. False when the action ends here
// (no template, a failed write); a file that cannot be opened for writing is passed over.
bool writeFromTemplate(const QString& chosen);

// New… up to the menus' refill: the Scripts folder made, the save dialog, the template
// written and opened, then the lists rescanned at once (and asked again of the
// housekeeping tick), so the new script is listed when the caller refills its menus. The
// chosen path; empty when the action ended before.
QString newScriptFromTemplate(QWidget* parent);

}  // namespace ui

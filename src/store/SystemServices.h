#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/ScriptRunner.h"

// The services that talk to the user or to the operating system: messages, bringing
// the scheduler to the front, revealing files, user scripts and stubborn deletes.
// All run on the main thread.
namespace Module1 {

// A modal message with one "OK" button. Without a window it goes to the error log.
void Alert(const QString& message, const QString& explanation, int icon);
// The same with "Cancel" and "Open Security && Privacy". Without a window it goes to
// the error log.
void AutomationQuestion(const QString& message, const QString& explanation, int icon);

// 8 bytes that name the scheduler's own process.
QByteArray GetCurrentProcess();
// Brings the scheduler's window to the front.
void SetAppToFrontmost();
// Shows the file in the file manager; failures are ignored.
void RevealinFinder(const QString& path);

// The user's scripts: ~/Music/<KVFolder>/Scripts.
QString ScriptsFolder();
// The script `name` of the Scripts folder (made when missing): the name itself, then with
// each script suffix. When one exists it logs the line "<now> Running <label> Applescript:
// <name>" and gives its path; empty (nothing logged) when none does or the name would
// leave the folder (logged).
QString FindNamedAppleScript(const QString& name, const QString& label);
// Runs the user's script `name` from the Scripts folder. Mode 0 waits (up to
// ScriptTimeoutSecs, serving the event loop); any other mode starts it and returns.
void DoNamedAppleScript(const QString& name, int mode, const QString& label);
// Logs what went wrong in a waited-for run of the script `name`: a time-out to both logs,
// a failed start to the error log; nothing for a run that ended.
void LogScriptEnd(const QString& name, const QString& label, const platform::ScriptResult& result);

// Reads the Scripts folder into Module1::Scripts: entry 0 stays empty, then the paths of
// the scripts (".scpt", ".scptd", ".txt", ".applescript", ".sh", any letter case; not
// Quillstone DJ's event scripts, names holding TAB, CR or LF) in name order, case ignored
// and numbers by value. A missing folder is made; one that cannot be read leaves the empty
// list, logged.
void RescanScripts();

// The row of an AppleScript menu's `rows` (row 0 the empty row) that shows the stored script
// name: the name exactly, else case ignored, else a row whose name without its extension is
// equal; -1 for none and for an empty name.
int ScriptMenuRow(const QStringList& rows, const QString& stored);

// Deletes the file, clearing its write protection when a plain delete fails.
void FullyDeleteFile(const QString& path);

}  // namespace Module1

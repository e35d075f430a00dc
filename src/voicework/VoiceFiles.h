#pragma once

#include <QString>

// The folder of voice files the Intros & Outros page works in, and new voice files.
namespace Voicework {

// The folder the page's three menus name: the voice ("Default" or a DJ voice), its
// Intros or Outros folder (made when missing) and the inner folder ("/" the folder
// itself). Refills the inner-folder menu, keeping its choice when it is still there, and
// scans when the page is shown. A kind folder that cannot be made leaves no folder.
void DetermineVoiceworkFolder();

// Makes the voice file `name` in VoiceworkFolder from the template, never over an
// existing file: a hard link from a work copy; where the file system refuses links, a
// rename that refuses to replace, else an exclusive create and copy. The file takes the
// umask. Labels it by the kind menu (2 intros, 6 outros) and opens it in the audio editor
// (asking for one first when none is set). Work copies that killed Adds left go first.
// The new file's path; empty when nothing was made (logged).
QString CopyInVoiceFile(const QString& name);

// The Add command of a key column (2 to 6) for its cell text: the first of the key's ten
// names that the folder does not hold now, made by CopyInVoiceFile. Empty when all ten
// are taken or nothing was made (logged).
QString AddVoiceFile(int column, const QString& text);

// The file the track player was opened for (empty: none); whoever opens tplayer sets it.
extern QString tplayerFile;

// Sets the ramp of the track file at `path` to the player position `seconds`: field 1 of
// its block alone (a file without a block gets one of zeros), the database row of its
// URL too when there is one. The new Ramp cell text; empty when nothing was written.
QString SetRampOf(const QString& path, double seconds);
// The Set command: for the selected row only when it is the selected track and the track
// player was opened for that file; then its Ramp cell. The cell text, or empty.
QString SetRampAtPlayer();

}  // namespace Voicework

namespace Module1 {

// Asks for an audio editor; its name (the desktop entry's, less ".desktop") goes to
// AudioEditor1 (slot 1) or AudioEditor2 (slot 2). False when cancelled or no window asks.
bool SelectAudioEditor(int slot);
// Opens the file in the application; a failure is logged, never passed on.
void OpenAudioFileWithApp(const QString& app, const QString& path);

}  // namespace Module1

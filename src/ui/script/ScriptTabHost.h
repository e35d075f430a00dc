#pragma once

class FormatSegment;

// What the script tab asks of the page that holds it: the program whose script it shows,
// the program's length as its menu shows it, and the playlist audit.
class ScriptTabHost {
 public:
  virtual ~ScriptTabHost() = default;

  // The one program selected in the program list; nullptr while none or several are.
  virtual FormatSegment* scriptProgram() = 0;
  // The row of the program-length menu, -1 when none is chosen.
  virtual int programLengthRow() = 0;
  // Marks the programs and script rows that name playlists the library no longer has.
  virtual void AuditPlaylists() = 0;
};

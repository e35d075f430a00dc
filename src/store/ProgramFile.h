#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class FormatSegment;

// One program definition file per program in the Schedule folder: its name, and the
// reader (FormatSegment::SaveSettings, declared with the record, is the writer).
namespace Module1 {

// The folder of the program definition files: ~/Music/<KVFolder>/Schedule.
QString ScheduleFolder();

// "005 - Rock:Pop Hour": the number with at least three digits (more when it needs
// them), " - ", and the name with "/" as ":", kept to one component of the folder.
// "%", ":", control characters and a last "~" (an editor's backup mark) are written as
// %XX, so that every name reads back exactly; a name without them is written as it is.
QString ProgramFileName(int number, const QString& name);
// The name as ProgramFileName writes it, before "/" becomes ":" and the cut to 255 bytes.
QString EscapedNameInFile(const QString& name);

// Numbers above this are not given a slot of their own: a stray file name must not
// grow the set to millions of programs.
constexpr int kMaxProgramNumber = 9999;

// What a file name says: the leading digits before " - " and the name after, with ":"
// back to "/" and the escapes ProgramFileName writes read back. None when the name does not begin
// that way. A number too long to hold reads as kMaxProgramNumber + 1.
struct ProgramFileTitle {
  int number = 0;
  QString name;
};
std::optional<ProgramFileTitle> ParseProgramFileName(const QString& fileName);

enum class SegmentRead {
  Read,        // the file was read into a record
  PassedOver,  // not a program definition file, or no slot for it
  Failed,      // a program file that could not be read; logged
};

// One file read on its own, before it has a slot: the record when it was read, and why
// it was passed over or failed otherwise.
struct ProgramFileRead {
  SegmentRead outcome = SegmentRead::PassedOver;
  std::shared_ptr<FormatSegment> record;
  std::optional<ProgramFileTitle> title;
  QString reason;
};

// Reads a file as set mode does (a new record, name from the file name), without putting
// it into the set and without logging why it was not read (faults inside a file that is
// read are still logged); myIndex is left for the caller to set.
ProgramFileRead ReadProgramFile(const QString& filePath);

// Start slots a program can have; longer start-time and day-mask lists are cut there.
constexpr int kMaxStartSlots = 48;

// ReadASegment with its outcome. In set mode a record whose slot is taken or whose
// number is too large goes to the end of the set (logged).
SegmentRead ReadSegmentFile(int index, const QString& filePath);

// Reads one program definition file. index -1 (set mode): the slot comes from the
// file name and gets a new record; index 0 or more (in-place mode): the file is read
// over the record in that slot without resetting it.
void ReadASegment(int index, const QString& filePath);

}  // namespace Module1

#include "store/ProgramCopy.h"

namespace ProgramCopy {

std::shared_ptr<FormatSegment> NewProgram(int index) {
  auto program = std::make_shared<FormatSegment>();
  program->myIndex = index;
  program->daysoftheweek = QStringLiteral("_______");
  program->Lengthmins = 60;
  program->name = kNewProgramName;
  program->starttime = QStringLiteral("0");
  program->preferenceset.clear();
  return program;
}

void CopyTimes(const FormatSegment& source, FormatSegment& copy) {
  copy.daysoftheweek = source.daysoftheweek;
  copy.Lengthmins = source.Lengthmins == 0 ? 60 : source.Lengthmins;
  copy.name = source.name;
  copy.starttime = source.starttime;
  // The dates are values: changing the copy's never changes the source's.
  copy.StartDate = source.StartDate;
  copy.StopDate = source.StopDate;
}

void CopySettings(const FormatSegment& source, FormatSegment& copy) {
  copy.Script = source.Script;
  copy.artistsepmin = source.artistsepmin;
  copy.AlbumSepMin = source.AlbumSepMin;
  copy.TitleSepMin = source.TitleSepMin;
  copy.preferenceset = source.preferenceset;
  copy.ProgramFileCopy = source.ProgramFileCopy;
  copy.ProgramTo = source.ProgramTo;
  copy.colorLabel = source.colorLabel;
  copy.enabled = source.enabled;
  copy.Display = source.Display;
}

void CopyPlaylistAndNotes(const FormatSegment& source, FormatSegment& copy) {
  copy.PlayiTunesPlaylist = source.PlayiTunesPlaylist;
  copy.GlobalRotated = source.GlobalRotated;
  copy.Notes = source.Notes;
}

std::shared_ptr<FormatSegment> CopyOf(const FormatSegment& source) {
  auto copy = std::make_shared<FormatSegment>();
  CopyTimes(source, *copy);
  CopySettings(source, *copy);
  CopyPlaylistAndNotes(source, *copy);
  return copy;
}

}  // namespace ProgramCopy

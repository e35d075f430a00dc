/*
 * Checks how ProgramCopy makes program records, either new ones with fixed values or copies of an
 * existing one. A copy is built in stages, CopyTimes, CopySettings and CopyPlaylistAndNotes, each
 * of which writes its own group of fields. Fields outside the copied set keep the defaults of a
 * fresh record. The tests start from a source that differs from a fresh record throughout, so a
 * forgotten field and a wrongly copied one both show.
 */
#include <gtest/gtest.h>

#include "store/ProgramCopy.h"
#include "support/QtPrinters.h"

namespace {

// A source whose every field differs from a fresh record's.
FormatSegment fullSource() {
  FormatSegment s;
  s.daysoftheweek = "SMTWTFS/_M_____";
  s.Lengthmins = 45;
  s.name = "Morning/Drive";
  s.starttime = "12/14";
  s.StartDate = 1.0e9;
  s.StopDate = 2.0e9;
  s.Script = "Rock\t1\r";
  // The three separations differ from each other, so two fields swapped in the copy would be
  // noticed.
  s.artistsepmin = 61;
  s.AlbumSepMin = 62;
  s.TitleSepMin = 63;
  s.preferenceset = "Weekend";
  s.ProgramFileCopy = "/tmp/copy.kvprg";
  s.ProgramTo = 2;
  s.colorLabel = {1, 2, 3};
  // A fresh record is enabled, so only false can show that the value was copied.
  s.enabled = false;
  s.Display = false;
  s.PlayiTunesPlaylist = "Rotation";
  s.GlobalRotated = true;
  s.Notes = "line one\rline two";
  s.DJVoiceFolder = "Anna";
  s.PreScheduleScriptName = "pre.scpt";
  s.PostScheduleScriptName = "post.scpt";
  s.SilSenProf = "Night";
  s.PlayRotatediniTunes = true;
  s.myIndex = 7;
  return s;
}

}  // namespace

TEST(ProgramCopy, newProgramHasTheFixedValuesAndFreshDefaults) {
  const auto p = ProgramCopy::NewProgram(3);
  const FormatSegment fresh;
  EXPECT_EQ(p->myIndex, 3);
  EXPECT_EQ(p->name, "Program");
  EXPECT_EQ(p->starttime, "0");
  EXPECT_EQ(p->daysoftheweek, "_______");
  EXPECT_EQ(p->Lengthmins, 60);
  EXPECT_TRUE(p->preferenceset.isEmpty());
  EXPECT_EQ(p->colorLabel, (RGBColor{0x99, 0xCC, 0xE2}));
  EXPECT_TRUE(p->enabled);
  EXPECT_TRUE(p->Display);
  // Tests whether a date is present, not whether it is zero.
  EXPECT_FALSE(p->StartDate || p->StopDate);
  EXPECT_EQ(p->Script, fresh.Script);
  // These texts say the same as the record above: "60 Mins" for a length of 60, and seven blanks
  // with 12:00 AM for the day mask and start slot 0.
  EXPECT_EQ(ProgramCopy::kNewProgramName, "Program");
  EXPECT_EQ(ProgramCopy::kNewProgramLength, "60 Mins");
  EXPECT_EQ(ProgramCopy::kNewProgramTimes, "_______ 12:00 AM");
}

TEST(ProgramCopy, copyTakesTheTableFieldsAndResetsTheRest) {
  const FormatSegment s = fullSource();
  const auto c = ProgramCopy::CopyOf(s);
  EXPECT_EQ(c->daysoftheweek, s.daysoftheweek);
  EXPECT_EQ(c->Lengthmins, 45);
  EXPECT_EQ(c->name, s.name);
  EXPECT_EQ(c->starttime, s.starttime);
  EXPECT_EQ(c->StartDate, s.StartDate);
  EXPECT_EQ(c->StopDate, s.StopDate);
  EXPECT_EQ(c->Script, s.Script);
  EXPECT_EQ(c->artistsepmin, 61);
  EXPECT_EQ(c->AlbumSepMin, 62);
  EXPECT_EQ(c->TitleSepMin, 63);
  EXPECT_EQ(c->preferenceset, s.preferenceset);
  EXPECT_EQ(c->ProgramFileCopy, s.ProgramFileCopy);
  EXPECT_EQ(c->ProgramTo, 2);
  EXPECT_EQ(c->colorLabel, s.colorLabel);
  EXPECT_FALSE(c->enabled);
  EXPECT_FALSE(c->Display);
  EXPECT_EQ(c->PlayiTunesPlaylist, s.PlayiTunesPlaylist);
  EXPECT_TRUE(c->GlobalRotated);
  EXPECT_EQ(c->Notes, s.Notes);
  // Not taken from the source.
  EXPECT_TRUE(c->DJVoiceFolder.isEmpty());
  EXPECT_TRUE(c->PreScheduleScriptName.isEmpty());
  EXPECT_TRUE(c->PostScheduleScriptName.isEmpty());
  EXPECT_TRUE(c->SilSenProf.isEmpty());
  EXPECT_FALSE(c->PlayRotatediniTunes);
  // The source's 7 is its own place in a set, so the copy does not take it over.
  EXPECT_EQ(c->myIndex, 0);
}

TEST(ProgramCopy, copyStagesTakeOnlyTheirFields) {
  const FormatSegment s = fullSource();
  FormatSegment c;
  // After each of the first two stages, fields of a later stage are checked to be untouched, so a
  // field copied too early fails here.
  ProgramCopy::CopyTimes(s, c);
  EXPECT_EQ(c.name, s.name);
  EXPECT_TRUE(c.Script.isEmpty());
  EXPECT_TRUE(c.enabled);
  ProgramCopy::CopySettings(s, c);
  EXPECT_EQ(c.Script, s.Script);
  EXPECT_FALSE(c.enabled);
  EXPECT_TRUE(c.Notes.isEmpty());
  EXPECT_FALSE(c.GlobalRotated);
  ProgramCopy::CopyPlaylistAndNotes(s, c);
  EXPECT_EQ(c.Notes, s.Notes);
}

TEST(ProgramCopy, zeroLengthBecomesSixtyAndNoDatesStayNone) {
  FormatSegment s;
  // Zero stands for no length given and becomes the default hour, while another length such as 45
  // is copied as it is.
  s.Lengthmins = 0;
  const auto c = ProgramCopy::CopyOf(s);
  EXPECT_EQ(c->Lengthmins, 60);
  EXPECT_FALSE(c->StartDate.has_value());
  EXPECT_FALSE(c->StopDate.has_value());
}

TEST(ProgramCopy, datesAreSeparateValues) {
  FormatSegment s = fullSource();
  const auto c = ProgramCopy::CopyOf(s);
  *c->StartDate += 86400;
  // One date is moved by a day (86400 seconds) and the other removed. The source keeps both, as
  // each record holds its own values.
  c->StopDate.reset();
  EXPECT_EQ(s.StartDate, 1.0e9);
  EXPECT_EQ(s.StopDate, 2.0e9);
}

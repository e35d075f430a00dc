#pragma once

#include <QString>
#include <QtGlobal>

class FormatSegment;

// One item of a built program as Quillstone DJ reads it: 14 fields joined by TAB and
// ended by CR. Every field is written with TAB as "<tab>" and CR/LF as a blank, so
// outside text (tags, feeds) can never add a field or a line.
struct ItemLine {
  QString kind = QStringLiteral("1");           // "1" audio file, a flight's serial, "podcast:…"
  QString location;                             // "file:" URL or "kvdjp:" bundle path
  QString voiceOver = QStringLiteral("false");  // tracks write "True"/"False"
  qint64 interruptTime = -1;  // seconds from midnight of the build's day; -1 follows on
  QString marks;              // "", "ID", "1", "2", "ID1", "ID2"
  QString preferenceSet;      // set by appendTo on the first line of a list
  QString appleScript;
  QString artist;
  QString album;
  QString title;
  QString persistentID;
  QString studioTimer;
  QString streamProfile;
  QString programAndStart;

  // The line with its CR.
  QString text() const;
  // Appends the line to the program's item list. The line that opens the list carries
  // the program's preference set; every later line leaves field 6 empty.
  void appendTo(FormatSegment& program);

  // A value made safe for one field: TAB as "<tab>", each line end as one blank.
  static QString fieldText(const QString& value);
  // Field 14 for a program: its name, a blank and the time text of its start slot.
  static QString programAndStartOf(const FormatSegment& program);
  // Field n (from 1) of an item line, the line's CR not included; empty beyond the end.
  // Field 14 is everything after the 13th TAB. Every reader of TAB-separated lines from
  // Quillstone DJ takes its fields so.
  static QString field(const QString& line, int n);
};

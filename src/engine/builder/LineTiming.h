#pragma once

#include <QString>
#include <QStringList>

// The interrupt, minimum and maximum times of one script line, and whether the build has
// already passed the time that the script aims at from that line on.
namespace engine::builder {

struct LineTimes {
  double totaltime = 0;    // the running position, moved to an interrupt time
  int interruptTime = -1;  // seconds of the day, -1 for none
  int minsecs = -1;        // seconds from the program start, -1 for none
  int maxsecs = 44100;
  bool filltoid = false;  // a top-of-hour line
  int TOTHSecs = 0;       // its top-of-hour point; set only on a top-of-hour line
  bool skipped = false;   // the line gives way to a later line's time
};

// The times of line `line` of `segs` for the running position and the start slot.
LineTimes TimeLine(const QStringList& segs, int line, double totaltime, int slot);

// The top of the hour nearest to a running position, in seconds from the program start
// (halfway goes to the later one); the program starts on the hour for an even slot.
int NearestTopOfHour(double totaltime, int slot);

}  // namespace engine::builder

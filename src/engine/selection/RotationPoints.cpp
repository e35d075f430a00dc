/*
 * Hands out the next position of a playlist's rotation, entering the playlist at position 0 when
 * its name is not yet known.
 */
#include "store/FormatSegment.h"

// With `noLoop` a rotation at its end answers -1 instead of starting again.
int FormatSegment::FindRotationPoint(const QString& playlistName, int count, bool noLoop) {
  for (qsizetype i = 0; i < playlistrotationName.size(); ++i) {
    if (playlistrotationName[i].compare(playlistName, Qt::CaseInsensitive) != 0) continue;
    const int current = playlistrotationCurrent[i];
    if (current < playlistrotationTotal[i]) {
      playlistrotationCurrent[i] = current + 1;
      return current + 1;
    }
    if (noLoop) return -1;
    playlistrotationCurrent[i] = 0;
    return 0;
  }
  playlistrotationName.append(playlistName);
  playlistrotationCurrent.append(0);
  // The last position is stored, so a count of 3 gives 0, 1, 2 and then 0 again.
  playlistrotationTotal.append(count - 1);
  return 0;
}

// The reader of the track-properties trailer: the input is an audio file's bytes.
#include <QDir>
#include <QUrl>

#include "FuzzSupport.h"
#include "engine/timing/TrackProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUp();
  const QString path = qEnvironmentVariable("QUILLSTONE_HOME") + "/Music/trailer.mp3";
  if (!fuzz::writeInput(path, data, size)) return 0;
  TrackProperties values;
  QString error;
  SaveRestoreResources::ReadProperties(path, values, &error);
  QString native;
  SaveRestoreResources::FindTrailerOfURL(QUrl::fromLocalFile(path).toString(), &native);
  TrackProperties::fromText(fuzz::input(data, size));
  return 0;
}

/*
 * Finds the audio for spoken clock times and for the "Up Next" spot of a segment, and falls back
 * to a bundled stub file where no recording fits. GetTimeStub only returns a URL and leaves adding
 * the item to its caller. The "Up Next" work takes two steps that meet in one file on disk:
 * CreateUpNextAudio puts the segment's recording or the stub at "Up Next.aif", and GetUpNext
 * appends whatever file lies there to the program and returns its played seconds.
 * CreateUpNextAudio therefore has to run first for the item to match the segment.
 */
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "engine/output/ItemLine.h"
#include "engine/timing/TrackTiming.h"
#include "engine/voice/VoiceInserts.h"
#include "log/Logging.h"
#include "platform/Calendar.h"
#include "platform/Folders.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "store/PathComponent.h"
#include "store/SafeFile.h"

namespace {

QString dataFolder() {
  return platform::Folders::data(platform::SpecialFolder::Music, Module1::KVFolder);
}

// The first listed regular file of the folder whose name matches one of `names`.
QString listedFile(const QString& folder, const QStringList& names) {
  // The order of `names` is the order of preference. A match that is no regular file, such as a
  // folder, is passed over and the search goes on.
  const engine::voice::FolderListing& listing = engine::voice::Listing(folder);
  for (const QString& name : names)
    for (const QString& real : listing.find(name)) {
      const QString path = folder + u'/' + real;
      if (QFileInfo(path).isFile()) return path;
    }
  return {};
}

QString two(int n) { return QString::number(n).rightJustified(2, u'0'); }

// The announcement of a clock time in the folder, by the twelve names in their order.
QString announcementFor(const QString& folder, int hour, int minute) {
  // For 15:05 the bases are tried as 1505-vo, 0305-vo, 1505, 0305, xx05-vo, xx05, so a recording
  // for any hour comes last. The twelve-hour form of noon and midnight is 00, not 12: at 12:05 the
  // second base is 0005-vo.
  const QString mm = two(minute);
  const QString h24 = two(hour) + mm;
  const QString h12 = two(hour % 12) + mm;
  const QString xx = QStringLiteral("xx") + mm;
  for (const QString& base : {h24 + QStringLiteral("-vo"), h12 + QStringLiteral("-vo"), h24, h12,
                              xx + QStringLiteral("-vo"), xx}) {
    const QString found =
        listedFile(folder, {base + QStringLiteral(".aif"), base + QStringLiteral(".aiff")});
    if (!found.isEmpty()) return found;
  }
  return {};
}

QString timeStubPath() {
  const QString stub = platform::Folders::resource(QStringLiteral("TimeStub.aif"));
  return QFileInfo(stub).isFile() ? stub : QString();
}

}  // namespace

QString FormatSegment::GetTimeStub() {
  const QString voice = engine::voice::VoiceFolder(DJVoiceFolderByLine, DJVoiceFolder);
  if (voice.isEmpty()) {
    // The announcement keeps its place with the stub; the build goes on.
    const QString message =
        QStringLiteral("The voice folder for the time announcement could not be made or used (") +
        (DJVoiceFolderByLine.isEmpty() ? DJVoiceFolder : DJVoiceFolderByLine) + u')';
    engine::voice::LogBoth(message);
  } else {
    const QString folder = voice + QStringLiteral("/Time Announce");
    if (QFileInfo(folder).isDir()) {
      // Seconds are dropped, not rounded: an announcement due at 14:59:50 looks for 1459.
      const QTime clock = platform::LocalSeconds::toDateTime(TOTP + totaltime).time();
      const QString found = announcementFor(folder, clock.hour(), clock.minute());
      if (!found.isEmpty()) return engine::fileURL(found);
    }
  }
  const QString stub = timeStubPath();
  return stub.isEmpty() ? QString() : engine::fileURL(stub);
}

void FormatSegment::CreateUpNextAudio() {
  try {
    const QString key = PathComponent(name, u'-');
    const QString upNext = dataFolder() + QStringLiteral("/Up Next");
    const QString programs = upNext + QStringLiteral("/Programs");
    if (!engine::voice::EnsureVoiceFolder(programs)) {
      engine::voice::LogBoth(QStringLiteral("The folder ") + programs +
                             QStringLiteral(" could not be created"));
      return;
    }
    QString source;
    if (!key.isEmpty()) source = listedFile(programs, {key + QStringLiteral(".aif")});
    if (source.isEmpty() && !key.isEmpty())
      source = listedFile(programs, {key + QStringLiteral(".aiff")});
    // Noted before the stub can take the place of `source`, because the log line at the end tells
    // the two cases apart.
    const bool own = !source.isEmpty();
    if (!own) source = timeStubPath();
    // With neither a recording nor a stub, the "Up Next.aif" already there stays as it is.
    if (source.isEmpty()) return;

    // Copied whole and renamed into place, so Quillstone DJ never plays a half file and
    // a failed copy leaves the earlier one.
    QFile in(source);
    QString error;
    QByteArray bytes;
    bool copied = store::openRegularFile(in, &error);
    if (copied) {
      bytes = in.readAll();
      // readAll reports no failure itself; without this test a partly read file would be written
      // as a whole one.
      copied = in.error() == QFileDevice::NoError;
      if (!copied) error = in.errorString();
    }
    if (copied)
      copied = store::writeFileSafely(upNext + QStringLiteral("/Up Next.aif"), bytes, &error);
    if (!copied) {
      engine::voice::LogBoth(
          QStringLiteral("\"Up Next.aif\" could not be updated for the segment ") + key +
          QStringLiteral(": ") + error);
      return;
    }
    Logging::LogIt((own ? QStringLiteral("<time>Found and updated \"Up Next.aif\" audio file for "
                                         "the segment ")
                        : QStringLiteral("<time>Placed silent \"Up Next.aif\" audio file for the "
                                         "segment ")) +
                   key);
  } catch (const std::exception& error) {
    Logging::LogQuietFailure(QStringLiteral("Updating \"Up Next.aif\""), error);
  }
}

// A result of 0 does not prove that nothing was added, since the item is appended before its
// duration is worked out.
double FormatSegment::GetUpNext() {
  try {
    const QString upNext = dataFolder() + QStringLiteral("/Up Next");
    if (!platform::Folders::ensure(upNext)) return 0;
    const QString file = upNext + QStringLiteral("/Up Next.aif");
    if (!QFileInfo(file).isFile()) return 0;
    QString location = engine::fileURL(file);
    if (bundleFiles) location = BundleURL(location, false);
    ItemLine item;
    item.location = location;
    item.appleScript = applescript;
    item.programAndStart = ItemLine::programAndStartOf(*this);
    item.appendTo(*this);
    Logging::LogIt(QStringLiteral("<time>Added Up Next ") + file);
    // Takes the native path, not `location`, which may be a bundle URL by now. The 5 seconds count
    // only when audio files are not opened for their times. A file without a trailer still loses
    // the program's overlap: 5 s with an overlap of 2 s gives 3 s.
    return GetRealDuration(file, 5.0, true);
  } catch (const std::exception& error) {
    Logging::LogQuietFailure(QStringLiteral("Adding \"Up Next.aif\""), error);
    return 0;
  }
}

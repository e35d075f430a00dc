/*
 * Checks the 256-byte properties block that a track file carries at its end, and the play times
 * worked out from it. The first half builds files byte by byte and runs WriteProperties,
 * ReadProperties and FindTrailerAt on them. The block is looked for in two places, the last 256
 * bytes or the 256 bytes before a 128-byte ID3v1 tag. The second half puts known field texts into
 * such blocks and follows them through GetRampTime, GetInOutReduction and GetRealDuration, which
 * turn tenths of a second into a ramp, a reduction in milliseconds and a played length in seconds.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/EngineStation.h"
#include "engine/timing/TrackProperties.h"
#include "engine/timing/TrackTiming.h"
#include "settings/PreferenceValues.h"
#include "store/FormatSegment.h"
#include "store/Module1.h"
#include "support/AudioFixtures.h"
#include "support/FileSizeLimit.h"

using SaveRestoreResources::ReadProperties;
using SaveRestoreResources::TrailerStatus;
using SaveRestoreResources::WriteProperties;

namespace {

const QByteArray kAudio(1000, 'a');

// Exactly 128 bytes, the fixed size of an ID3v1 tag: 3 for the mark and 125 of filler.
QByteArray id3Tag() { return "TAG" + QByteArray(125, 'i'); }

// A block as another writer leaves it: the magic, the text, NULs up to 256 bytes.
QByteArray blockOf(const QByteArray& text, const QByteArray& magic = "KVTP=") {
  // Appending 256 NULs and then cutting gives exactly 256 bytes for a text of any length.
  return (magic + text + QByteArray(256, '\0')).left(256);
}

// The fields not set here stay empty, so comparing a read value with this one also checks that
// nothing slipped into a neighbouring field.
TrackProperties sample() {
  TrackProperties p;
  p.ramp = "125";
  p.start = "5";
  p.stop = "12.5";
  p.chain = "20";
  p.endnote = "cold";
  p.process = "preset 3";
  return p;
}

class TrackPropertiesTest : public EngineStation {
 protected:
  // EXPECT_TRUE and not ASSERT_TRUE, since a fatal assertion cannot be used in a function that
  // returns a value.
  QString file(const QString& name, const QByteArray& content) {
    const QString path = home() + "/" + name;
    EXPECT_TRUE(writeFile(path, content));
    return path;
  }
};

}  // namespace

TEST_F(TrackPropertiesTest, emptyValuesGiveTheMagicNineBarsAndPadding) {
  const QByteArray block = TrackProperties().block();
  // 5 bytes of magic, 9 bars and 242 NULs make up the 256.
  EXPECT_EQ(block, "KVTP=|||||||||" + QByteArray(242, '\0'));
}

TEST_F(TrackPropertiesTest, tooLongValuesAreCutAtTheEndOfTheBlock) {
  TrackProperties p;
  p.process = QByteArray(300, 'p');
  const QByteArray block = p.block();
  ASSERT_EQ(block.size(), 256);
  EXPECT_FALSE(block.contains('\0'));
  // Eight bars stand before this field, so 256 - 5 - 8 = 243 of its 300 bytes fit; the bar that
  // would close it is cut off as well.
  EXPECT_EQ(TrackProperties::fromText(block.mid(5)).process, QByteArray(243, 'p'));
}

// Growth is 256 when a block is added and 0 when an old one is overwritten. A tag stays last, with
// the block placed in front of it. In the block-then-tag case the final 256 bytes begin with the
// magic, so all of them are replaced, including the half that looks like a tag.
TEST_F(TrackPropertiesTest, writerPlacesTheBlockAsTheFileEnds) {
  struct Case {
    const char* name;
    QByteArray content;
    QByteArray expectedEnd;  // what the file ends with after one write
    qint64 growth;
  } cases[] = {
      {"plain.mp3", kAudio, sample().block(), 256},
      {"tagged.mp3", kAudio + id3Tag(), sample().block() + id3Tag(), 256},
      {"old-block.mp3", kAudio + blockOf("1|2|"), sample().block(), 0},
      {"old-block-tag.mp3", kAudio + blockOf("1|") + id3Tag(), sample().block() + id3Tag(), 0},
      // A block at L-256 wins over a tag in the last 128 bytes.
      {"block-then-tag.mp3", kAudio + blockOf("1|").left(128) + id3Tag().left(128),
       sample().block(), 0},
      {"lower-case.mp3", kAudio + blockOf("1|", "kvtp="), sample().block(), 0},
      {"short.mp3", "abc", sample().block(), 256},
      {"short-tag.mp3", id3Tag(), sample().block() + id3Tag(), 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = file(c.name, c.content);
    ASSERT_TRUE(WriteProperties(path, sample()));
    QByteArray after = readFile(path);
    EXPECT_EQ(after.size(), c.content.size() + c.growth);
    EXPECT_TRUE(after.endsWith(c.expectedEnd));
    // The two short files do not begin with the audio filler, so this check does not apply to
    // them.
    if (c.content.startsWith(kAudio)) {
      EXPECT_TRUE(after.startsWith(kAudio));
    }

    // Writing again overwrites in place, and the values read back.
    TrackProperties changed = sample();
    changed.ramp = "7";
    // The first write left a block in one of the two places, so this one must find it there and
    // not add another.
    ASSERT_TRUE(WriteProperties(path, changed));
    EXPECT_EQ(readFile(path).size(), after.size());
    TrackProperties read;
    ASSERT_EQ(ReadProperties(path, read), TrailerStatus::Found);
    EXPECT_EQ(read, changed);
  }
}

TEST_F(TrackPropertiesTest, readerLooksOnlyAtTheTwoPlaces) {
  // Holds values before the calls so that the comparison below can prove a reading that finds
  // nothing leaves its output alone.
  TrackProperties kept = sample();
  const TrackProperties before = kept;
  // A block pushed away from the end by data appended after it is not found.
  const QString moved = file("moved.mp3", kAudio + blockOf("9|9|") + QByteArray(10, 'x'));
  // Ten appended bytes put the start of the block 266 bytes before the end, which is neither
  // place.
  EXPECT_EQ(ReadProperties(moved, kept), TrailerStatus::NotFound);
  // The magic alone is not enough: a file shorter than 256 bytes cannot hold a block.
  const QString tiny = file("tiny.mp3", "KVTP=1|");
  EXPECT_EQ(ReadProperties(tiny, kept), TrailerStatus::NotFound);
  EXPECT_EQ(ReadProperties(home() + "/missing.mp3", kept), TrailerStatus::NotFound);
  EXPECT_EQ(kept, before);
  EXPECT_FALSE(WriteProperties(QString(), sample()));
  // A missing file is not created.
  EXPECT_FALSE(WriteProperties(home() + "/missing.mp3", sample()));
  EXPECT_FALSE(QFile::exists(home() + "/missing.mp3"));
}

TEST_F(TrackPropertiesTest, fewerSeparatorsLeaveTheLastFieldRunningToTheEnd) {
  TrackProperties read;
  const QString path = file("three.mp3", kAudio + blockOf("1|2|3"));
  ASSERT_EQ(ReadProperties(path, read), TrailerStatus::Found);
  // Without a closing bar the third field takes in the padding: 256 less 5 bytes of magic and the
  // 5 of "1|2|3" leaves 246 NULs after the "3".
  EXPECT_EQ(read.stop, "3" + QByteArray(256 - 5 - 5, '\0'));
  EXPECT_TRUE(read.fade.isEmpty());
  EXPECT_TRUE(read.process.isEmpty());
}

// The caller can tell the two apart by the status and the error text; as with a missing block, the
// values passed in stay as they were.
TEST_F(TrackPropertiesTest, unreadableFileIsAFailureNotAMissingBlock) {
  // A folder named like an audio file exists but cannot be read as one.
  const QString path = home() + "/folder.mp3";
  ASSERT_TRUE(QDir().mkpath(path));
  TrackProperties read = sample();
  QString error;
  EXPECT_EQ(ReadProperties(path, read, &error), TrailerStatus::Failed);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(read, sample());
  EXPECT_FALSE(WriteProperties(path, sample()));
}

// A disk that fills while the block is added leaves the file as it was: its audio and
// its ID3v1 tag untouched, nothing added.
TEST_F(TrackPropertiesTest, aWriteThatRunsOutOfSpaceLeavesTheFileAsItWas) {
  for (const QByteArray& content : {kAudio + id3Tag(), kAudio}) {
    const QString path = file("full.mp3", content);
    {
      // Room for 100 more bytes is less than the 256 of a block, so the write fails part of the
      // way through. The inner scope destroys the limit before the file is read back and the next
      // one is written.
      const FileSizeLimit full(content.size() + 100);
      EXPECT_FALSE(WriteProperties(path, sample()));
    }
    EXPECT_EQ(readFile(path), content);
  }
}

// The size a library records for a file only spares asking the file's size: whether it is
// right, a little off or far off, the block found (or not found, or the failure) is the
// one found without it.
TEST_F(TrackPropertiesTest, aRecordedSizeGivesWhatTheFileItselfGives) {
  using SaveRestoreResources::FindTrailerAt;
  // 20000 + 256 + 128 = 20384 bytes, with the block starting at 20000.
  const QByteArray big = QByteArray(20000, 'a') + blockOf("1|2|3|") + id3Tag();
  const QByteArray before = kAudio + blockOf("4|5|6|");
  const QByteArray pushed = kAudio + blockOf("7|8|") + QByteArray(10, 'x');
  const QString folder = home() + "/folder.mp3";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString fifo = home() + "/fifo.mp3";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const std::vector<QString> paths{file("big.mp3", big),
                                   file("before.mp3", before),
                                   file("pushed.mp3", pushed),
                                   file("tiny.mp3", "KVTP=1|"),
                                   file("empty.mp3", ""),
                                   folder,
                                   fifo,
                                   home() + "/missing.mp3"};
  for (const QString& path : paths) {
    const auto plain = FindTrailerAt(QFile::encodeName(path));
    const qint64 size = QFileInfo(path).size();
    // Offsets of 1, 300 and 5000 miss by less than a block, by more than one, and by far; 0 and
    // ten million are wrong for nearly any of these files.
    for (qint64 hint : {size, size - 1, size + 1, size - 300, size + 300, size - 5000, size + 5000,
                        qint64(0), qint64(10'000'000)}) {
      SCOPED_TRACE(path.toStdString() + " " + std::to_string(hint));
      // For the small files subtracting 300 or 5000 goes below zero, which is no size, so the hint
      // is held at 0.
      const auto hinted = FindTrailerAt(QFile::encodeName(path), std::max<qint64>(0, hint));
      EXPECT_EQ(hinted.status, plain.status);
      EXPECT_EQ(hinted.text, plain.text);
      EXPECT_EQ(hinted.error, plain.error);
    }
  }
  // 128 more than the real 20384, so the place in front of a tag would be sought at 20128, inside
  // the block, and the other at 20256, where the tag starts. The block must be found all the same.
  EXPECT_EQ(FindTrailerAt(QFile::encodeName(paths[0]), 20512).status, TrailerStatus::Found);
  // The FIFO has to be reported as a failure, and without waiting for a writer.
  EXPECT_EQ(FindTrailerAt(QFile::encodeName(paths[6]), 0).status, TrailerStatus::Failed);
}

// Timing of a build from the trailer: ramp, reduction and played length.
class TrackTimingTest : public TrackPropertiesTest {
 protected:
  // The text lists the fields in block order, divided by bars: ramp, start trim, end trim, one
  // that these timings do not use, then the overlap.
  QString withTrailer(const QString& name, const QByteArray& text, bool tagged = false) {
    return file(name, kAudio + blockOf(text) + (tagged ? id3Tag() : QByteArray()));
  }
  FormatSegment program;
};

TEST_F(TrackTimingTest, rampComesFromFieldOneInEitherPlace) {
  for (const bool tagged : {false, true}) {
    const QString path = withTrailer(tagged ? "t.mp3" : "p.mp3", "25|0|0|0|0|", tagged);
    // A value left from earlier use, to show that GetRampTime sets the field back to 0.
    program.tone = 4;
    EXPECT_DOUBLE_EQ(program.GetRampTime(engine::fileURL(path)), 2.5) << tagged;
    EXPECT_EQ(program.tone, 0);
  }
  // No trailer, no file and no usable location all mean a ramp of 0.
  EXPECT_EQ(program.GetRampTime(engine::fileURL(file("none.mp3", kAudio))), 0);
  EXPECT_EQ(program.GetRampTime("file:///no/such/file.mp3"), 0);
  EXPECT_EQ(program.GetRampTime("not a url"), 0);
}

TEST_F(TrackTimingTest, reductionSumsTrimsAndOverlapInTenths) {
  program.overlap = 1.5;
  // The first case is 500 + 1200 + 2000 = 3700 ms. An overlap of -10 calls for the program's 1.5
  // s: 500 + 1200 + 1500 = 3200. Fractions of a tenth are dropped, so 5.9 and 12.9 count as 5 and
  // 12 and give 1700, where rounding would give 1900.
  struct Case {
    const char* text;
    bool tagged;
    int expected;
  } cases[] = {
      {"0|5|12|0|20|", false, 3700},    {"0|5|12|0|20|", true, 3700},
      {"0|5|12|0|-10|", false, 3200},    // the program's overlap stands in
      {"0|5.9|12.9|0|0|", false, 1700},  // truncated at each step
      {"0|x|12|0|", false, 1200},        // text reads as 0, a missing field too
  };
  for (const Case& c : cases) {
    const QString path = withTrailer("r.mp3", c.text, c.tagged);
    // The flag matters only for a file without a trailer; with one, both calls must agree.
    EXPECT_EQ(program.GetInOutReduction(engine::fileURL(path), true), c.expected) << c.text;
    EXPECT_EQ(program.GetInOutReduction(engine::fileURL(path), false), c.expected) << c.text;
  }
  // The call leaves the fields it used in the program as numbers, still in tenths for the trims.
  EXPECT_DOUBLE_EQ(program.start, 0);  // the last case's fields
  EXPECT_DOUBLE_EQ(program.stop, 12);
  EXPECT_DOUBLE_EQ(program.chain, 0);
}

TEST_F(TrackTimingTest, fileWithoutTrailerChargesTheDefaultOverlapWhenAsked) {
  program.overlap = 1.5;
  const QString url = engine::fileURL(file("plain.mp3", kAudio));
  EXPECT_EQ(program.GetInOutReduction(url, true), 1500);
  EXPECT_EQ(program.GetInOutReduction(url, false), 0);
  // Stays -1 even when the flag is off and nothing is charged, so it tells a file without a
  // trailer from one whose overlap is 0.
  EXPECT_EQ(program.chain, -1);
  // Locations that are not plain ASCII count as missing files.
  EXPECT_EQ(program.GetInOutReduction("file:///tmp/caf\u00e9.mp3", false), 0);
  // A missing trailer or file is an ordinary case and logs nothing.
  EXPECT_TRUE(errorLog().isEmpty());
}

TEST_F(TrackTimingTest, unreadableFileLogsAndFallsBackToTheOverlap) {
  program.overlap = 2.25;
  const QString folder = home() + "/folder.mp3";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString url = engine::fileURL(folder);
  // After a failure the overlap is charged although the flag is off, unlike for a file that merely
  // has no trailer. A location that is not a local file ends the same way.
  EXPECT_EQ(program.GetInOutReduction(url, false), 2250);
  EXPECT_EQ(program.GetInOutReduction("http://example.com/a.mp3", false), 2250);
  EXPECT_EQ(program.GetRampTime(url), 0);
  const QString log = errorLog();
  EXPECT_TRUE(log.contains("Exception caught trying to get track properties for " + url)) << log;
  EXPECT_TRUE(
      log.contains("Exception caught trying to get track properties for http://example.com/a.mp3"));
}

TEST_F(TrackTimingTest, realDurationIsTheLengthLessTheReduction) {
  program.overlap = 1.5;
  const QString trimmed = withTrailer("trim.mp3", "0|5|12|0|20|");
  const QString plain = file("plain.mp3", kAudio);
  // 200 less 3.7 s of trims and overlap; the plain file below loses just the default 1.5 s, and
  // only when asked.
  EXPECT_DOUBLE_EQ(program.GetRealDuration(trimmed, 200.0, true), 196.3);
  EXPECT_DOUBLE_EQ(program.GetRealDuration(plain, 200.0, true), 198.5);
  EXPECT_DOUBLE_EQ(program.GetRealDuration(plain, 200.0, false), 200.0);
  // A missing file or an empty path counts as no time at all, whatever length was passed in.
  EXPECT_EQ(program.GetRealDuration(home() + "/missing.mp3", 200.0, true), 0);
  EXPECT_EQ(program.GetRealDuration(QString(), 200.0, true), 0);
  // A length of 0 is returned without reading the trailer.
  program.chain = 99;
  EXPECT_EQ(program.GetRealDuration(trimmed, 0, true), 0);
  EXPECT_EQ(program.chain, 99);
}

// The reduction is held between 0 and the track's length, so the result stays from 0 to that
// length. The spot loses 0.5 + 1.2 + 1.5 = 3.2 s of its 1 s and ends at 0; a negative sum takes
// nothing off and leaves 30. In the last case 10 + 20 s is exactly 30, which needs no bound and so
// no log line.
TEST_F(TrackTimingTest, reductionIsBoundedByTheTrackAndLoggedOncePerFile) {
  struct Case {
    const char* name;
    QByteArray trailer;  // none: the file has no trailer
    double overlap;      // the program's, from its preference set
    double length, expected;
  } cases[] = {
      {"huge-trims.mp3", "0|99999999999|99999999999|0|0|", 1.5, 30, 0},
      {"huge-overlap.mp3", "0|0|0|0|-10|", 1e12, 30, 0},
      {"no-trailer.mp3", {}, 1e12, 30, 0},
      {"negative.mp3", "0|-99999999999|0|0|-5000|", 1.5, 30, 30},
      {"spot.mp3", "0|5|12|0|-10|", 1.5, 1.0, 0},  // 3.2 s off a 1 s placeholder
      {"fits.mp3", "0|100|200|0|0|", 1.5, 30, 0},  // exactly the whole track: no bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tests for null, not empty, because the default-made array marks the case without a trailer.
    // Each case needs its own file name, since the log line comes once per file.
    const QString path = c.trailer.isNull() ? file(c.name, kAudio) : withTrailer(c.name, c.trailer);
    program.overlap = c.overlap;
    EXPECT_DOUBLE_EQ(program.GetRealDuration(path, c.length, true), c.expected);
    // The second call must give the same result without adding a second log line.
    EXPECT_DOUBLE_EQ(program.GetRealDuration(path, c.length, true), c.expected);
    EXPECT_EQ(errorLog().count(path), QString(c.name) == "fits.mp3" ? 0 : 1) << errorLog();
  }
  // 2147483.647 s is the largest 32-bit int read as milliseconds: the sum stops there instead of
  // overflowing on an overlap of 1e12 s.
  EXPECT_TRUE(errorLog().contains(
      "Trims and overlap of 2147483.647 seconds do not fit a track of 30.000 seconds; "
      "30.000 seconds counted in file: " +
      home() + "/huge-overlap.mp3"))
      << errorLog();
}

TEST_F(TrackTimingTest, realDurationMeasuresTheFileWhenTheSettingIsOn) {
  const QString wav = home() + "/two-seconds.wav";
  ASSERT_TRUE(testaudio::makeTone(wav, 88200));
  Module1::OpenAudioFilesToGetTimes = true;
  program.overlap = 0.5;
  // The measured 2 s less the overlap of 0.5 s; the 999 passed in is ignored.
  EXPECT_DOUBLE_EQ(program.GetRealDuration(wav, 999.0, true), 1.5);
  // A file that cannot be measured gives 0, whatever its library length.
  const QString broken = file("broken.wav", "RIFF nonsense");
  EXPECT_EQ(program.GetRealDuration(broken, 999.0, true), 0);
}

/*
 * Checks how track values kept in a file's resource fork are read, trimmed and erased; the fork is
 * an extended attribute set on dummy files of 1000 bytes. The fixture writes such a file and sets
 * sample or damaged fork bytes on it, and the tests then call the code and read the attribute back
 * raw through forkOf. Two kinds of refusal are kept apart: a file without a fork is refused
 * silently, a malformed fork with a line in the error log. The last test covers the decision
 * whether a track is to be processed.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <QFile>
#include <QtEndian>
#include <functional>

#include "engine/timing/TrackProperties.h"
#include "log/Logging.h"
#include "platform/ResourceFork.h"
#include "support/TestStation.h"
#include "trackprep/ForkProperties.h"

using platform::ResourceFork;

namespace {

QByteArray dataFile(const char* name) {
  QFile file(QStringLiteral(QS_TEST_DATA "/trackprep/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An absent fork and one above 65536 bytes give the same empty result, since getxattr returns a
// negative count when the buffer is too small.
QByteArray forkOf(const QString& path) {
  const QByteArray file = QFile::encodeName(path);
  char buffer[65536];
  const ssize_t n = ::getxattr(file.constData(), ResourceFork::kAttribute, buffer, sizeof buffer);
  return n < 0 ? QByteArray() : QByteArray(buffer, n);
}

class ForkPropertiesTest : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    // Tries a one-byte fork first: GTEST_SKIP in SetUp keeps the test body from running, so a file
    // system without user attributes shows as skipped tests and not as failures.
    const QString probe = audio("probe.mp3");
    if (!setFork(probe, "x")) GTEST_SKIP() << "this file system refuses user extended attributes";
  }
  QString audio(const QString& name) {
    const QString path = home() + "/" + name;
    EXPECT_TRUE(writeFile(path, QByteArray(1000, 'a')));
    return path;
  }
  // Flags of 0 create the attribute or replace an old one, so a loop can set one fork after
  // another on the same name.
  static bool setFork(const QString& path, const QByteArray& bytes) {
    return ::setxattr(QFile::encodeName(path).constData(), ResourceFork::kAttribute,
                      bytes.constData(), size_t(bytes.size()), 0) == 0;
  }
  QString withFork(const QString& name, const QByteArray& bytes) {
    const QString path = audio(name);
    EXPECT_TRUE(setFork(path, bytes));
    return path;
  }
  QString errorLog() const { return QString::fromUtf8(readFile(Logging::ErrorLogPath())); }
};

}  // namespace

TEST_F(ForkPropertiesTest, readsTheNineStringResourcesByName) {
  TrackProperties values;
  ASSERT_TRUE(SaveRestoreResources::ReadResource(withFork("nine.mp3", dataFile("nine-values.rsrc")),
                                                 values));
  TrackProperties expected;
  expected.ramp = "125";
  expected.start = "5";
  expected.stop = "30";
  expected.fade = "20";
  expected.chain = "50";
  expected.fadein = "5";
  expected.endnote = "cold";
  expected.process = "180:-3:50:36:20";
  // The byte 0xA5 must come through as stored, with no conversion of its text encoding.
  expected.badge = "\xa5 new";
  EXPECT_EQ(values, expected);

  // A name in other letter case is found; a one-byte value is empty; the rest is emptied.
  values.badge = "stale";
  // Reads into the values filled by the first read, so eight fields have to be cleared, not just
  // the stale badge.
  ASSERT_TRUE(
      SaveRestoreResources::ReadResource(withFork("talk.mp3", dataFile("talk-time.rsrc")), values));
  TrackProperties ramp;
  ramp.ramp = "125";
  EXPECT_EQ(values, ramp);
  EXPECT_TRUE(errorLog().isEmpty());
}

TEST_F(ForkPropertiesTest, forksAreRewrittenInTheirOwnLayout) {
  for (const char* name : {"nine-values.rsrc", "talk-time.rsrc"}) {
    const QByteArray bytes = dataFile(name);
    ASSERT_FALSE(bytes.isEmpty()) << name;
    const auto fork = ResourceFork::parse(bytes);
    ASSERT_TRUE(fork) << name;
    // Nothing is changed between parsing and writing, so byte equality shows that the order of the
    // resources, their offsets and their names survive a rewrite.
    EXPECT_EQ(fork->bytes(), bytes) << name;
  }
}

TEST_F(ForkPropertiesTest, removingKeepsTheRampEndNoteBadgeAndOtherResources) {
  const QString path = withFork("nine.mp3", dataFile("nine-values.rsrc"));
  ASSERT_TRUE(ProcessOverlaps::RemoveTPResources(path));
  const auto fork = ResourceFork::parse(forkOf(path));
  ASSERT_TRUE(fork);
  std::vector<qint16> ids;
  for (const ResourceFork::Resource& r : fork->resources()) ids.push_back(r.id);
  // The order counts as well as the ids: the kept resources stay in sequence, with the unrelated
  // one, id 128 and its four data bytes, at the end.
  EXPECT_EQ(ids, (std::vector<qint16>{2001, 2007, 2009, 128}));
  EXPECT_EQ(fork->resources().back().data, "\x01\x02\x03\x04");
  TrackProperties values;
  ASSERT_TRUE(SaveRestoreResources::ReadResource(path, values));
  TrackProperties kept;
  kept.ramp = "125";
  kept.endnote = "cold";
  kept.badge = "\xa5 new";
  EXPECT_EQ(values, kept);
  // Nothing left to remove: the fork stays as it is.
  const QByteArray after = forkOf(path);
  // A second removal still succeeds, unlike a second EraseResourceFork, which returns false.
  EXPECT_TRUE(ProcessOverlaps::RemoveTPResources(path));
  EXPECT_EQ(forkOf(path), after);
}

TEST_F(ForkPropertiesTest, erasingRemovesTheWholeForkOfThatFileOnly) {
  const QByteArray bytes = dataFile("nine-values.rsrc");
  // A shell would split or expand the spaces, quotes, $() and backticks in this name. The
  // neighbour begins with the same words and must keep its fork.
  const QString quoted = withFork("it's a \"song\" $(x) `y`.mp3", bytes);
  const QString neighbour = withFork("it's a.mp3", bytes);
  EXPECT_TRUE(SaveRestoreResources::EraseResourceFork(quoted));
  EXPECT_TRUE(forkOf(quoted).isEmpty());
  EXPECT_EQ(forkOf(neighbour), bytes);
  EXPECT_EQ(readFile(quoted), QByteArray(1000, 'a'));
  // No fork, nothing to erase.
  EXPECT_FALSE(SaveRestoreResources::EraseResourceFork(quoted));
  EXPECT_FALSE(SaveRestoreResources::EraseResourceFork(home() + "/missing.mp3"));
}

TEST_F(ForkPropertiesTest, filesWithoutAForkReadAsNone) {
  TrackProperties values;
  values.ramp = "kept";
  const TrackProperties before = values;
  for (const QString& path : {audio("plain.mp3"), home() + "/missing.mp3", QString()}) {
    EXPECT_FALSE(SaveRestoreResources::ReadResource(path, values));
    EXPECT_FALSE(ProcessOverlaps::RemoveTPResources(path));
  }
  // A refused read leaves the caller's values alone, whereas a successful one clears the fields
  // that the fork lacks.
  EXPECT_EQ(values, before);
  EXPECT_TRUE(errorLog().isEmpty());
}

// Offsets, counts and lengths come from the file: a fork whose numbers point past its
// bytes is no fork, logged once, and never read beyond its end.
TEST_F(ForkPropertiesTest, malformedForksCountAsNone) {
  const QByteArray good = dataFile("nine-values.rsrc");
  // Header bytes 4 to 7 hold the map's offset, big-endian, and the patches below count from it.
  // The type count is at map + 28 and the 8-byte type entries start at map + 30; after two of them
  // the first reference is at map + 46. Its name offset is 2 bytes in and its data offset 5 bytes
  // in, at map + 51.
  const qint64 map = qFromBigEndian<quint32>(good.constData() + 4);
  // Overwrites bytes in a copy and keeps its length, so a patched case differs from the good fork
  // in one number. The byte strings come with explicit lengths because a plain literal would end
  // at its first zero byte.
  const auto patched = [&good](qint64 at, const QByteArray& bytes) {
    QByteArray out = good;
    out.replace(at, bytes.size(), bytes);
    return out;
  };
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty", ""},
      {"header only", good.left(16)},
      {"cut in the map", good.left(good.size() - 20)},
      {"data past the end", patched(8, QByteArray("\x7f\xff\xff\xff", 4))},
      {"map past the end", patched(4, QByteArray("\x00\x10\x00\x00", 4))},
      {"map in the header", patched(4, QByteArray("\x00\x00\x00\x04", 4))},
      {"type list past the map", patched(map + 24, QByteArray("\xff\xf0", 2))},
      {"many types", patched(map + 28, QByteArray("\x7f\xff", 2))},
      {"many references", patched(map + 28 + 2 + 4, QByteArray("\xff\xff", 2))},
      {"reference past the map", patched(map + 28 + 2 + 6, QByteArray("\xff\x00", 2))},
      {"data offset past the data", patched(map + 28 + 2 + 16 + 5, QByteArray("\xff\xff\xff", 3))},
      {"data length past the data", patched(256, QByteArray("\x00\x01\x00\x00", 4))},
      {"name past the map", patched(map + 28 + 2 + 16 + 2, QByteArray("\x7f\x00", 2))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ResourceFork::parse(c.bytes));
    const QString path = withFork("bad.mp3", c.bytes);
    TrackProperties values;
    values.ramp = "kept";
    EXPECT_FALSE(SaveRestoreResources::ReadResource(path, values));
    EXPECT_EQ(values.ramp, "kept");
    EXPECT_FALSE(ProcessOverlaps::RemoveTPResources(path));
    // A fork that cannot be parsed must not be written back, not even in part.
    EXPECT_EQ(forkOf(path), c.bytes);
  }
  // One line for each read and each removal.
  EXPECT_EQ(errorLog().count("Unable to read resource fork: "), 2 * int(std::size(cases)));
}

TEST_F(ForkPropertiesTest, filesQualifyUnlessProcessedAlikeOrOverlappedByHand) {
  const QString setting = "180:-3:50:36:20";
  // Appends a trailer of exactly 256 bytes: the tag, the fields split by "|", then zeros. For
  // "||||20|||||" that is 5 + 11 bytes and 240 zeros. The fifth field is the overlap (chain) and
  // the ninth the settings.
  const auto withTrailer = [this](const QString& name, const QByteArray& text) {
    const QString path = audio(name);
    EXPECT_TRUE(writeFile(
        path, QByteArray(1000, 'a') + (("KVTP=" + text) + QByteArray(256, '\0')).left(256)));
    return path;
  };
  // A track is passed over when its stored settings equal the given ones, letter case aside; two
  // empty settings are equal too. It is also passed over when it has an overlap but no settings,
  // which marks an overlap set by hand. The last case has no trailer, so its values come from the
  // fork.
  const struct {
    const char* name;
    QString path;
    QString setting;
    bool qualifies;
    QByteArray chain;
  } cases[] = {
      {"nothing stored", audio("bare.mp3"), setting, true, ""},
      {"nothing stored, no settings", audio("bare2.mp3"), "", false, ""},
      {"same settings, other case", withTrailer("same.mp3", "||||||||180:-3:50:36:20:ABC|"),
       "180:-3:50:36:20:abc", false, ""},
      {"other settings", withTrailer("other.mp3", "||||20||||170:-3:50:36:20|"), setting, true,
       "20"},
      {"overlap set by hand", withTrailer("hand.mp3", "||||20|||||"), setting, false, "20"},
      {"no overlap, no settings", withTrailer("none.mp3", "|5||||||||"), setting, true, ""},
      {"settings in the fork", withFork("fork.mp3", dataFile("nine-values.rsrc")), setting, false,
       "50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrackProperties values;
    values.badge = "stale";
    QString error;
    EXPECT_EQ(ProcessOverlaps::ResourceQualifies(c.path, c.setting, values, &error), c.qualifies);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(values.chain, c.chain);
    // The values are filled or cleared whether or not the track qualifies, so a caller never sees
    // those of the track before.
    EXPECT_NE(values.badge, "stale");
  }
}

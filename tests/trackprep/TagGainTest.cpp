#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QtEndian>

#include "support/AudioFixtures.h"
#include "support/TestStation.h"
#include "trackprep/TagGain.h"

// ID3 tags are laid out byte by byte here, as the music application writes them: the
// frame sizes of each version, a long frame before the comment, the comment's parts.
namespace {

QByteArray bigEndian(quint64 value, int bytes) {
  QByteArray out;
  for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xff);
  return out;
}

QByteArray synchsafe(quint32 value) {
  QByteArray out;
  for (int shift = 21; shift >= 0; shift -= 7) out += char((value >> shift) & 0x7f);
  return out;
}

// A frame of ID3v2.<version>: 2.3 sizes plain, 2.4 synchsafe, 2.2 three bytes.
QByteArray frame(int version, const QByteArray& id, const QByteArray& data) {
  if (version == 2) return id + bigEndian(data.size(), 3) + data;
  const QByteArray size = version == 3 ? bigEndian(data.size(), 4) : synchsafe(data.size());
  return id + size + QByteArray(2, '\0') + data;
}

QByteArray tag(int version, const QByteArray& frames, int padding = 64) {
  return "ID3" + QByteArray(1, char(version)) + QByteArray(2, '\0') +
         synchsafe(frames.size() + padding) + frames + QByteArray(padding, '\0');
}

// The normalisation text: a blank, then ten 8-digit numbers.
QByteArray norm(quint32 n01, quint32 n67) {
  QStringList numbers;
  for (int i = 0; i < 10; ++i)
    numbers << QString("%1")
                   .arg(i < 2              ? n01
                        : i == 6 || i == 7 ? n67
                                           : 0,
                        8, 16, QChar('0'))
                   .toUpper();
  return " " + numbers.join(' ').toLatin1();
}

// A Latin-1 comment frame's data: encoding, language, description, NUL, text.
QByteArray comment(const QByteArray& description, const QByteArray& text, char encoding = 0) {
  return QByteArray(1, encoding) + "eng" + description + QByteArray(1, '\0') + text;
}

// The same with UTF-16 description and text, each with its byte-order mark.
QByteArray utf16Comment(const QString& description, const QString& text) {
  const auto utf16 = [](const QString& s) {
    QByteArray out("\xff\xfe", 2);
    for (const QChar c : s) out += char(c.unicode() & 0xff), out += char(c.unicode() >> 8);
    return out;
  };
  return QByteArray(1, 1) + "eng" + utf16(description) + QByteArray(2, '\0') + utf16(text);
}

// A text frame of 300 bytes, whose size read as synchsafe in version 2.3 would throw the
// walk off.
QByteArray longFrame(int version) {
  return frame(version, version == 2 ? "TT2" : "TIT2", QByteArray(1, 0) + QByteArray(299, 't'));
}

class TagGainTest : public TestStation {
 protected:
  void SetUp() override {
    TestStation::SetUp();
    // MPEG audio with no tag of its own.
    const QString mp3 = home() + "/body.mp3";
    ASSERT_TRUE(testaudio::run(
        "ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1",
                   "-id3v2_version", "0", "-write_xing", "0", mp3}));
    body_ = readFile(mp3);
    ASSERT_FALSE(body_.isEmpty());
  }
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = home() + "/" + name;
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }
  // An AIFF file by sox with an "ID3 " chunk holding the tag, as the music application
  // adds it.
  QString aiffWithTag(const QString& name, const QByteArray& id3) {
    const QString path = home() + "/" + name;
    EXPECT_TRUE(testaudio::makeTone(path, 4410, 44100, 1));
    QByteArray bytes = readFile(path);
    bytes += "ID3 " + bigEndian(id3.size(), 4) + id3;
    if (id3.size() % 2) bytes += '\0';
    bytes.replace(4, 4, bigEndian(bytes.size() - 8, 4));
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }
  QByteArray body_;
};

}  // namespace

TEST_F(TagGainTest, normalisationCommentsOfEachTagVersionGiveTheGain) {
  struct Case {
    const char* name;
    int version;
    QByteArray frames;
    double gain;
    QString comment;
  } cases[] = {
      {"2.3, 3E8", 3, longFrame(3) + frame(3, "COMM", comment("iTunNORM", norm(0x3e8, 0))), 1},
      {"2.3, FA0", 3, longFrame(3) + frame(3, "COMM", comment("iTunNORM", norm(0xfa0, 0))), 0.5},
      {"2.3, 8000 in 6 and 7", 3,
       longFrame(3) + frame(3, "COMM", comment("iTunNORM", norm(0x3e8, 0x8000))), 29205.0 / 32768},
      {"2.3, UTF-8", 3, frame(3, "COMM", comment("iTunNORM", norm(0xfa0, 0), 3)), 0.5},
      {"2.4, FA0", 4, longFrame(4) + frame(4, "COMM", comment("iTunNORM", norm(0xfa0, 0))), 0.5},
      {"2.2 COM, FA0", 2, longFrame(2) + frame(2, "COM", comment("iTunNORM", norm(0xfa0, 0))), 0.5},
      {"2.2 CM1, FA0", 2, longFrame(2) + frame(2, "CM1", comment("iTunNORM", norm(0xfa0, 0))), 0.5},
      {"UTF-16 description", 3,
       frame(3, "COMM", utf16Comment("iTunNORM", QString::fromLatin1(norm(0xfa0, 0)))), 1,
       QString::fromLatin1(norm(0xfa0, 0))},
      {"another comment", 3,
       frame(3, "COMM", comment("", "kept")) + frame(3, "COMM", comment("iTunSMPB", norm(1, 1))), 1,
       "kept"},
      {"language not eng", 3, frame(3, "COMM", QByteArray("\0deuiTunNORM\0", 13) + norm(0xfa0, 0)),
       1, QString::fromLatin1(norm(0xfa0, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MP3Info info(write("tagged.mp3", tag(c.version, c.frames) + body_));
    EXPECT_EQ(info.audioformat, "MP3");
    EXPECT_TRUE(info.error.isEmpty());
    EXPECT_NEAR(info.gain, c.gain, 1e-9);
    EXPECT_EQ(info.comment, c.comment);
  }
}

TEST_F(TagGainTest, aiffCafAndMp4CarryTheirNormalisationTheirOwnWay) {
  const QByteArray id3 =
      tag(3, longFrame(3) + frame(3, "COMM", comment("iTunNORM", norm(0xfa0, 0))));
  EXPECT_DOUBLE_EQ(MP3Info(aiffWithTag("tone.aiff", id3)).gain, 0.5);
  // A name of no known ending is taken as AIFF by its header.
  ASSERT_TRUE(QFile::rename(aiffWithTag("header.aiff", id3), home() + "/tone.sound"));
  const MP3Info byHeader(home() + "/tone.sound");
  EXPECT_EQ(byHeader.audioformat, "AIFF");
  EXPECT_DOUBLE_EQ(byHeader.gain, 0.5);

  // CAF: the tag in an "ID3 " chunk after the audio.
  const QString caf = home() + "/tone.caf";
  ASSERT_TRUE(testaudio::run("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                        "sine=duration=1", caf}));
  ASSERT_TRUE(writeFile(caf, readFile(caf) + "ID3 " + bigEndian(id3.size(), 8) + id3));
  const MP3Info fromCaf(caf);
  EXPECT_EQ(fromCaf.audioformat, "CAF");
  EXPECT_DOUBLE_EQ(fromCaf.gain, 0.5);

  // MP4: the freeform item as the music application writes it, added to the empty item
  // list that ends ffmpeg's file (moov, udta, meta and ilst all end with the file).
  const QString m4a = home() + "/tone.m4a";
  ASSERT_TRUE(testaudio::run(
      "ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1",
                 "-map_metadata", "-1", "-fflags", "+bitexact", m4a}));
  QByteArray mp4 = readFile(m4a);
  const auto atom = [](const char* type, const QByteArray& payload) {
    return bigEndian(8 + payload.size(), 4) + type + payload;
  };
  const QByteArray flags(4, '\0');
  const QByteArray item =
      atom("----", atom("mean", flags + "com.apple.iTunes") + atom("name", flags + "iTunNORM") +
                       atom("data", bigEndian(1, 4) + flags + norm(0x3e8, 0x8000)));
  for (const char* type : {"moov", "udta", "meta", "ilst"}) {
    const qsizetype at = mp4.lastIndexOf(type) - 4;
    ASSERT_EQ(at + qFromBigEndian<quint32>(mp4.constData() + at), mp4.size()) << type;
    mp4.replace(at, 4, bigEndian(qFromBigEndian<quint32>(mp4.constData() + at) + item.size(), 4));
  }
  ASSERT_TRUE(writeFile(m4a, mp4 + item));
  const MP3Info fromM4a(m4a);
  EXPECT_EQ(fromM4a.audioformat, "AAC");
  EXPECT_NEAR(fromM4a.gain, 29205.0 / 32768, 1e-9);
}

TEST_F(TagGainTest, formatsThatAreNotReadKeepGainOne) {
  for (const char* name : {"gone.wav", "gone.mp4", "gone.M4V", "gone.ogg"}) {
    const MP3Info info(home() + "/" + name);
    EXPECT_EQ(info.gain, 1) << name;
  }
  EXPECT_EQ(MP3Info(home() + "/gone.wav").audioformat, "WAV");
  EXPECT_EQ(MP3Info(home() + "/gone.M4V").audioformat, "M4V");
  // A file to be read that is not there is a result, not an error raised.
  const MP3Info missing(home() + "/gone.MP3");
  EXPECT_EQ(missing.audioformat, "MP3");
  EXPECT_FALSE(missing.error.isEmpty());
  EXPECT_EQ(missing.gain, 1);
}

TEST_F(TagGainTest, anId3v1CommentIsTrimmed) {
  QByteArray v1 = "TAG" + QByteArray(30 + 30 + 30 + 4, ' ');
  v1 += QByteArray("  word") + QByteArray(24, ' ');
  v1 += char(12);
  const MP3Info info(write("v1.mp3", body_ + v1));
  EXPECT_EQ(info.comment, "word");
  EXPECT_EQ(info.gain, 1);
}

// Sizes in a tag come from the file: none may send the reader past the bytes there, and a
// tag that does not hold together gives gain 1.
TEST_F(TagGainTest, damagedSizesGiveGainOne) {
  const QByteArray good = frame(3, "COMM", comment("iTunNORM", norm(0xfa0, 0)));
  QByteArray hugeFrame = frame(3, "TIT2", "x");
  hugeFrame.replace(4, 4, "\xff\xff\xff\xf0");
  QByteArray hugeTag = tag(3, good);
  hugeTag.replace(6, 4, "\x7f\x7f\x7f\x7f");
  QByteArray zeroTag = tag(3, good);
  zeroTag.replace(6, 4, QByteArray(4, '\0'));
  QByteArray zeroFrame = frame(3, "TIT2", "x");
  zeroFrame.replace(4, 4, QByteArray(4, '\0'));
  const QByteArray cases[] = {
      tag(3, hugeFrame + good) + body_,
      hugeTag.left(40),
      tag(3, good).left(20),
      "ID3",
      // A tag size of zero, and a first frame of size zero before the comment.
      zeroTag + body_,
      tag(3, zeroFrame + good) + body_,
  };
  for (const QByteArray& bytes : cases) {
    SCOPED_TRACE(&bytes - cases);
    const MP3Info mp3(write("damaged.mp3", bytes));
    EXPECT_EQ(mp3.gain, 1);
    const MP3Info aiff(aiffWithTag("damaged.aiff", bytes));
    EXPECT_EQ(aiff.gain, 1);
    QByteArray caf = "caff" + QByteArray(100, '\0') + "ID3 " + bigEndian(1ull << 62, 8) + bytes;
    EXPECT_EQ(MP3Info(write("damaged.caf", caf)).gain, 1);
  }
  // A tag whose size runs past the end of the file: its whole frames within the file are
  // read, the reader stops at the file's end.
  const QByteArray pastTheEnd = hugeTag.left(10) + good + body_.left(200);
  EXPECT_EQ(MP3Info(write("past.mp3", pastTheEnd)).gain, 0.5);
  EXPECT_EQ(MP3Info(aiffWithTag("past.aiff", pastTheEnd)).gain, 0.5);
  EXPECT_EQ(MP3Info(write("past.caf", "caff" + QByteArray(100, '\0') + "ID3 " +
                                          bigEndian(pastTheEnd.size(), 8) + pastTheEnd))
                .gain,
            0.5);
}

TEST_F(TagGainTest, translatingNormalisationNumbers) {
  struct Case {
    QString text;
    double gain;
  } cases[] = {
      {QString::fromLatin1(norm(0x3e8, 0)).mid(1), 1},
      {QString::fromLatin1(norm(0xfa0, 0)).mid(1), 0.5},
      {QString::fromLatin1(norm(0, 0)).mid(1), 1},
      // A number that is no hexadecimal number gives no candidate.
      {"00000FA0 00000FAZ 00000000 00000000 00000000 00000000 00000000 00000000", 0.5},
      {"00000FAZ 0000 FA0 00000000 00000000 00000000 00000000 00000000 00000000", 1},
      {"-0000FA0 +0000FA0", 1},
      {"00000fa0", 0.5},
      {"", 1},
  };
  MP3Info info(QString{});
  for (const Case& c : cases) {
    info.translategain(c.text);
    EXPECT_DOUBLE_EQ(info.gain, c.gain) << c.text.toStdString();
  }
}

/*
 * Seals short texts with a key file in a temporary folder and checks that they open again only
 * with the same key file and the same key setting. The first seal creates the key file, and later
 * calls read it, so the tests change its bytes or permissions between calls. A KeyNote carries
 * back what happened to the key file, apart from the optional result.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/Secrets.h"
#include "support/QtPrinters.h"

using platform::Secrets;

namespace {

class SecretsTest : public ::testing::Test {
 protected:
  QString keyFile() const { return dir_.path() + "/Preferences/Quillstone/Credentials Key"; }
  // Gives the nine permission bits, or 0 when the file cannot be examined, which fails any
  // comparison with 0600.
  static mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 0777;
  }
  QTemporaryDir dir_;
};

TEST_F(SecretsTest, sealedTextOpensOnlyUnderTheSameKeys) {
  ASSERT_FALSE(QFileInfo::exists(keyFile()));
  Secrets::KeyNote note;
  const auto sealed = Secrets::seal(keyFile(), "Wp4kRz8mQe2J", "news@radio=1 ünï", &note);
  ASSERT_TRUE(sealed) << note.error;
  EXPECT_FALSE(note.tightened);
  // The first use makes the install key: 32 bytes only the user can read.
  EXPECT_EQ(QFileInfo(keyFile()).size(), 32);
  EXPECT_EQ(modeOf(keyFile()), 0600u);
  // One line of standard Base64; a fresh nonce each time.
  EXPECT_FALSE(sealed->contains('\n'));
  EXPECT_TRUE(
      QByteArray::fromBase64Encoding(sealed->toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
  EXPECT_NE(*sealed, *Secrets::seal(keyFile(), "Wp4kRz8mQe2J", "news@radio=1 ünï"));

  EXPECT_EQ(Secrets::open(keyFile(), "Wp4kRz8mQe2J", *sealed), "news@radio=1 ünï");
  // Another field's key setting, another install key, damaged or foreign text: nothing.
  EXPECT_FALSE(Secrets::open(keyFile(), "Hc6tLb3xNf9", *sealed));
  QTemporaryDir other;
  EXPECT_FALSE(Secrets::open(other.path() + "/Credentials Key", "Wp4kRz8mQe2J", *sealed));
  // Flipping one bit of the last byte leaves valid Base64, so the refusal has to come from
  // checking the content and not from decoding.
  QByteArray flipped = QByteArray::fromBase64(sealed->toLatin1());
  flipped[flipped.size() - 1] ^= 1;
  for (const QString& bad : {QString::fromLatin1(flipped.toBase64()), QString("not base64!"),
                             QString("AAAA"), QString()})
    EXPECT_FALSE(Secrets::open(keyFile(), "Wp4kRz8mQe2J", bad)) << bad;
}

TEST_F(SecretsTest, emptyTextSealsAndOpensAsEmpty) {
  const auto sealed = Secrets::seal(keyFile(), "Hc6tLb3xNf9", QString());
  ASSERT_TRUE(sealed);
  EXPECT_FALSE(sealed->isEmpty());
  const auto opened = Secrets::open(keyFile(), "Hc6tLb3xNf9", *sealed);
  // Opened empty text is a present but empty value, while failure is no value at all, so presence
  // is checked first.
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->isEmpty());
}

TEST_F(SecretsTest, aKeyFileOthersCanReadIsTightenedAndKept) {
  const auto sealed = Secrets::seal(keyFile(), "Wp4kRz8mQe2J", "secret");
  ASSERT_TRUE(sealed);
  // Read before the permissions change, to prove afterwards that tightening kept the same key; a
  // new one would make earlier sealed texts unreadable.
  const QByteArray key = [&] {
    QFile f(keyFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  ASSERT_EQ(::chmod(QFile::encodeName(keyFile()).constData(), 0644), 0);
  Secrets::KeyNote note;
  EXPECT_EQ(Secrets::open(keyFile(), "Wp4kRz8mQe2J", *sealed, &note), "secret");
  EXPECT_TRUE(note.tightened);
  EXPECT_TRUE(note.error.isEmpty());
  EXPECT_EQ(modeOf(keyFile()), 0600u);
  QFile f(keyFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), key);
}

TEST_F(SecretsTest, aDamagedKeyFileIsReportedNeverReplaced) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(keyFile()).absolutePath()));
  QFile f(keyFile());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("short");
  f.close();
  // With the permissions already right, the length of 5 bytes instead of 32 is all that is wrong.
  ASSERT_EQ(::chmod(QFile::encodeName(keyFile()).constData(), 0600), 0);
  Secrets::KeyNote note;
  EXPECT_FALSE(Secrets::seal(keyFile(), "Wp4kRz8mQe2J", "x", &note));
  EXPECT_FALSE(note.error.isEmpty());
  // Still the 5 bytes of "short": the damaged file was left as it was.
  EXPECT_EQ(QFileInfo(keyFile()).size(), 5);
}

}  // namespace

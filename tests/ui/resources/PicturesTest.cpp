/*
 * Checks that pictures load by name, from the built-in images and from a folder set at run time,
 * and that a loaded picture is kept. The table drives the first test, which goes through each
 * accessor and also through the loader. The fixture tests point the loader at a temporary folder
 * and write small files there. Folder and cache outlive a single test, so the fixture sets both
 * before each test and resets both after it; a kept picture would otherwise answer in the next
 * one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "support/QtPrinters.h"
#include "ui/resources/Pictures.h"

namespace {

struct PictureCase {
  QPixmap (*accessor)();
  const char* name;  // the name the loader is given
};

// The first nine names carry ".png" and the others are bare; a bare name is also looked for with
// ".svg" added.
const PictureCase kPictures[] = {
    {Pictures::Weekviewicon, "Weekviewicon.png"},
    {Pictures::Trafficicon, "Trafficicon.png"},
    {Pictures::trackPropicon, "trackPropicon.png"},
    {Pictures::Trackprepicon, "Trackprepicon.png"},
    {Pictures::Schedulericon, "Schedulericon.png"},
    {Pictures::Logicon, "Logicon.png"},
    {Pictures::checked, "checked.png"},
    {Pictures::unchecked, "unchecked.png"},
    {Pictures::quillstones128, "quillstones128.png"},
    {Pictures::cautionicon1, "cautionicon1"},
    {Pictures::disclosure, "disclosure"},
    {Pictures::disclosureblk, "disclosureblk"},
    {Pictures::leftarrow, "leftarrow"},
    {Pictures::rightarrow, "rightarrow"},
    {Pictures::cautionicon, "cautionicon"},
    {Pictures::return_icon, "return_icon"},
    {Pictures::Tasksicon, "Tasksicon"},
    {Pictures::Silenceicon, "Silenceicon"},
    {Pictures::silgradient, "silgradient"},
    {Pictures::Health, "Health"},
    {Pictures::voiceworkicon, "voiceworkicon"},
    {Pictures::playbtn, "playbtn"},
    {Pictures::pausebtn, "pausebtn"},
    {Pictures::cuebtn, "cuebtn"},
    {Pictures::cuedisbtn, "cuedisbtn"},
    {Pictures::playdisbtn, "playdisbtn"},
    {Pictures::forward5disbtn, "forward5disbtn"},
    {Pictures::back5disbtn, "back5disbtn"},
    {Pictures::forward5btn, "forward5btn"},
    {Pictures::back5btn, "back5btn"},
    {Pictures::podcasticon, "podcasticon"},
    {Pictures::refresh_icon, "refresh_icon"},
    {Pictures::podcastdownload, "podcastdownload"},
    {Pictures::podcastdownloadinverted, "podcastdownloadinverted"},
};

// Drawn 12 by 10, while writePng makes 8 by 8, so a loaded picture's size tells which file it came
// from.
const char kSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"10\">"
    "<rect width=\"12\" height=\"10\" fill=\"#f00\"/></svg>";

class PictureCache : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Pictures::SetFolder(dir_.path());
    Pictures::ResetCache();
  }
  void TearDown() override {
    Pictures::SetFolder({});
    Pictures::ResetCache();
  }
  QString path(const QString& name) const { return dir_.filePath(name); }
  bool writeSvg(const QString& name) const {
    QFile file(path(name));
    // The array's size counts the closing NUL, which is not written, so a full write returns one
    // less; a short write gives false.
    return file.open(QIODevice::WriteOnly) && file.write(kSvg) == qint64(sizeof kSvg - 1);
  }
  bool writePng(const QString& name) const {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // The format is named because some file names used here have no ending, or end in ".svg".
    return image.save(path(name), "PNG");
  }

  QTemporaryDir dir_;
};

}  // namespace

TEST(Pictures, everyAccessorFindsItsBuiltInImageAndASheetOfThemIsWritten) {
  Pictures::ResetCache();
  // A row added to the table or taken from it needs this number changed with it.
  ASSERT_EQ(std::size(kPictures), 34u);
  int width = 0, height = 0;
  for (const PictureCase& picture : kPictures) {
    const QPixmap image = picture.accessor();
    ASSERT_FALSE(image.isNull()) << picture.name;
    EXPECT_FALSE(Pictures::Load(picture.name).isNull()) << picture.name;
    // Each picture takes its width and a gap of 8. Widths 16 and 24 give 56, so the sheet is 64
    // wide: the pictures stand at 8 and 32, and the last ends at 56, 8 short of the edge.
    width += image.width() + 8;
    height = std::max(height, image.height());
  }
  // One sheet of all pictures, side by side, for a person to look at.
  QImage sheet(width + 8, height + 16, QImage::Format_ARGB32);
  sheet.fill(QColor("#d0d0d0"));
  QPainter painter(&sheet);
  int x = 8;
  for (const PictureCase& picture : kPictures) {
    painter.drawPixmap(x, 8, picture.accessor());
    x += picture.accessor().width() + 8;
  }
  painter.end();
  ASSERT_TRUE(QDir().mkpath(QS_TEST_OUTPUT));
  EXPECT_TRUE(sheet.save(QStringLiteral(QS_TEST_OUTPUT "/pictures.png")));
}

TEST_F(PictureCache, aLoadedPictureIsKeptAndNotReadAgain) {
  ASSERT_TRUE(writePng("Logicon.png"));
  const QPixmap first = Pictures::Logicon();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.size(), QSize(8, 8));
  // Without the file the kept picture is still there: the file was read once.
  ASSERT_TRUE(QFile::remove(path("Logicon.png")));
  const QPixmap second = Pictures::Logicon();
  // Copies of one pixmap share a cache key, while a picture loaded anew would get another.
  EXPECT_EQ(second.cacheKey(), first.cacheKey());
}

TEST_F(PictureCache, aMissingPictureIsNothingAndIsAskedForAgainUntilItLoads) {
  EXPECT_TRUE(Pictures::cautionicon1().isNull());
  EXPECT_TRUE(Pictures::cautionicon1().isNull());
  // A bare name is tried with ".svg" too.
  ASSERT_TRUE(writeSvg("cautionicon1.svg"));
  // No ResetCache comes before this call, so the two misses above were not kept.
  const QPixmap loaded = Pictures::cautionicon1();
  ASSERT_FALSE(loaded.isNull());
  EXPECT_EQ(loaded.size(), QSize(12, 10));
  EXPECT_EQ(Pictures::cautionicon1().cacheKey(), loaded.cacheKey());
}

TEST_F(PictureCache, theLoaderIsGivenEachNameExactly) {
  // Files under other names than the accessor's are not its picture.
  ASSERT_TRUE(writePng("Logicon"));           // the accessor asks for "Logicon.png"
  ASSERT_TRUE(writePng("cautionicon1.png"));  // it asks for "cautionicon1"
  ASSERT_TRUE(writeSvg("Disclosure.svg"));    // names keep their case
  EXPECT_TRUE(Pictures::Logicon().isNull());
  EXPECT_TRUE(Pictures::cautionicon1().isNull());
  EXPECT_TRUE(Pictures::disclosure().isNull());
  // The name as given wins over the one with ".svg"; both are read by content.
  ASSERT_TRUE(writeSvg("Logicon.png"));
  ASSERT_TRUE(writePng("Logicon.png.svg"));
  // 12 by 10 is the SVG stored in "Logicon.png"; the PNG in "Logicon.png.svg" would give 8 by 8.
  EXPECT_EQ(Pictures::Logicon().size(), QSize(12, 10));
}

TEST_F(PictureCache, aDamagedFileIsNoPicture) {
  QFile file(path("Health"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<svg not really");
  // Closing writes out the buffered bytes before the loader reads the file.
  file.close();
  EXPECT_TRUE(Pictures::Health().isNull());
}

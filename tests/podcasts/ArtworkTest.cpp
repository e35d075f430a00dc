/*
 * Checks how a channel's artwork gets from the web into the channel folder and into memory, and
 * when the former picture survives. The first test drives DownloadImage over a table of addresses,
 * the second has OpenImageFile read prepared files, the third reaches the artwork through a whole
 * feed fetch, and the last lets the request stall. The downloading tests wait with settle before
 * they look at the folder or the channel's image.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "support/PodcastFetchFixture.h"

namespace {

// Only the signatures count here; the page decodes the pictures.
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + QByteArray(64, 'j');
// The explicit 16 takes in the zero bytes; without it QByteArray would stop at the first zero,
// after 8 bytes, and lose IHDR.
const QByteArray kPng =
    QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16) + QByteArray(64, 'p');
// Starts like kJpeg but differs in the fourth byte, so the four bytes that files() shows tell the
// old picture (ffd8ffdb) from the new one (ffd8ffe0).
const QByteArray kOldJpeg = QByteArray("\xFF\xD8\xFF\xDB", 4) + "old";

}  // namespace

class Artwork : public FetchFixture {
 protected:
  void SetUp() override {
    FetchFixture::SetUp();
    server_->put("art/a.JPG", kJpeg);
    server_->put("art/a.jpeg", kJpeg);
    server_->put("art/a.jpg", kJpeg);
    server_->put("art/b.png", kPng);
    server_->put("art/c.gif", "GIF89a");
    server_->put("art/page.jpg", "<html><body>Sign in to see this picture</body></html>");
  }

  QString folderOf(const PodcastChannelClass& channel) const {
    return PodcastModule::PodcastsFolder() + "/" + channel.FolderName;
  }
  // The artwork files of the channel folder, "name=content" each, and any other file.
  QStringList files(const PodcastChannelClass& channel) const {
    QStringList list;
    const QDir folder(folderOf(channel));
    // Hidden files are listed too, so that a leftover of the download cannot go unseen, and
    // sorting by name gives a fixed order to compare.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
      list << name + "=" + QString::fromLatin1(readFile(folder.filePath(name)).left(4).toHex());
    return list;
  }
};

TEST_F(Artwork, theAddressEndingChoosesTheFileAndOnlyAPictureAnswered200ReplacesIt) {
  const QString oldJpeg = "image.jpg=" + kOldJpeg.left(4).toHex();
  const QString newJpeg = "image.jpg=" + kJpeg.left(4).toHex();
  const QString newPng = "image.png=" + kPng.left(4).toHex();
  struct Case {
    QString path;
    QString requested;  // empty: nothing is asked for
    // The complete listing afterwards: {newPng} alone also requires that the former image.jpg is
    // gone.
    QStringList files;
    // None means that the former picture stays in the channel, not that the channel ends up
    // without one.
    PodcastArtwork::Kind kind;
  };
  // The ending is taken from before the query, in either letter case, so /art/b.png?x.jpg counts
  // as a PNG. A .gif or a missing ending stops before any request; the 404, the HTML page and the
  // /short/ address are requested but leave the old file.
  const Case cases[] = {
      {"/art/a.JPG", "/art/a.JPG", {newJpeg}, PodcastArtwork::Kind::Jpeg},
      {"/art/a.jpeg", "/art/a.jpeg", {newJpeg}, PodcastArtwork::Kind::Jpeg},
      {"/art/b.png", "/art/b.png", {newPng}, PodcastArtwork::Kind::Png},
      {"/art/a.jpg?size=600&v=2", "/art/a.jpg?size=600&v=2", {newJpeg}, PodcastArtwork::Kind::Jpeg},
      {"/art/b.png?x.jpg", "/art/b.png?x.jpg", {newPng}, PodcastArtwork::Kind::Png},
      {"/art/c.gif", "", {oldJpeg}, PodcastArtwork::Kind::None},
      {"/art/noending", "", {oldJpeg}, PodcastArtwork::Kind::None},
      {"/status/404/art/a.jpg", "/status/404/art/a.jpg", {oldJpeg}, PodcastArtwork::Kind::None},
      {"/art/page.jpg", "/art/page.jpg", {oldJpeg}, PodcastArtwork::Kind::None},
      {"/short/art/a.jpg", "/short/art/a.jpg", {oldJpeg}, PodcastArtwork::Kind::None},
  };
  int serial = 0;
  for (const Case& c : cases) {
    server_->forgetRequests();
    const PodcastChannel channel = addChannel("C", QString::number(++serial), "http://unused/");
    ASSERT_TRUE(QDir().mkpath(folderOf(*channel)));
    ASSERT_TRUE(writeFile(folderOf(*channel) + "/image.jpg", kOldJpeg));
    // The old picture is in memory as well as on disk, so a refused answer can be checked in both
    // places.
    channel->image = {PodcastArtwork::Kind::Jpeg, kOldJpeg};
    channel->imageURL = server_->plainAddress(c.path);
    channel->DownloadImage();
    ASSERT_TRUE(settle(channel)) << c.path;
    EXPECT_EQ(server_->requestedPaths(),
              c.requested.isEmpty() ? QStringList{} : QStringList{c.requested})
        << c.path;
    EXPECT_EQ(files(*channel), c.files) << c.path;  // no temporary file left either
    if (c.kind == PodcastArtwork::Kind::None) {
      EXPECT_EQ(channel->image.bytes, kOldJpeg) << c.path;
    } else {
      EXPECT_EQ(channel->image.kind, c.kind) << c.path;
      EXPECT_EQ(channel->image.bytes, c.kind == PodcastArtwork::Kind::Png ? kPng : kJpeg) << c.path;
    }
  }
}

TEST_F(Artwork, aStoredFileIsReadByItsNameAndOnlyWhenItHoldsItsKind) {
  struct Case {
    const char* what;
    QString name;
    QByteArray content;
    PodcastArtwork::Kind kind;  // None: no picture
    // True when the channel must keep the picture it had; false together with Kind::None means it
    // is emptied instead. PNG bytes under image.jpg empty it, while HTML under image.png, an empty
    // file or a missing one leave it.
    bool unchanged;
  };
  const Case cases[] = {
      {"a JPEG", "image.JPEG", kJpeg, PodcastArtwork::Kind::Jpeg, false},
      {"a PNG", "image.png", kPng, PodcastArtwork::Kind::Png, false},
      {"an empty file", "image.jpg", "", PodcastArtwork::Kind::None, true},
      {"no JPEG under a JPEG name", "image.jpg", kPng, PodcastArtwork::Kind::None, false},
      {"no PNG under a PNG name", "image.png", "<html>", PodcastArtwork::Kind::None, true},
      {"another kind of name", "image.gif", kJpeg, PodcastArtwork::Kind::None, false},
      {"no file", "", "", PodcastArtwork::Kind::None, true},
  };
  // These bytes match no case's content, so a picture left over cannot pass for one just read.
  const PodcastArtwork before{PodcastArtwork::Kind::Png, "before"};
  for (const Case& c : cases) {
    PodcastChannelClass channel;
    channel.image = before;
    const QString path = home() + "/" + (c.name.isEmpty() ? QString("missing.jpg") : c.name);
    if (!c.name.isEmpty()) {
      ASSERT_TRUE(writeFile(path, c.content));
    }
    channel.OpenImageFile(path);
    if (c.unchanged) {
      EXPECT_EQ(channel.image.bytes, before.bytes) << c.what;
    } else {
      EXPECT_EQ(channel.image.kind, c.kind) << c.what;
      EXPECT_EQ(channel.image.bytes,
                c.kind == PodcastArtwork::Kind::None ? QByteArray() : c.content)
          << c.what;
    }
    QFile::remove(path);
  }
}

// Both channels read the same feed and get the same PNG, so the passes differ in whether the
// channel is the one in the selected row, here row 1, the second one added.
TEST_F(Artwork, aFeedFetchesItsArtworkAndOnlyTheShownChannelIsDrawnAgain) {
  const QString art = server_->plainAddress("/art/b.png");
  server_->put("feed.xml", "<rss><channel><title>T</title><image><url>" + art.toUtf8() +
                               "</url></image><item><title>E</title></item></channel></rss>");
  const PodcastChannel hidden = addChannel("Hidden", "S1", server_->plainAddress("/feed.xml"));
  const PodcastChannel shown = addChannel("Shown", "S2", server_->plainAddress("/feed.xml"));
  view.selectedChannelRow = 1;
  for (const PodcastChannel& channel : {hidden, shown}) {
    view.calls.clear();
    channel->imageURL = art;
    channel->GetFeed(false);
    ASSERT_TRUE(settle(channel)) << channel->Name;
    EXPECT_EQ(files(*channel), QStringList{"image.png=" + kPng.left(4).toHex()}) << channel->Name;
    EXPECT_EQ(channel->image.kind, PodcastArtwork::Kind::Png) << channel->Name;
    EXPECT_EQ(view.calls.contains("RedrawArtwork()"), channel == shown) << channel->Name;
  }
}

TEST_F(Artwork, anArtworkRequestThatFailsIsReportedAsTheFeedsFailure) {
  PodcastModule::SetStallSeconds(1);
  const PodcastChannel channel = addChannel("C", "S", server_->plainAddress("/feed.xml"));
  ASSERT_TRUE(QDir().mkpath(folderOf(*channel)));
  ASSERT_TRUE(writeFile(folderOf(*channel) + "/image.jpg", kOldJpeg));
  channel->imageURL = server_->plainAddress("/stall/art/a.jpg");
  // With the user behind the fetch, the failure is expected in one alert as well as in the log.
  channel->UserInitiated = true;
  channel->DownloadImage();
  ASSERT_TRUE(settle(channel));
  // The log names the feed's address, channel->URL, although the request that stalled was for
  // imageURL.
  EXPECT_TRUE(errorLog().contains("Error getting podcast feed URL: " + channel->URL + " : "))
      << errorLog();
  EXPECT_EQ(alerts.messages.size(), 1);
  EXPECT_EQ(files(*channel), QStringList{"image.jpg=" + kOldJpeg.left(4).toHex()});
}

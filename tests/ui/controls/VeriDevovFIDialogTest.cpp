#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "platform/Folders.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/ServeUntil.h"
#include "ui/controls/VeriDevovFIDialog.h"

// The open panel for a file or a folder, on a real folder of a spot file and a folder of
// spots.
namespace {

// The panel starts in the station's Music folder, where its audio lies.
TEST(OpenPanelStart, opensInTheStationsMusicFolder) {
  const QTemporaryDir station;
  ASSERT_TRUE(QDir(station.path()).mkpath("Music"));
  const ScopedEnv home("QUILLSTONE_HOME", station.path().toUtf8());
  platform::Folders::forgetKept();
  {
    const VeriDevovFIDialog dialog{nullptr, "Select file or folder", "Select"};
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(station.filePath("Music")).absolutePath());
  }
  platform::Folders::forgetKept();
}

class OpenPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(dir.path()).mkpath("Spots & Jingles"));
    QFile spot(dir.filePath("spot.wav"));
    ASSERT_TRUE(spot.open(QIODevice::WriteOnly));
    dialog.setDirectory(dir.path());
    dialog.show();
    // The panel shows its detail view.
    view = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    // The folder is read in the background.
    ASSERT_TRUE(serveUntil([this] { return rowOf("spot.wav").isValid(); }));
  }

  QModelIndex rowOf(const QString& name) const {
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r)
      if (view->model()->index(r, 0, root).data().toString() == name)
        return view->model()->index(r, 0, root);
    return {};
  }
  QAbstractButton* actionButton() const {
    auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return b;
    return nullptr;
  }
  void selectRow(const QString& name) {
    view->setCurrentIndex(rowOf(name));
    QApplication::processEvents();
  }

  QTemporaryDir dir;
  VeriDevovFIDialog dialog{nullptr, "Select audio file or folder", "Select"};
  QTreeView* view = nullptr;
};

TEST_F(OpenPanel, listsFilesAndFoldersAndTakesASelectedFolderWithItsOwnButton) {
  EXPECT_EQ(dialog.windowTitle(), "Select audio file or folder");
  EXPECT_TRUE(rowOf("Spots & Jingles").isValid());
  EXPECT_TRUE(rowOf("spot.wav").flags() & Qt::ItemIsEnabled);
  EXPECT_TRUE(rowOf("Spots & Jingles").flags() & Qt::ItemIsEnabled);

  selectRow("Spots & Jingles");
  ASSERT_NE(actionButton(), nullptr);
  // Qt would caption it "Open" for a folder; the panel takes the folder, so it keeps "Select".
  EXPECT_EQ(actionButton()->text(), "Select");
  EXPECT_TRUE(actionButton()->isEnabled());
  QTest::mouseClick(actionButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.chosenItem(), dir.filePath("Spots & Jingles"));
}

TEST_F(OpenPanel, takesAFileAndNothingWhenCancelled) {
  selectRow("spot.wav");
  QTest::mouseClick(actionButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.chosenItem(), dir.filePath("spot.wav"));

  VeriDevovFIDialog cancelled(nullptr, "Select file or folder", "Select");
  cancelled.setDirectory(dir.path());
  cancelled.selectFile(dir.filePath("spot.wav"));
  cancelled.reject();
  EXPECT_TRUE(cancelled.chosenItem().isEmpty());
}

TEST_F(OpenPanel, aDoubleClickStillEntersAFolder) {
  const QModelIndex folder = rowOf("Spots & Jingles");
  // A double click is the second click of a pair: the first selects the row.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(folder).center());
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(folder).center());
  EXPECT_TRUE(serveUntil(
      [this] { return QDir(dialog.directory()) == QDir(dir.filePath("Spots & Jingles")); }));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.chosenItem().isEmpty());
}

}  // namespace

#include <QElapsedTimer>
#include <QFile>
#include <stdexcept>

#include "log/LogMaintenance.h"
#include "support/WindowFixture.h"

// The window's saves at quit: in their order, each on its own, the quit banner last.
namespace {

class QuitSaves : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Logging::Install();
    Module1::alreadyrunning = true;
    Module1::IsQuitting = false;
  }
  void TearDown() override {
    Module1::IsQuitting = false;
    Module1::alreadyrunning = false;
    WindowTest::TearDown();
  }
  void record(const char* name, std::function<store::StoreResult()> save) {
    store::RegisterStore(name, {}, [this, name, save] {
      saved_ << name;
      return save();
    });
  }
  static QString errorLog() {
    QFile file(Logging::ErrorLogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  QStringList saved_;
};

// A save that throws and one that fails skip nothing: the later stores are saved, each
// failure is logged under its store's name, and the saved log ends with the quit banner.
TEST_F(QuitSaves, eachStoreIsSavedOnItsOwnInOrder) {
  record("presets", []() -> store::StoreResult { throw std::runtime_error("disk full"); });
  record("silence profiles", [] { return store::StoreResult{}; });
  record("tasks", [] { return store::StoreResult{false, "not writable"}; });
  record("preferences", [] { return store::StoreResult{}; });
  record("last log", [] { return store::StoreResult{Module1::SaveLog(), {}}; });
  ProgramList& window = ProgramList::instance();
  window.show();
  Logging::LogIt("A line of this run");
  window.Event_CancelClose(true);
  EXPECT_TRUE(Module1::IsQuitting);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(saved_,
            QStringList({"presets", "silence profiles", "tasks", "preferences", "last log"}));
  const QString errors = errorLog();
  EXPECT_TRUE(errors.contains("Could not save the store \"presets\": disk full"))
      << errors.toStdString();
  EXPECT_TRUE(errors.contains("Could not save the store \"tasks\": not writable"))
      << errors.toStdString();
  QStringList lines =
      QString::fromUtf8(readFile(Logging::SavedLogPath())).split(u'\r', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.last().contains("quit on")) << lines.last().toStdString();
  EXPECT_TRUE(lines.join("\n").contains("A line of this run"));
}

// The close button only hides: nothing is saved and the quit flag stays off.
TEST_F(QuitSaves, aCloseWithoutQuittingSavesNothing) {
  record("preferences", [] { return store::StoreResult{}; });
  ProgramList& window = ProgramList::instance();
  window.show();
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(Module1::IsQuitting);
  EXPECT_TRUE(saved_.isEmpty());
}

// The date chooser in front closes first; then the saves run.
TEST_F(QuitSaves, aChooseDateWindowInFrontClosesBeforeTheSaves) {
  ProgramList& window = ProgramList::instance();
  window.show();
  QWidget chooser;
  chooser.setWindowTitle("Choose Date");
  chooser.show();
  QApplication::setActiveWindow(&chooser);
  ASSERT_TRUE(serveUntil([&] { return QApplication::activeWindow() == &chooser; }, 30000));
  bool chooserOpenAtSave = true;
  record("preferences", [&] {
    chooserOpenAtSave = chooser.isVisible();
    return store::StoreResult{};
  });
  window.Event_CancelClose(true);
  EXPECT_EQ(saved_, QStringList{"preferences"});
  EXPECT_FALSE(chooserOpenAtSave);
}

// Before start-up has read the stores, the quit writes none of them.
TEST_F(QuitSaves, nothingIsSavedBeforeStartUpHasReadTheStores) {
  Module1::alreadyrunning = false;
  record("preferences", [] { return store::StoreResult{}; });
  ProgramList::instance().Event_CancelClose(true);
  EXPECT_TRUE(Module1::IsQuitting);
  EXPECT_TRUE(saved_.isEmpty());
}

// From full screen the presets are saved first, then the window leaves full screen and the
// other saves wait until the platform's answer (new bounds) has arrived.
TEST_F(QuitSaves, theSavesComeAfterTheWindowHasLeftFullScreen) {
  ProgramList& window = ProgramList::instance();
  window.showFullScreen();
  ASSERT_TRUE(serveUntil([&] { return window.isFullScreen(); }, 30000));
  serveUntil([] { return false; }, 100);
  // Counts the bounds changes reaching the window after the presets' save.
  struct Counter : QObject {
    int changes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Resize || event->type() == QEvent::Move) ++changes;
      return false;
    }
  } counter;
  bool fullScreenAtPresets = false;
  int changesAtSave = -1;
  record("presets", [&] {
    fullScreenAtPresets = window.isFullScreen();
    window.installEventFilter(&counter);
    return store::StoreResult{};
  });
  record("silence profiles", [&] {
    changesAtSave = counter.changes;
    return store::StoreResult{};
  });
  QElapsedTimer took;
  took.start();
  window.Event_CancelClose(true);
  window.removeEventFilter(&counter);
  EXPECT_EQ(saved_, (QStringList{"presets", "silence profiles"}));
  EXPECT_TRUE(fullScreenAtPresets);
  EXPECT_GE(changesAtSave, 1);
  EXPECT_LT(took.elapsed(), ProgramList::kFullScreenLeaveMs + 500);
}

}  // namespace

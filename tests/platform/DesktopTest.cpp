#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <memory>

#include "platform/Desktop.h"
#include "support/PrivateBus.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/ServeUntil.h"

using platform::Desktop;

namespace {

const QString kService = "org.freedesktop.FileManager1";

// A file manager on the session bus, served by this thread's event loop: while the
// caller waits on its own turn, it cannot answer.
class FileManager : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
 public:
  QStringList shown;
  bool refuse = false;

 public slots:
  Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString&) {
    shown += uris;
    if (refuse) sendErrorReply(QDBusError::Failed, "refused");
  }
};

class DesktopReveal : public ::testing::Test {
 protected:
  void SetUp() override {
    // An xdg-open of our own records what it was asked to open.
    ASSERT_TRUE(dir_.isValid());
    marker_ = dir_.filePath("opened");
    QFile script(dir_.filePath("xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$QS_TEST_OPENED\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    oldPath_ = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir_.path()) + ":" + oldPath_);
    qputenv("QS_TEST_OPENED", QFile::encodeName(marker_));
    file_ = dir_.filePath("some file.mp3");
    QFile audio(file_);
    ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
  }
  void TearDown() override {
    if (!oldPath_.isEmpty()) qputenv("PATH", oldPath_);
    qunsetenv("QS_TEST_OPENED");
    if (served_) {
      bus_->unregisterService(kService);
      QDBusConnection::disconnectFromBus("desktop-test-file-manager");
    }
  }
  void serveFileManager() {
    // A bus of its own: the file manager's name is served by other tests running beside it.
    privateBus_ = std::make_unique<PrivateBus>();
    ASSERT_FALSE(privateBus_->address().isEmpty()) << "no dbus-daemon";
    sessionBus_ =
        std::make_unique<ScopedEnvironment>("DBUS_SESSION_BUS_ADDRESS", privateBus_->address());
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus";
    bus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "desktop-test-file-manager"));
    ASSERT_TRUE(bus_->registerObject("/org/freedesktop/FileManager1", &manager_,
                                     QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(bus_->registerService(kService)) << bus_->lastError().message().toStdString();
    served_ = true;
  }
  QString opened() const {
    QFile file(marker_);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  std::unique_ptr<PrivateBus> privateBus_;
  std::unique_ptr<ScopedEnvironment> sessionBus_;
  QTemporaryDir dir_;
  QString marker_, file_;
  QByteArray oldPath_;
  FileManager manager_;
  std::unique_ptr<QDBusConnection> bus_;
  bool served_ = false;
};

}  // namespace

// One test owns the file manager's name on the bus, so no other test can answer for it.
TEST_F(DesktopReveal, theFileManagerIsAskedWithoutWaitingAndARefusalGivesTheFolder) {
  serveFileManager();
  EXPECT_TRUE(Desktop::reveal(file_));
  // The answer could come only once the caller's turn was over.
  ASSERT_TRUE(serveUntil([&] { return !manager_.shown.isEmpty(); }));
  EXPECT_EQ(manager_.shown, QStringList{QUrl::fromLocalFile(file_).toString(QUrl::FullyEncoded)});
  serveUntil([] { return false; }, 500);  // time for a wrong fall-back to show
  EXPECT_EQ(opened(), "");

  // A file manager that refuses, then none at all: the folder is opened instead.
  manager_.refuse = true;
  EXPECT_TRUE(Desktop::reveal(file_));
  ASSERT_TRUE(serveUntil([&] { return !opened().isEmpty(); }));
  EXPECT_EQ(opened(), dir_.path() + "\n");
  EXPECT_EQ(manager_.shown.size(), 2);

  bus_->unregisterService(kService);
  QFile::remove(marker_);
  EXPECT_TRUE(Desktop::reveal(file_));
  ASSERT_TRUE(serveUntil([&] { return !opened().isEmpty(); }));
  EXPECT_EQ(opened(), dir_.path() + "\n");
}

TEST_F(DesktopReveal, aMissingFileIsNotRevealed) {
  EXPECT_FALSE(Desktop::reveal(dir_.filePath("missing.mp3")));
  EXPECT_FALSE(Desktop::reveal(""));
}

// Exec values as desktop entries write them, with the argument vector each gives.
TEST(DesktopExec, splitsQuotesAndFillsTheFieldCodes) {
  const QString path = "/m/a \"b\" \\ $HOME.aif";
  const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  const struct {
    const char* exec;
    QStringList arguments;
  } cases[] = {
      {"editor %f", {"editor", path}},
      {"editor %F", {"editor", path}},
      {"editor --open %U", {"editor", "--open", url}},
      {"editor --file=%u", {"editor", "--file=" + url}},
      {"editor", {"editor", path}},
      {"editor %i %c %k", {"editor", path}},
      {"editor --level 100%%", {"editor", "--level", "100%", path}},
      {"\"/opt/My Editor/bin/edit\" %f", {"/opt/My Editor/bin/edit", path}},
      {"sh -c \"echo \\\\\"x\\\\\" \\\\$HOME\" %f", {"sh", "-c", "echo \"x\" $HOME", path}},
      {"edit\\sor %f", {"edit", "or", path}},
      {"  editor   %f  ", {"editor", path}},
      {"\"%f\"", {"%f", path}},
      {"editor \"open", {}},
      {"", {}},
      {"%f", {path}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Desktop::execArguments(QString::fromUtf8(c.exec), path), c.arguments) << c.exec;
}

namespace {

// An editor that records the arguments it was started with, NUL after each.
class DesktopOpenWith : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    record_ = dir_.filePath("arguments");
    editor_ = dir_.filePath("bin/record-editor");
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("bin")));
    QFile script(editor_);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$QS_TEST_ARGS.part\"\n"
        "mv \"$QS_TEST_ARGS.part\" \"$QS_TEST_ARGS\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    file_ = dir_.filePath("take \"one\" \\ $HOME.aif");
  }
  // What the editor was started with, once it has written it.
  QStringList recorded() {
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(record_) && !deadline.hasExpired()) QThread::msleep(20);
    QFile file(record_);
    if (!file.open(QIODevice::ReadOnly)) return {"(not started)"};
    QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(0));
    arguments.removeLast();
    file.close();
    QFile::remove(record_);
    return arguments;
  }
  void writeEntry(const QString& name, const QByteArray& exec) {
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("data/applications")));
    QFile entry(dir_.filePath("data/applications/" + name + ".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=" + exec +
                "\n\n[Desktop Action New]\nExec=wrong %f\n");
  }

  QTemporaryDir dir_;
  QString record_, editor_, file_;
};

}  // namespace

TEST_F(DesktopOpenWith, givesTheFileAsOneArgumentByPathEntryOrProgramName) {
  ScopedEnv args("QS_TEST_ARGS", QFile::encodeName(record_));
  ScopedEnv data("XDG_DATA_HOME", QFile::encodeName(dir_.filePath("data")));
  ScopedEnv path("PATH", QFile::encodeName(dir_.filePath("bin")) + ":" + qgetenv("PATH"));

  ASSERT_TRUE(Desktop::openWith(editor_, file_));
  EXPECT_EQ(recorded(), QStringList{file_});

  // A desktop entry by its name, its Exec line quoted and with a field code.
  writeEntry("Sound Editor", "\"" + QFile::encodeName(editor_) + "\" --edit %F");
  ASSERT_TRUE(Desktop::openWith("Sound Editor", file_));
  EXPECT_EQ(recorded(), (QStringList{"--edit", file_}));
  writeEntry("Url Editor", QFile::encodeName(editor_) + " %u");
  ASSERT_TRUE(Desktop::openWith("Url Editor", file_));
  EXPECT_EQ(recorded(), QStringList{QUrl::fromLocalFile(file_).toString(QUrl::FullyEncoded)});

  // No entry of that name: the program on PATH.
  ASSERT_TRUE(Desktop::openWith("record-editor", file_));
  EXPECT_EQ(recorded(), QStringList{file_});

  EXPECT_FALSE(Desktop::openWith("no-such-editor-here", file_));
  EXPECT_FALSE(Desktop::openWith(dir_.filePath("bin/missing"), file_));
  EXPECT_FALSE(Desktop::openWith("", file_));
}

#include "DesktopTest.moc"

/*
 * Hands files, folders and addresses to other programs. reveal() asks the file manager over the
 * session bus and falls back to opening the folder, while openWith() looks for the named
 * application and starts it with the file. For a desktop entry the Exec line passes through
 * execOfEntry(), unescapeValue() and splitExec() before execArguments() fills in the field codes.
 * Programs are started detached, so a true result says nothing about how they fare afterwards.
 */
#include "platform/Desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <utility>

namespace platform {

namespace {

// A file manager silent for this long counts as failed, and the folder is opened instead.
constexpr int kFileManagerTimeoutMs = 3000;

bool openFolder(const QString& folder) {
  return QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
}

}  // namespace

bool Desktop::reveal(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return false;
  const QString folder = info.absolutePath();
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without an application object there is no event loop to bring the answer, so the fallback is
  // used directly.
  if (!bus.isConnected() || !QCoreApplication::instance()) return openFolder(folder);
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes a list of URIs, which is why the path is encoded (a space becomes %20), and a
  // startup id, left empty here.
  call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)}
       << QString();
  // The answer is awaited on the event loop, never on the caller's turn: a file manager
  // that is slow to answer must not freeze the window.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs),
                                              QCoreApplication::instance());
  // The watcher outlives this call, so the folder is captured by value and the watcher deletes
  // itself once answered.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [folder](QDBusPendingCallWatcher* answered) {
                     if (answered->isError()) openFolder(folder);
                     answered->deleteLater();
                   });
  // This means only that the request was sent; whether the later fallback works is not reported.
  return true;
}

bool Desktop::openUrl(const QString& url) {
  if (url.isEmpty()) return false;
  return QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

namespace {

// The string escapes of a desktop entry's values, undone before the Exec quoting.
QString unescapeValue(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    // A backslash at the very end has nothing to escape and is kept.
    if (c != QLatin1Char('\\') || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const QChar next = value.at(++i);
    switch (next.unicode()) {
      case 's': out += QLatin1Char(' '); break;
      case 'n': out += QLatin1Char('\n'); break;
      case 't': out += QLatin1Char('\t'); break;
      case 'r': out += QLatin1Char('\r'); break;
      case '\\': out += QLatin1Char('\\'); break;
      default:
        // Unknown escapes keep their backslash because it may belong to the quoting: \" must reach
        // splitExec() whole, which then takes it as a plain quote.
        out += QLatin1Char('\\');
        out += next;
        break;
    }
  }
  return out;
}

// One word of an Exec line: its text and whether it was quoted (field codes count only
// outside quotes).
struct ExecWord {
  QString text;
  bool quoted = false;
};

// Splits at blanks outside quotes and gives nullopt when a quote is left open. Quotes join with
// the text around them: a"b c"d is the single word "ab cd", marked as quoted.
std::optional<QList<ExecWord>> splitExec(const QString& exec) {
  QList<ExecWord> words;
  ExecWord word;
  bool inWord = false, inQuotes = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec.at(i);
    if (inQuotes) {
      if (c == QLatin1Char('"')) {
        inQuotes = false;
      } else if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                 QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
        word.text += exec.at(++i);
      } else {
        word.text += c;
      }
    } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
      // The exchange also resets the quoted flag, which would otherwise carry over to the next
      // word.
      if (inWord) words.append(std::exchange(word, {}));
      inWord = false;
    } else if (c == QLatin1Char('"')) {
      // Setting inWord here lets an empty pair of quotes count as an empty argument.
      inWord = inQuotes = word.quoted = true;
    } else {
      inWord = true;
      word.text += c;
    }
  }
  if (inQuotes) return std::nullopt;
  if (inWord) words.append(word);
  return words;
}

// The entry's Exec value of its [Desktop Entry] group, empty when it has none.
QString execOfEntry(const QString& entryPath) {
  QFile file(entryPath);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  bool inMainGroup = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      // Other groups, such as those of additional actions, may have Exec lines of their own, which
      // must not be taken.
      inMainGroup = line == QLatin1String("[Desktop Entry]");
    } else if (inMainGroup && line.startsWith(QLatin1String("Exec"))) {
      // The key is compared whole, so a longer one that merely starts with Exec is passed over,
      // and blanks around the equals sign are allowed.
      const qsizetype equals = line.indexOf(QLatin1Char('='));
      if (equals > 0 && line.left(equals).trimmed() == QLatin1String("Exec"))
        return line.mid(equals + 1).trimmed();
    }
  }
  return {};
}

bool startDetached(const QStringList& command) {
  if (command.isEmpty()) return false;
  return QProcess::startDetached(command.constFirst(), command.mid(1));
}

}  // namespace

// Words are split before the path is put in, so blanks in the path cannot break it up: viewer
// --name=%c %f with "/tmp/a b" gives viewer, --name= and "/tmp/a b". An empty list means that
// there is no usable command.
QStringList Desktop::execArguments(const QString& exec, const QString& path) {
  const std::optional<QList<ExecWord>> words = splitExec(unescapeValue(exec));
  if (!words) return {};
  const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  QStringList arguments;
  bool namesFile = false;
  for (const ExecWord& word : *words) {
    if (word.quoted) {
      arguments += word.text;
      continue;
    }
    QString text;
    for (qsizetype i = 0; i < word.text.size(); ++i) {
      const QChar c = word.text.at(i);
      if (c != QLatin1Char('%') || i + 1 == word.text.size()) {
        text += c;
        continue;
      }
      // Codes not handled below add nothing, but the text around them stays.
      const QChar code = word.text.at(++i);
      if (code == QLatin1Char('%')) {
        text += code;
      } else if (code == QLatin1Char('f') || code == QLatin1Char('F')) {
        text += path;
        namesFile = true;
      } else if (code == QLatin1Char('u') || code == QLatin1Char('U')) {
        text += url;
        namesFile = true;
      }
    }
    // A word that was only a dropped field code is no argument.
    if (!text.isEmpty()) arguments += text;
  }
  if (arguments.isEmpty()) return {};
  // A command that names no place for the file gets it as its last argument.
  if (!namesFile) arguments += path;
  return arguments;
}

// An absolute path is run as it is; a bare name is tried as a desktop entry and then as a program
// on the search path. A relative path with a slash is refused.
bool Desktop::openWith(const QString& app, const QString& path) {
  if (app.isEmpty()) return false;
  if (QFileInfo(app).isAbsolute()) return startDetached({app, path});
  if (!app.contains(QLatin1Char('/'))) {
    const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation,
                                                 app + QStringLiteral(".desktop"));
    if (!entry.isEmpty()) {
      const QStringList command = execArguments(execOfEntry(entry), path);
      // An entry without a usable Exec line falls through to the program search, but a command
      // that fails to start does not.
      if (!command.isEmpty()) return startDetached(command);
    }
    const QString program = QStandardPaths::findExecutable(app);
    if (!program.isEmpty()) return startDetached({program, path});
  }
  return false;
}

}  // namespace platform

#include "voicework/VoiceFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/voice/VoiceInserts.h"
#include "log/Logging.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/FileLabels.h"
#include "platform/Folders.h"
#include "settings/PreferenceValues.h"
#include "store/DJFolderLists.h"
#include "store/PathComponent.h"
#include "store/SafeFile.h"
#include "store/WorkLeftovers.h"
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"

namespace Voicework {

namespace {

void logVoiceFiles(const QString& message) {
  Logging::LogIt(QStringLiteral("<time>Intros & Outros: ") + message);
}

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The work copies of Adds that were killed: this version's, named with the process's id,
// and an older version's ".voicework-XXXXXX.aif", once idle for an hour.
void removeLeftoverWorkFiles(const QString& folder) {
  static const QRegularExpression pattern(
      QStringLiteral("^(?:\\.qsw-(?<owner>[0-9]+)-[0-9]+-.*|\\.voicework-[A-Za-z0-9]{6}\\.aif)$"));
  store::RemoveWorkLeftovers(folder, pattern, store::WorkEntry::File,
                             QStringLiteral("voice file work files"));
}

// Writes all of `bytes` to the new file `fd` at `path`, syncs and closes it; a file that
// could not be written whole is removed again, with the reason in `why`.
bool finishNewFile(int fd, const QByteArray& path, const QByteArray& bytes, QString* why) {
  int error = 0;
  for (qsizetype written = 0; error == 0 && written < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n > 0)
      written += n;
    else if (n == 0 || errno != EINTR)
      error = n == 0 ? ENOSPC : errno;
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) return true;
  ::unlink(path.constData());
  *why = errnoText(error);
  return false;
}

// The template under a new hidden work name of the folder, written whole and synced; the
// file takes the umask, as every new file does. Its path in `work`.
bool writeWorkCopy(const QString& folder, const QString& name, const QByteArray& bytes,
                   QByteArray* work, QString* why) {
  const int fd = store::createWorkFile(QFile::encodeName(folder), QFile::encodeName(name), 0666,
                                       store::ModeFrom::Umask, work, why);
  return fd >= 0 && finishNewFile(fd, *work, bytes, why);
}

// A new file at `target` holding `bytes`, created exclusively (never over a file, never
// through a link).
bool copyIntoNewFile(const QByteArray& target, const QByteArray& bytes, QString* why) {
  const int fd =
      ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    *why = errnoText(errno);
    return false;
  }
  return finishNewFile(fd, target, bytes, why);
}

// True for the answers of a file system that keeps no hard links (FAT, exFAT, many
// network and FUSE mounts).
bool linksRefused(int error) {
  return error == EPERM || error == EXDEV || error == ENOTSUP || error == ENOSYS;
}

// True for the answers of a file system without renames that refuse to replace.
bool noReplaceUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

// The new file at `target` from the work copy, never over a file: a hard link, which
// fails when the name is taken; where links are refused, a rename that refuses to replace;
// where that is not supported either, an exclusive create and a copy.
bool placeNewFile(const QByteArray& work, const QString& target, const QByteArray& bytes,
                  QString* why) {
  const QByteArray native = QFile::encodeName(target);
  if (::link(work.constData(), native.constData()) == 0) return true;
  int error = errno;
  if (linksRefused(error)) {
    if (::renameat2(AT_FDCWD, work.constData(), AT_FDCWD, native.constData(), RENAME_NOREPLACE) ==
        0)
      return true;
    error = errno;
    if (noReplaceUnsupported(error)) return copyIntoNewFile(native, bytes, why);
  }
  *why = errnoText(error);
  return false;
}

// The voice's folder for the DJ voice menu's text.
QString voiceFolder(const QString& voiceMenuText) {
  if (voiceMenuText == QLatin1String("Default")) return engine::voice::VoiceFolderPath({});
  return engine::voice::VoiceFolderPath(voiceMenuText);
}

}  // namespace

void DetermineVoiceworkFolder() {
  VoiceworkDisplay& display = Display();
  {
    menusUpdating = true;
    auto done = qScopeGuard([] { menusUpdating = false; });
    const QString base = voiceFolder(display.DJVoiceText());
    const QString kind = PathComponent(display.IntroOutroText());
    const QString typeFolder = base.isEmpty() || kind.isEmpty() ? QString() : base + u'/' + kind;
    // A voice without this kind of folder gets one, as a build's lookup makes it.
    bool typeExists = !typeFolder.isEmpty() && QFileInfo(typeFolder).isDir();
    if (!typeFolder.isEmpty() && !typeExists) {
      typeExists = platform::Folders::ensure(typeFolder);
      if (!typeExists) logVoiceFiles(QStringLiteral("cannot create the folder ") + typeFolder);
    }
    QStringList names;
    if (typeExists)
      for (const QString& sub : engine::voice::ReadListing(typeFolder).subfolders)
        names.append(QFileInfo(sub).fileName());
    DJFolderLists::SortNames(names);
    const QString noted = display.InnerFolderRow() > 0 ? display.InnerFolderText() : QString();
    QStringList rows{QStringLiteral("/")};
    int selected = 0;
    for (const QString& name : names) {
      rows.append(name);
      if (!noted.isEmpty() && name == noted) selected = int(rows.size()) - 1;
    }
    display.SetInnerFolderRows(rows, selected);
    if (!typeExists) {
      VoiceworkFolder.clear();
    } else {
      const QString chosen = selected == 0 ? typeFolder : typeFolder + u'/' + rows[selected];
      if (QFileInfo(chosen).isDir()) VoiceworkFolder = chosen;
    }
  }
  if (display.PageShown()) DigVoiceFiles();
}

QString CopyInVoiceFile(const QString& name) {
  const int label = Display().IntroOutroRow() == 1 ? 6 : 2;
  const QString stub = platform::Folders::resource(QStringLiteral("voicework-stub.aif"));
  QFile source(stub);
  if (!QFileInfo(stub).isFile() || !source.open(QIODevice::ReadOnly)) {
    logVoiceFiles(QStringLiteral("the voice file template is missing: ") + stub);
    return {};
  }
  const QByteArray bytes = source.readAll();
  if (VoiceworkFolder.isEmpty() || !QFileInfo(VoiceworkFolder).isDir()) {
    logVoiceFiles(QStringLiteral("no voice folder to add ") + name + QStringLiteral(" to"));
    return {};
  }
  // The name stays one file of the folder.
  if (name.isEmpty() || PathComponent(name, u':') != name) {
    logVoiceFiles(QStringLiteral("no voice file can be named ") + name);
    return {};
  }
  const QString target = VoiceworkFolder + u'/' + name;
  removeLeftoverWorkFiles(VoiceworkFolder);

  // A whole copy under a hidden work name, then the final name made from it in a way that
  // fails when that name is taken: an existing voice file is never replaced.
  QByteArray work;
  QString why;
  if (!writeWorkCopy(VoiceworkFolder, name, bytes, &work, &why)) {
    logVoiceFiles(QStringLiteral("cannot copy the template into ") + VoiceworkFolder +
                  QStringLiteral(": ") + why);
    return {};
  }
  const bool made = placeNewFile(work, target, bytes, &why);
  ::unlink(work.constData());
  if (!made) {
    logVoiceFiles(QStringLiteral("cannot make ") + target + QStringLiteral(": ") + why);
    return {};
  }
  store::syncFolder(VoiceworkFolder);
  if (!platform::FileLabels::setLabel(target, label))
    logVoiceFiles(QStringLiteral("cannot label ") + target);

  if (Module1::AudioEditor1.size() < 2 && !Module1::SelectAudioEditor(1)) return target;
  Module1::OpenAudioFileWithApp(Module1::AudioEditor1, target);
  return target;
}

QString AddVoiceFile(int column, const QString& text) {
  if (column < kFirstKeyColumn || column > kLastKeyColumn || text.isEmpty()) return {};
  if (VoiceworkFolder.isEmpty()) {
    logVoiceFiles(QStringLiteral("no voice folder"));
    return {};
  }
  const QString key = engine::voice::VoiceKey(column, text);
  // The folder as it is now: a name made since the last scan is taken.
  const int free = engine::voice::FirstFreeVoiceFile(VoiceworkFolder, key);
  if (free == -2) return {};
  if (free >= 0) return CopyInVoiceFile(engine::voice::VoiceFileName(key, free));
  logVoiceFiles(QStringLiteral("all ten voice files of ") + key + QStringLiteral(" exist"));
  return {};
}

}  // namespace Voicework

namespace Module1 {

bool SelectAudioEditor(int slot) {
  platform::Dialogs* dialogs = platform::registeredDialogs();
  if (!dialogs) return false;
  const QString title = QStringLiteral("Select an audio editing application");
  const QString chosen = dialogs->chooseApplication(title, title, QStringLiteral("Select"));
  if (chosen.isEmpty()) return false;
  QString name = QFileInfo(chosen).fileName();
  if (name.endsWith(QLatin1String(".desktop"))) name.chop(8);
  (slot == 2 ? AudioEditor2 : AudioEditor1) = name;
  return true;
}

void OpenAudioFileWithApp(const QString& app, const QString& path) {
  if (!platform::Desktop::openWith(app, path))
    Logging::LogIt(QStringLiteral("<time>Intros & Outros: cannot open ") + path +
                   QStringLiteral(" with ") + app);
}

}  // namespace Module1

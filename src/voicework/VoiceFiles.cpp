#include "voicework/VoiceFiles.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <cerrno>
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
#include "voicework/Voicework.h"
#include "voicework/VoiceworkDisplay.h"

namespace Voicework {

namespace {

void logVoiceFiles(const QString& message) {
  Logging::LogIt(QStringLiteral("<time>Intros & Outros: ") + message);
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
  if (!QFileInfo(stub).isFile()) {
    logVoiceFiles(QStringLiteral("the voice file template is missing: ") + stub);
    return {};
  }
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

  // A copy under a hidden name, then a link to the final name, which fails when that name
  // is taken: an existing voice file is never replaced.
  QTemporaryFile copy(VoiceworkFolder + QStringLiteral("/.voicework-XXXXXX.aif"));
  QFile source(stub);
  if (!copy.open() || !source.open(QIODevice::ReadOnly) ||
      copy.write(source.readAll()) != source.size() || !copy.flush()) {
    logVoiceFiles(QStringLiteral("cannot copy the template into ") + VoiceworkFolder);
    return {};
  }
  copy.close();
  if (::link(QFile::encodeName(copy.fileName()).constData(),
             QFile::encodeName(target).constData()) != 0) {
    logVoiceFiles(QStringLiteral("cannot make ") + target + QStringLiteral(": ") +
                  QString::fromLocal8Bit(std::strerror(errno)));
    return {};
  }
  copy.remove();
  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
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

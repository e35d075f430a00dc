#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

// Every file under `folder` by its path there, with its bytes ("path: text"; audio files
// by the MD5 of their bytes), sorted: a store's files to compare before and after.
inline QStringList storedTree(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : "(unreadable)";
    const bool audio = path.endsWith(".mp3") || path.endsWith(".m4a") || path.endsWith(".wav");
    files << QDir(folder).relativeFilePath(path) + ": " +
                 (audio ? QString::fromLatin1(
                              QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
                        : QString::fromUtf8(bytes));
  }
  files.sort();
  return files;
}

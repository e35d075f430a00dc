#pragma once

#include <QByteArray>
#include <QString>

// The remote side of a task's file transfer, as typed, as stored and as handed to libcurl.
namespace TasksModule {

// The URL path as the task stores it: "/" and white space trimmed from both ends only (a
// blank inside, as in "My Files", stays), every CR, LF and TAB dropped. The double "/"
// after the scheme stays.
QString CleanURLPath(const QString& typed);

// The stored URL as libcurl takes it: what a URL cannot carry (blanks, non-ASCII letters,
// a stray "%") percent-encoded, an "%XX" already there kept.
QByteArray TransferURL(const QString& urlPath);

// An upload's URL: the folder URL, "/" and the file's name percent-encoded.
QByteArray UploadURL(const QString& urlPath, const QString& fileName);

}  // namespace TasksModule

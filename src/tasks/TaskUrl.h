#pragma once

#include <QByteArray>
#include <QString>

namespace TasksModule {

// The URL path as the task stores it from what was typed: CR, LF and TAB dropped, then "/"
// and white space trimmed at both ends. A blank inside stays a blank (it is encoded when
// the transfer hands the URL to libcurl), and the "//" after the scheme stays.
QString CleanURLPath(const QString& typed);

// The stored URL as libcurl takes it: what a URL cannot carry (blanks, non-ASCII letters,
// a stray "%") percent-encoded, an "%XX" already there kept.
QByteArray TransferURL(const QString& urlPath);

// An upload's URL: the folder URL, "/" and the file's name percent-encoded.
QByteArray UploadURL(const QString& urlPath, const QString& fileName);

// The URL with its user part ("user:password@") left out, for lists and logs.
QString URLWithoutUserPart(const QString& url);

}  // namespace TasksModule

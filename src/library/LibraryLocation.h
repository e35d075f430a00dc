#pragma once

#include <QByteArray>
#include <QString>

// Where the library XML file that iTunes shares is.
namespace Module1 {

// The library XML file: the user's chosen file, else the iTunes folder of the Music
// folder ("iTunes Library.xml" or "iTunes Music Library.xml"). Empty when there is
// none or it is empty.
QString GetiTunesLibFile();

// The library folder that iTunes records in its preferences, as alias data. There is
// no such record on Linux, so this is always empty.
QByteArray ReadiTunesDefaultLoc();

}  // namespace Module1

namespace Library {

// GetiTunesLibFile with the user's chosen path given, for callers off the main thread.
QString FindLibraryFile(const QString& chosenPath);

}  // namespace Library

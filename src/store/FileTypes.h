#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

// One of the application's file types: what open and save dialogs filter on, and what
// the type query answers for a file. Registration is the application's own: the desktop's
// MIME database is never written to.
struct FileType {
  QString displayName;  // the key in filter texts and the type query's answer
  QString extensions;   // each with its leading ".", joined by ";"; empty for none
  QString macType, macCreator;
  QString mimeType;
  bool imported = false;  // the declaration belongs to another application or the system
  QString conformsTo;     // joined by ", "
  QString uti;
  bool registered = false;

  // Registers the type when it is not yet, then gives its display name.
  QString text();
  // The extensions one by one, each with its leading ".".
  QStringList extensionList() const;
};

// The application's seven file types, built once (before the application object) and
// kept for the run; every accessor returns the same record each time.
namespace FileTypes {

FileType& SpotFiles();        // "Zize File", .kvspt
FileType& ProgramFiles();     // "Program File", .kvprg
FileType& AudioFiles();       // "Audio File", .mp3 .aif .aiff .wav .m4a .m4p .m4v
FileType& PortableProgram();  // "Portable Program Bundle", .kvppb
FileType& Folder();           // "Folder"
FileType& XMLFile();          // "XMLFile", .xml
FileType& AppleScriptFile();  // "AppleScriptFile", .scpt

// Builds and registers the seven, in that order; later calls change nothing.
void Build();
// The seven records in the order above.
const QList<FileType*>& All();
// The registered types in the order they were registered.
const QList<const FileType*>& Registered();

// A filter text: the display names joined by ";" (registering each type first); a doubled
// ";" that joining makes becomes one.
QString FilterText(std::initializer_list<FileType*> types);
QString JoinFilter(const QString& left, const QString& right);
// The Qt dialog filter for a filter text, one entry per registered type it names, e.g.
// "Program File (*.kvprg);;Portable Program Bundle (*.kvppb)". Unknown names are left out.
QString DialogFilter(const QString& filterText);

// The display name of the registered type a file is of: a folder is "Folder", a file
// goes by its extension in any case. Empty for a file of no registered type.
QString TypeOf(const QString& path);

}  // namespace FileTypes

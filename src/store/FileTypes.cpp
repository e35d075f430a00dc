/*
 * Keeps the application's file types in one static set and the registered ones in a separate list,
 * and answers dialog filters and type queries from that list. The first call of set() fills both:
 * add() sets a record's fields, then text() enters the record in the list. The queries call set()
 * before they search, so they work even when Build was not called. A filter text carries display
 * names only, and DialogFilter looks each name up again to find its extensions.
 */
#include "store/FileTypes.h"

#include <QFileInfo>

namespace {

// Kept apart from set() because text() appends here while set()'s static is still being
// constructed; a call to set() on that path would re-enter its own initialisation.
QList<const FileType*>& registry() {
  static QList<const FileType*> types;
  return types;
}

QString collapseSeparators(QString text) {
  // One pass can leave a pair behind: ";;;" first becomes ";;", and only the second pass makes it
  // ";".
  while (text.contains(QStringLiteral(";;")))
    text.replace(QStringLiteral(";;"), QStringLiteral(";"));
  return text;
}

struct FileTypeSet {
  FileType spot, program, audio, bundle, folder, xml, appleScript;
  QList<FileType*> all;

  // Each record: its fields in the order they are set, then into the list and registered.
  FileTypeSet() {
    add(spot, "Zize File", ".kvspt", "KVsp", "public.data, public.content",
        "com.hollowbay.quillstonedj.spotfile");
    add(program, "Program File", ".kvprg", "", "public.data, public.content",
        "com.hollowbay.quillstonedj.programfile");
    add(audio, "Audio File", ".mp3;.aif;.aiff;.wav;.m4a;.m4p;.m4v", "MPG3",
        "public.audiovisual-content", "public.audio");
    add(bundle, "Portable Program Bundle", ".kvppb", "KVpb", "public.data, public.content",
        "com.hollowbay.quillstonedj.programbundle");
    add(folder, "Folder", "", "fold", "public.directory", "public.folder");
    add(xml, "XMLFile", ".xml", "", "public.text", "public.xml");
    add(appleScript, "AppleScriptFile", ".scpt", "", "", "");
  }

  void add(FileType& type, const char* name, const char* extensions, const char* macType,
           const char* conformsTo, const char* uti) {
    type.displayName = QString::fromUtf8(name);
    type.extensions = QString::fromUtf8(extensions);
    type.macType = QString::fromUtf8(macType);
    type.imported = true;
    type.conformsTo = QString::fromUtf8(conformsTo);
    type.uti = QString::fromUtf8(uti);
    // Both lists store the address of a member, so the set must never be copied or moved; the
    // static in set() keeps it in place.
    all.append(&type);
    type.text();
  }
};

FileTypeSet& set() {
  static FileTypeSet types;
  return types;
}

const FileType* registeredNamed(const QString& name) {
  for (const FileType* type : registry())
    if (type->displayName.compare(name, Qt::CaseInsensitive) == 0) return type;
  return nullptr;
}

}  // namespace

QString FileType::text() {
  if (!registered) {
    registered = true;
    registry().append(this);
  }
  return displayName;
}

QStringList FileType::extensionList() const { return extensions.split(u';', Qt::SkipEmptyParts); }

namespace FileTypes {

FileType& SpotFiles() { return set().spot; }
FileType& ProgramFiles() { return set().program; }
FileType& AudioFiles() { return set().audio; }
FileType& PortableProgram() { return set().bundle; }
FileType& Folder() { return set().folder; }
FileType& XMLFile() { return set().xml; }
FileType& AppleScriptFile() { return set().appleScript; }

void Build() { set(); }

const QList<FileType*>& All() { return set().all; }

const QList<const FileType*>& Registered() {
  set();
  return registry();
}

QString FilterText(std::initializer_list<FileType*> types) {
  QString text;
  for (FileType* type : types)
    text = text.isEmpty() ? type->text() : JoinFilter(text, type->text());
  return text;
}

QString JoinFilter(const QString& left, const QString& right) {
  return collapseSeparators(left + u';' + right);
}

QString DialogFilter(const QString& filterText) {
  set();
  QStringList entries;
  for (const QString& name : filterText.split(u';', Qt::SkipEmptyParts)) {
    const FileType* type = registeredNamed(name.trimmed());
    if (!type) continue;
    QStringList patterns;
    for (const QString& extension : type->extensionList()) patterns << u'*' + extension;
    // A type without extensions matches every name, so the folder type gives "Folder (*)".
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    entries << type->displayName + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return entries.join(QStringLiteral(";;"));
}

QString TypeOf(const QString& path) {
  set();
  const QFileInfo info(path);
  // Folders are settled before extensions are looked at, so a folder named "a.xml" is still a
  // "Folder".
  if (info.isDir()) return Folder().registered ? Folder().displayName : QString();
  const QString name = info.fileName();
  for (const FileType* type : registry()) {
    for (const QString& extension : type->extensionList()) {
      // The length test leaves a file named just ".xml" without a type. The first registered type
      // that matches wins.
      if (name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive))
        return type->displayName;
    }
  }
  return {};
}

}  // namespace FileTypes

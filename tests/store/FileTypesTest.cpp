/*
 * Checks the register of file types: after Build, each type has one shared record, and All and
 * Registered point at those records in the same order. Type names joined with semicolons form a
 * filter text, which DialogFilter turns into the pattern list a Qt file dialog reads. TypeOf goes
 * from a path to the name of its type.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "store/FileTypes.h"
#include "support/QtPrinters.h"

TEST(FileTypes, theSevenTypesAreBuiltAndRegisteredInOrderWithTheirFields) {
  FileTypes::Build();
  struct Row {
    // Held by reference because the loop compares addresses: the lists must point at the shared
    // records, not at copies with equal fields.
    FileType& type;
    QString name, extensions, macType, conformsTo, uti;
  };
  const std::vector<Row> rows = {
      {FileTypes::SpotFiles(), "Zize File", ".kvspt", "KVsp", "public.data, public.content",
       "com.hollowbay.quillstonedj.spotfile"},
      {FileTypes::ProgramFiles(), "Program File", ".kvprg", "", "public.data, public.content",
       "com.hollowbay.quillstonedj.programfile"},
      {FileTypes::AudioFiles(), "Audio File", ".mp3;.aif;.aiff;.wav;.m4a;.m4p;.m4v", "MPG3",
       "public.audiovisual-content", "public.audio"},
      {FileTypes::PortableProgram(), "Portable Program Bundle", ".kvppb", "KVpb",
       "public.data, public.content", "com.hollowbay.quillstonedj.programbundle"},
      {FileTypes::Folder(), "Folder", "", "fold", "public.directory", "public.folder"},
      {FileTypes::XMLFile(), "XMLFile", ".xml", "", "public.text", "public.xml"},
      {FileTypes::AppleScriptFile(), "AppleScriptFile", ".scpt", "", "", ""},
  };
  // The sizes are asserted first, since the loop below indexes both lists and would run past the
  // end of a shorter one.
  ASSERT_EQ(FileTypes::All().size(), 7);
  ASSERT_EQ(FileTypes::Registered().size(), 7);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FileTypes::All()[i], &row.type);
    EXPECT_EQ(FileTypes::Registered()[i], &row.type);
    EXPECT_EQ(row.type.displayName, row.name);
    EXPECT_EQ(row.type.extensions, row.extensions);
    EXPECT_EQ(row.type.macType, row.macType);
    EXPECT_EQ(row.type.macCreator, "");
    EXPECT_EQ(row.type.mimeType, "");
    EXPECT_TRUE(row.type.imported);
    EXPECT_EQ(row.type.conformsTo, row.conformsTo);
    EXPECT_EQ(row.type.uti, row.uti);
    EXPECT_TRUE(row.type.registered);
  }
  // One shared record; asking for its text again registers nothing more.
  EXPECT_EQ(&FileTypes::ProgramFiles(), &FileTypes::ProgramFiles());
  EXPECT_EQ(FileTypes::ProgramFiles().text(), "Program File");
  EXPECT_EQ(FileTypes::ProgramFiles().text(), "Program File");
  // Building again must not register the types twice, so the count stays at seven.
  FileTypes::Build();
  EXPECT_EQ(FileTypes::Registered().size(), 7);
}

TEST(FileTypes, filtersNameTheirTypesOnceEachWithTheirExtensions) {
  const QString bundle =
      FileTypes::FilterText({&FileTypes::ProgramFiles(), &FileTypes::PortableProgram()});
  EXPECT_EQ(bundle, "Program File;Portable Program Bundle");
  EXPECT_EQ(FileTypes::JoinFilter("Program File;", "Portable Program Bundle"),
            "Program File;Portable Program Bundle");
  EXPECT_EQ(FileTypes::DialogFilter(bundle),
            "Program File (*.kvprg);;Portable Program Bundle (*.kvppb)");
  EXPECT_EQ(FileTypes::DialogFilter("AppleScriptFile"), "AppleScriptFile (*.scpt)");
  // Names are looked up in any case but written as the type spells them.
  EXPECT_EQ(FileTypes::DialogFilter("xmlfile"), "XMLFile (*.xml)");
  EXPECT_EQ(FileTypes::DialogFilter("Audio File"),
            "Audio File (*.mp3 *.aif *.aiff *.wav *.m4a *.m4p *.m4v)");
  // Folder has no extensions, so its pattern is a bare star that matches any name. A name that
  // belongs to no type drops out of the filter.
  EXPECT_EQ(FileTypes::DialogFilter("Folder;No Such Type"), "Folder (*)");
}

TEST(FileTypes, theTypeQueryGoesByExtensionInAnyCase) {
  // A folder has no extension to go by, so its case uses a directory that really exists, while the
  // other paths are not created here. /music/mp3 has no dot and /music/.mp3 has nothing before it,
  // so neither gets a type.
  QTemporaryDir dir;
  const std::vector<std::pair<QString, QString>> cases = {
      {"/music/Song.mp3", "Audio File"},
      {"/music/Song.AIFF", "Audio File"},
      {"/music/clip.m4v", "Audio File"},
      {"/music/Song.Aif", "Audio File"},
      {"/s/001 - Drive.kvprg", "Program File"},
      {"/s/Show.KVPPB", "Portable Program Bundle"},
      {"/s/spot.kvspt", "Zize File"},
      {"/lib/Library.xml", "XMLFile"},
      {"/scripts/post.scpt", "AppleScriptFile"},
      {"/music/Song.ogg", ""},
      {"/music/mp3", ""},
      {"/music/.mp3", ""},
      {dir.path(), "Folder"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(FileTypes::TypeOf(path), type) << path;
}

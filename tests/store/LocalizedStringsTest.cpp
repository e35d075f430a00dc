/*
 * Checks the interface texts against a table of key, getter and English default, first without a
 * translator and then with a small German one installed. The getters run again in each test, which
 * shows that a text follows the translator installed at that moment. IsWholeLibraryEntry is tested
 * in both languages, because it compares with the translated library name.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>
#include <functional>

#include "store/LocalizedStrings.h"
#include "support/QtPrinters.h"

namespace {

using Text = std::function<QString()>;

// The 32 texts and their English defaults, as the interface shows them.
const std::vector<std::tuple<const char*, Text, QString>>& texts() {
  using namespace LocalizedStrings;
  // The lambdas delay each lookup until a test calls it; a stored QString would keep the text from
  // before the translator was installed. Some defaults need care when edited: 0x2026 is the
  // ellipsis, && is how Qt writes a literal ampersand in a menu text, and dkTimeWeekdays is eight
  // titles joined by TABs.
  static const std::vector<std::tuple<const char*, Text, QString>> table = {
      {"dkShowinFinder", [] { return dkShowinFinder(); }, "Show in Finder"},
      {"dkRefreshMenus", [] { return dkRefreshMenus(); }, "Refresh Menus"},
      {"dkCloseWindow", [] { return dkCloseWindow(); }, "Close Window"},
      {"dkQuit", [] { return dkQuit(); }, "Quit"},
      {"dkAboutQuillstoneScheduler", [] { return dkAboutQuillstoneScheduler(); },
       "About Quillstone Scheduler"},
      {"dkPreferences", [] { return dkPreferences(); }, QString("Preferences") + QChar(0x2026)},
      {"dkUndo", [] { return dkUndo(); }, "Undo"},
      {"dkCut", [] { return dkCut(); }, "Cut"},
      {"dkCopy", [] { return dkCopy(); }, "Copy"},
      {"dkPaste", [] { return dkPaste(); }, "Paste"},
      {"dkClear", [] { return dkClear(); }, "Clear"},
      {"dkSelectAll", [] { return dkSelectAll(); }, "Select All"},
      {"dkCheckforUpdate", [] { return dkCheckforUpdate(); },
       QString("Check for update") + QChar(0x2026)},
      {"dkLibrary", [] { return dkLibrary(); }, "Library"},
      {"dkStart", [] { return dkStart(); }, "Start:"},
      {"dkiTunesPlaylist", [] { return dkiTunesPlaylist(); }, "Playlist:"},
      {"dkCancel", [] { return dkCancel(); }, "Cancel"},
      {"dkStop", [] { return dkStop(); }, "Stop:"},
      {"dkPreferenceSet", [] { return dkPreferenceSet(); }, "DJ Preference Set:"},
      {"dkHelp", [] { return dkHelp(); }, "Quillstone Scheduler Help"},
      {"dkSave", [] { return dkSave(); }, "Save"},
      {"dkFindandReplace", [] { return dkFindandReplace(); },
       QString("Find && Replace") + QChar(0x2026)},
      {"dkTimeWeekdays", [] { return dkTimeWeekdays(); },
       QStringList(
           {"Time", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
           .join('\t')},
      {"dkWeekBeginning", [] { return dkWeekBeginning(); }, "Week Beginning"},
      {"dkColor", [] { return dkColor(); }, "Color:"},
      {"dkWeekdayMonday", [] { return dkWeekdayMonday(); }, "Monday"},
      {"dkWeekdayTuesday", [] { return dkWeekdayTuesday(); }, "Tuesday"},
      {"dkWeekdayWednesday", [] { return dkWeekdayWednesday(); }, "Wednesday"},
      {"dkWeekdayThursday", [] { return dkWeekdayThursday(); }, "Thursday"},
      {"dkWeekdayFriday", [] { return dkWeekdayFriday(); }, "Friday"},
      {"dkWeekdaySaturday", [] { return dkWeekdaySaturday(); }, "Saturday"},
      {"dkWeekdaySunday", [] { return dkWeekdaySunday(); }, "Sunday"},
  };
  return table;
}

// A translator holding a text for some keys of the context "LocalizedStrings" only.
class GermanTexts : public QTranslator {
 public:
  // The source text passed in is the key, such as dkQuit, and not the English wording. An unknown
  // key gives a null QString, which Qt takes as no translation, and the getter then returns its
  // English default.
  QString translate(const char* context, const char* sourceText, const char*, int) const override {
    if (QByteArray(context) != "LocalizedStrings") return {};
    return texts_.value(QByteArray(sourceText));
  }
  // The base class counts as empty while no translation file is loaded, and installTranslator
  // returns false for an empty translator.
  bool isEmpty() const override { return false; }

 private:
  QHash<QByteArray, QString> texts_ = {
      {"dkQuit", "Beenden"}, {"dkLibrary", "Mediathek"}, {"dkWeekBeginning", "Woche ab"}};
};

}  // namespace

TEST(LocalizedStrings, withoutTranslationsEveryTextIsItsEnglishDefault) {
  ASSERT_EQ(texts().size(), 32u);
  for (const auto& [key, text, english] : texts()) EXPECT_EQ(text(), english) << key;
  EXPECT_EQ(LocalizedStrings::dkQuit("en"), "Quit");
}

TEST(LocalizedStrings, anInstalledTranslatorChangesItsTextsAtTheNextCall) {
  GermanTexts german;
  ASSERT_TRUE(QCoreApplication::installTranslator(&german));
  // Has to list the same texts as GermanTexts; other keys are expected to give the English column.
  const QHash<QString, QString> translated = {
      {"dkQuit", "Beenden"}, {"dkLibrary", "Mediathek"}, {"dkWeekBeginning", "Woche ab"}};
  for (const auto& [key, text, english] : texts())
    EXPECT_EQ(text(), translated.value(key, english)) << key;
  EXPECT_TRUE(LocalizedStrings::IsWholeLibraryEntry("Mediathek [1200]"));
  EXPECT_FALSE(LocalizedStrings::IsWholeLibraryEntry("Library [1200]"));
  // After the removal the next call gives English again, which shows that no German text was held
  // back.
  QCoreApplication::removeTranslator(&german);
  EXPECT_EQ(LocalizedStrings::dkQuit(), "Quit");
}

// Case is ignored, and the last bracketed part is cut together with the space before it. Library
// [a] [b] is thus reduced to Library [a] and does not match, and Library[1] has no space to cut
// at.
TEST(LocalizedStrings, theWholeLibraryIsKnownByItsNameWithoutTheBracketedPart) {
  const std::vector<std::pair<QString, bool>> cases = {
      {"Library", true},
      {"library", true},
      {"Library [4210 tracks]", true},
      {"Library [a] [b]", false},
      {"Drive [120]", false},
      {"Library Extras", false},
      {"Library[1]", false},
      {"Library Extras [3]", false},
  };
  for (const auto& [entry, whole] : cases)
    EXPECT_EQ(LocalizedStrings::IsWholeLibraryEntry(entry), whole) << entry;
}

#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "ui/controls/NotesText.h"

namespace {

// Stored CRs are shown as line breaks and every break the notes area gives is stored as CR,
// so the notes go to the area and back unchanged.
TEST(NotesText, notesGoFromTheRecordToTheAreaAndBackUnchanged) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {{"", ""},
               {"one", "one"},
               {"one\rtwo", "one\ntwo"},
               {"\rone\r\rtwo\r", "\none\n\ntwo\n"},
               {"a\u00a0b\tc", "a\u00a0b\tc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(ui::NotesToShow(c.stored), QString(c.shown));
    EXPECT_EQ(ui::NotesToRecord(ui::NotesToShow(c.stored)), QString(c.stored));
  }
  // A CR LF pair is one break; the area's paragraph and line separators are breaks too.
  EXPECT_EQ(ui::NotesToShow("a\r\nb"), "a\nb");
  EXPECT_EQ(ui::NotesToRecord(QString("a") + QChar::ParagraphSeparator + "b" +
                              QChar::LineSeparator + "c\nd"),
            "a\rb\rc\rd");
}

}  // namespace

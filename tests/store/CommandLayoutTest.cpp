#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "store/CommandLayout.h"
#include "store/ScriptText.h"

namespace {

TEST(CommandLayout, offersTheNineteenCommandsWithTwoLinesOfHelpEach) {
  ASSERT_EQ(CommandLayout::commands().size(), 19);
  for (const QString& command : CommandLayout::commands()) {
    SCOPED_TRACE(command.toStdString());
    const QString help = CommandLayout::helpText(command);
    EXPECT_EQ(help.count(u'\r'), 1);
    EXPECT_FALSE(help.startsWith(u'\r') || help.endsWith(u'\r'));
    EXPECT_TRUE(CommandLayout::isKnown(command));
  }
  EXPECT_EQ(CommandLayout::helpText(""), "");
  EXPECT_EQ(CommandLayout::helpText("shuffle"), "");
}

}  // namespace

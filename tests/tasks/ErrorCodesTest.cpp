#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "tasks/ErrorCodes.h"

namespace {

// Statuses are the table's texts as they stand, typos included, with the code behind.
TEST(ErrorCodes, statusTextsOfResultCodes) {
  FTModule::SetupErrorCodes();
  const struct {
    int code;
    const char* status;
  } cases[] = {
      {0, "Success!"},
      {1, "Unsupported protocol (1)"},
      {7, "Couldn't connect (7)"},
      {12, "Timeout (12)"},
      {28, "Timeout (28)"},
      {22, "HTTP error (22)"},
      {42, "Aborted by callback (42)"},
      {48, "Unknown option (48)"},
      {58, "local certificate error (58)"},
      {61, "Band transfer encoding (61)"},
      {67, "Login denied (67)"},
      {71, "Illegal TFTP operaton (71)"},
      {77, "Bad certificaton (77)"},
      {87, "Bad file list (87)"},
      {91, "Certification error (91)"},
      // Gaps, the end of the table and past it carry no message.
      {20, " (20)"},
      {57, " (57)"},
      {82, " (82)"},
      {90, " (90)"},
      {92, " (92)"},
      {98, " (98)"},
      {-1, " (-1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FTModule::ErrorText(c.code), c.status) << c.code;
}

// Exactly the 74 codes have a message.
TEST(ErrorCodes, seventyFourCodesHaveAMessage) {
  FTModule::SetupErrorCodes();
  int withMessage = 0;
  for (int code = 1; code < 100; ++code)
    if (!FTModule::ErrorText(code).startsWith(' ')) ++withMessage;
  EXPECT_EQ(withMessage, 74);
}

}  // namespace

#pragma once

#include <QString>

// The short messages of libcurl's result codes that transfer statuses are made of.
namespace FTModule {

// Fills the message table; once, at start-up, before any transfer.
void SetupErrorCodes();

// The status of a transfer that ended with libcurl's `code`: "Success!" for 0, else the
// code's message, a blank and the code in parentheses ("Couldn't connect (7)"). A code
// with no message (a gap of the table, one past its end, a negative one) gives just the
// blank and the code: " (98)".
QString ErrorText(int code);

}  // namespace FTModule

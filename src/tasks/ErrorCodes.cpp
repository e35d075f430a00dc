/*
 * Turns libcurl's numeric result codes into the status texts that transfers report. One table,
 * indexed by the code itself, is shared by the function that fills it and the one that reads it.
 * Nothing locks it, and transfers read it on their own thread, so the filling has to be over
 * before the first one starts.
 */
#include "tasks/ErrorCodes.h"

#include <array>
#include <utility>

#include "tasks/TransferResults.h"

namespace FTModule {

namespace {

// Indices 0 to 91; codes without a message keep an empty text.
std::array<QString, 92>& errorCodes() {
  // Built on the first call and kept until the process ends; callers get a reference, so the
  // filler and the reader work on the same array.
  static std::array<QString, 92> codes;
  return codes;
}

}  // namespace

void SetupErrorCodes() {
  // Each number is used unchecked as an index below, so it must stay within 0 to 91; a higher code
  // needs a larger array first.
  static const std::pair<int, const char*> kMessages[] = {
      {1, "Unsupported protocol"},
      {2, "Init failed"},
      {3, "Bad URL format"},
      {4, "Not supported"},
      {5, "Couldn't resolve proxy"},
      {6, "Couldn't resolve host"},
      {7, "Couldn't connect"},
      {8, "Bad reply"},
      {9, "Access denied"},
      {10, "Accept failed"},
      {11, "Bad password reply"},
      {12, "Timeout"},
      {13, "Bad response"},
      {14, "PASV Bad response"},
      {15, "Failed to get host"},
      {16, "HTTP2 Framing Error"},
      {17, "Type set error"},
      {18, "Partial file"},
      {19, "Bad RETR"},
      {21, "QUOTE error"},
      {22, "HTTP error"},
      {23, "Local write error"},
      {25, "Upload failed"},
      {26, "Local read error"},
      {27, "Out of memory"},
      {28, "Timeout"},
      {30, "FTP PORT error"},
      {31, "FTP REST error"},
      {33, "Range error"},
      {34, "HTTP POST error"},
      {35, "SSL connect error"},
      {36, "Download resume error"},
      {37, "FILE:// read error"},
      {38, "LDAP bind error"},
      {39, "LDAP search error"},
      {41, "Function not found"},
      {42, "Aborted by callback"},
      {43, "Internal error"},
      {45, "Interface error"},
      {47, "Too many redirects"},
      {48, "Unknown option"},
      {49, "Telnet syntax error"},
      {51, "Failed verification"},
      {52, "Nothing from server"},
      {53, "SSL engine missing"},
      {54, "SSL set engine failed"},
      {55, "Send error"},
      {56, "Receive error"},
      {58, "local certificate error"},
      {59, "SSL cipher error"},
      {60, "Unverified certificate"},
      {61, "Band transfer encoding"},
      {62, "LDAP Invalid URL"},
      {63, "File size exceeded"},
      {64, "SSL failed"},
      {65, "Rewind failed"},
      {66, "SSL engine failed"},
      {67, "Login denied"},
      {68, "TFTP file not found"},
      {69, "TFTP permissions"},
      {70, "Disk full"},
      {71, "Illegal TFTP operaton"},
      {72, "TFTP ID Unknown"},
      {73, "Remote file exists"},
      {74, "TFTP no such user"},
      {75, "Character conversion"},
      {76, "No conversion callbacks"},
      {77, "Bad certificaton"},
      {78, "Remote path not found"},
      {79, "SSH error"},
      {80, "SSL shutdown error"},
      {81, "Not ready"},
      {87, "Bad file list"},
      {91, "Certification error"},
  };
  auto& codes = errorCodes();
  // Emptying every slot first leaves the gaps, such as 20 or 24, without text and makes a repeated
  // call give the same table.
  for (QString& text : codes) text.clear();
  for (const auto& [code, text] : kMessages) codes[code] = QString::fromLatin1(text);
}

QString ErrorText(int code) {
  // Success is answered before the table is consulted, so it carries no number and does not depend
  // on the setup.
  if (code == 0) return QString::fromLatin1(kSuccessStatus);
  const auto& codes = errorCodes();
  // The sign is tested before the cast to size_t, which would turn -1 into a huge index. Code 20
  // passes the range test but finds an empty slot, so it ends as " (20)".
  const QString message = code > 0 && code < int(codes.size()) ? codes[size_t(code)] : QString();
  return message + QStringLiteral(" (") + QString::number(code) + u')';
}

}  // namespace FTModule

#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>

#include "tasks/FTThread.h"

namespace FTModule {

// The progress in whole percent from libcurl's four counts: the upload's fraction, replaced
// by the download's when its total is known; 0 when neither total is; cut toward zero.
int ProgressPercent(qint64 downloadTotal, qint64 downloadNow, qint64 uploadTotal, qint64 uploadNow);

// The address handed to libcurl: the stored URL path percent-encoded where a URL cannot
// carry a character ("%XX" stays as it is), and for an upload "/" and the encoded file name.
QByteArray TransferURL(const QString& serverURL, const QString& uploadName = {});

// The schemes a redirect may go to: "https" from an https address, else "http,https".
QByteArray RedirectProtocols(const QString& serverURL);

// One transfer on one libcurl easy handle, on the transfer thread. The request's download
// goes into a temporary file beside the local file, renamed over it only on success; an
// upload is read from the file as libcurl asks for it.
class FTCURL {
 public:
  FTCURL(TransferRequest request, const std::atomic<bool>& cancel);
  ~FTCURL();
  FTCURL(const FTCURL&) = delete;
  FTCURL& operator=(const FTCURL&) = delete;

  // Runs the whole transfer and gives its result (status, detail, an unknown host key).
  TransferResult Perform();

  // The running transfer's progress, 0..100.
  int CurrentProgress = 0;

 private:
  struct State;
  State* state_;
};

}  // namespace FTModule

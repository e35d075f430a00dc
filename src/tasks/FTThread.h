#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

#include "tasks/TransferResults.h"

class TaskClass;

namespace FTModule {

// One transfer as its starter asks for it: a copy of what it needs, never the task.
struct TransferRequest {
  QString serverURL;  // the task's URL path as stored
  QString username;
  QString password;
  QString localFile;  // a file, or a folder that holds (or receives) it
  bool Upload = false;
  bool followed = false;  // the Tasks page shows its progress and result
  int taskId = 0;
  QString taskName;
  // Limits and trust. The application keeps these defaults; tests set their own.
  int connectTimeoutSecs = 30;
  int lowSpeedSecs = 60;   // fewer than 1 byte a second for this long ends it: "Timeout (28)"
  QString caFile;          // certificates to trust; empty: the system's
  QString knownHostsFile;  // SFTP server keys; empty: ~/.ssh/known_hosts
};

// The one transfer thread (FTThread1): runs one transfer at a time, each on a fresh libcurl
// handle, on a copy of its request. Each end is handed over for the housekeeping tick
// (HandOverResult) and signalled by `transferEnded` to the thread this object lives in.
class FTThread : public QThread {
  Q_OBJECT

 public:
  explicit FTThread(QObject* parent = nullptr);
  ~FTThread() override;

  // Starts `request` when no transfer runs and gives its id (> 0); 0 when one runs (the
  // caller skips its transfer) or the request has no local file.
  quint64 Start(const TransferRequest& request);
  // True from Start until the transfer's result has been handed over.
  bool busy() const { return busy_.load(); }
  // The id of the transfer under way; 0 for none.
  quint64 currentId() const { return busy_.load() ? current_.load() : 0; }
  // Stops the transfer `id` at libcurl's next progress call: "Aborted by callback (42)".
  // Another id, or one that has ended, is ignored.
  void Cancel(quint64 id);

 signals:
  void transferEnded(const FTModule::TransferResult& result);

 protected:
  void run() override;

 private:
  TransferRequest request_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> cancel_{false};
  std::atomic<quint64> current_{0};
  quint64 lastId_ = 0;
};

// FTThread1, made on the first call (from the main thread); it lives until the process ends.
FTThread& TransferThread();
// Whether FTThread1 has been made.
bool TransferThreadExists();

// Starts `task`'s transfer on FTThread1 (made when missing), as task runs and Test Run do:
// its URL path, login, local file and direction, followed or not; `adjust` (tests) may
// change the request first. 0 when the thread is busy or the task has no URL path or no
// local file. A password about to travel over plain ftp:// or http:// is warned of in the
// error log, once per task and day.
quint64 StartTaskTransfer(const TaskClass& task, bool followed);
// Tests set their limits and trust files for every task transfer; empty: none.
void SetRequestAdjuster(std::function<void(TransferRequest&)> adjust);

// The quit step: cancels a running transfer and waits for it, at most 5 s.
void StopTransferAtQuit();

// `~/.ssh/known_hosts` of the user.
QString DefaultKnownHostsFile();
// Appends the key's line to `knownHostsFile` (empty: the default), making its folder (0700)
// and the file (0600) when missing; the file is never rewritten. False, with `error`, when
// it could not be written.
bool TrustHostKey(const HostKey& key, const QString& knownHostsFile, QString* error = nullptr);

}  // namespace FTModule

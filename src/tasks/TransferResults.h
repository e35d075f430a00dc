#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// What the file transfers of tasks hand to the main window's housekeeping tick. Each
// ended transfer becomes one result of its own, so a second transfer can neither empty
// nor rename the result of the first before the tick has taken it. The transfer thread
// writes, the main thread takes; both sides may call from any thread.
namespace FTModule {

// The status of a transfer that worked; every other status is an error.
inline constexpr char kSuccessStatus[] = "Success!";

// An SFTP server's key that the known-hosts file does not hold, as the server sent it.
struct HostKey {
  QString host;
  int port = 22;
  int type = 0;    // libcurl's CURLKHTYPE_* (5 ed25519)
  QByteArray key;  // the raw key bytes

  bool isEmpty() const { return key.isEmpty(); }
  // "SHA256:" and the unpadded Base64 of the key's SHA-256, as OpenSSH shows it.
  QString fingerprint() const;
  // The OpenSSH name of the key type ("ssh-ed25519"); empty for a kind it cannot name.
  QString typeName() const;
  // One known_hosts line: the host ("[host]:port" off port 22), the type, the Base64 key.
  QString knownHostsLine() const;
};

struct TransferResult {
  QString TaskName;
  // Started from the Tasks page, which shows its progress and result.
  bool followed = false;
  QString status;
  // The transfer's own id (FTThread::Start gave it) and its task's run-time id.
  quint64 transferId = 0;
  int taskId = 0;
  // libcurl's own words on a failure, any user name or password cut out; empty otherwise.
  QString detail;
  // An SFTP server refused because its key is unknown: the key, for the Tasks page's
  // question whether to trust it. Empty for every other end.
  HostKey unknownHostKey;
  // An SFTP server refused because its key is not the one the known-hosts file holds for
  // it (it may be another server posing as it): the key it sent. Empty otherwise.
  HostKey changedHostKey;

  bool failed() const { return !status.isEmpty() && status != QLatin1String(kSuccessStatus); }
};

// True while a transfer started from the Tasks page runs; the tick shows its progress.
extern bool Test;

// Hands one ended transfer over; results wait in the order they ended.
void HandOverResult(const TransferResult& result);
// Takes every waiting result, each once, oldest first.
QList<TransferResult> TakeResults();

// The running transfer's progress, a whole percentage 0..100; nullopt when no transfer
// runs (before the first transfer, or after ClearProgress, which each transfer's end calls).
void SetCurrentProgress(int percent);
void ClearProgress();
std::optional<int> CurrentProgress();

// Logs a failed result to the error log: "Task "<name>" File Transfer Error: <status>",
// then libcurl's detail when there is one. A result that worked logs nothing.
void LogFailedResult(const TransferResult& result);

// Forgets waiting results, the progress and Test (for tests).
void ResetTransferState();

}  // namespace FTModule

Q_DECLARE_METATYPE(FTModule::TransferResult)

#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace platform {

// What one request brought back. `error` is empty when the transfer itself succeeded; the
// server's answer may still be a failure (see `status`).
struct HttpResult {
  QString url;      // the address asked for
  int status = 0;   // the HTTP status of the last answer, 0 when none came
  QByteArray body;  // the body of the last answer, as bytes
  QString error;    // why the transfer failed, in plain words

  bool succeeded() const { return error.isEmpty() && status >= 200 && status < 300; }
};

// Fetches web addresses with libcurl on a thread of its own; each result comes back by
// the `finished` signal on the thread this object lives in, so the caller never waits.
// Only https is spoken, redirects included; the peer's certificate and host name are
// verified; a body over the size limit is refused, not cut.
class Http : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kDefaultMaxBodyBytes = 1024 * 1024;

  explicit Http(QObject* parent = nullptr);
  // Transfers still under way are told to stop and waited for; their results are dropped.
  ~Http() override;

  // The certificates to trust (a PEM file); empty for the system's.
  void setCaFile(const QString& path) { caFile_ = path; }
  void setTimeouts(int connectMs, int totalMs);
  void setMaxBodyBytes(qint64 bytes) { maxBodyBytes_ = bytes; }

  // Starts a GET of `url`; `finished` follows once, also for an address refused at once.
  void get(const QString& url);

 signals:
  void finished(const platform::HttpResult& result);

 private:
  QString caFile_;
  int connectTimeoutMs_ = 15000;
  int totalTimeoutMs_ = 60000;
  qint64 maxBodyBytes_ = kDefaultMaxBodyBytes;
  std::shared_ptr<std::atomic<bool>> stopping_;
  QList<QThread*> threads_;  // the transfers under way, each on its own thread
};

}  // namespace platform

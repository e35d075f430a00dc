#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <utility>

namespace platform {

// How a web address is read: as a person types it in a feed or a field (a literal space
// or "|" is percent-encoded), or strictly (a settings value opened in the browser).
enum class AddressReading { Tolerant, Strict };
// `text` (blanks at its ends trimmed) as an absolute http or https address with a host,
// fully encoded; empty when it is none.
QString WebAddress(const QString& text, AddressReading reading);
inline bool IsWebAddress(const QString& text, AddressReading reading) {
  return !WebAddress(text, reading).isEmpty();
}

// Loads libcurl and runs its global set-up, which is not thread-safe, once per process;
// every user of libcurl calls it before its first easy handle, from any thread. Empty when
// libcurl is usable, else the reason it is not.
const QString& initialiseCurl();

// One GET as the caller wants it. The defaults are those of a podcast feed: http and https
// (redirects too), at most 10 redirects, the body in memory, 60 s without progress ends it.
struct HttpRequest {
  QString url;
  // Sent in this order after libcurl's own Host line; a header named here replaces
  // libcurl's of the same name. An "Accept-Encoding" here also has the answer decoded: its
  // value is cut to the encodings this libcurl can decode ("br" goes when it lacks brotli),
  // and the body, length and cap are then of the decoded bytes.
  QList<std::pair<QByteArray, QByteArray>> headers;
  // Sent when `headers` names no User-Agent; empty sends none.
  QByteArray userAgent;
  // Empty keeps the body in memory; else it is streamed into this file (created or
  // truncated), which is closed before the result is delivered and left as written, also
  // after a failure: what to keep is the caller's decision.
  QString toFile;
  qint64 maxBytes = 32LL * 1024 * 1024;  // decoded bytes; more is a failed transfer
  int connectTimeoutMs = 60000;
  // The transfer fails when fewer than `lowSpeedBytes` arrive in any `lowSpeedSeconds`
  // (the first byte too). There is no limit on the whole transfer unless `totalTimeoutMs`.
  int lowSpeedSeconds = 60;
  int lowSpeedBytes = 1;
  int totalTimeoutMs = 0;               // 0: none
  QByteArray protocols = "http,https";  // for the address and for every redirect
  int maxRedirects = 10;
  bool reportProgress = false;  // `progress` signals, at most ten a second
  QString caFile;               // the certificates to trust; empty: the Http object's
};

// What one request brought back. `error` is empty when the transfer itself succeeded; the
// server's answer may still be a failure (see `status`).
struct HttpResult {
  QString url;      // the address asked for
  int status = 0;   // the HTTP status of the last answer, 0 when none came
  QByteArray body;  // the body of the last answer, as bytes (empty when streamed to a file)
  QString error;    // why the transfer failed, in plain words (libcurl's message mostly)

  quint64 id = 0;          // the request's, as `start` gave it
  QString effectiveUrl;    // the address of the last answer, after redirects
  QString file;            // the file the body was streamed into, closed; empty for memory
  qint64 length = 0;       // bytes of body received (decoded when an encoding was asked)
  bool cancelled = false;  // ended by `cancel`

  bool succeeded() const { return error.isEmpty() && status >= 200 && status < 300; }
};

// Fetches web addresses with libcurl, each transfer on a thread of its own (threads are
// kept a while for later transfers); each result comes back by the `finished` signal on
// the thread this object lives in, so the caller never waits. The peer's certificate and host name
// are always verified; a body over the size limit is refused, not cut.
//
// `get` is the updater's road: https only (redirects too), 5 redirects, the time-outs of
// `setTimeouts`, the cap of `setMaxBodyBytes`, the application's own user agent.
// `start` takes a request value and gives an id for `cancel`.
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

  // The certificates every Http object trusts when neither its request nor `setCaFile`
  // names any; empty for the system's. Tests point it at their own server's certificate.
  static void setDefaultCaFile(const QString& path);
  static QString defaultCaFile();

  // The encodings of `wanted` (a comma-separated Accept-Encoding value) that this libcurl
  // decodes, in their order.
  static QByteArray decodableEncodings(const QByteArray& wanted);

  // Starts a GET of `url`; `finished` follows once, also for an address refused at once.
  void get(const QString& url);

  // Starts `request` and returns its id (never 0); `finished` follows once with that id,
  // also for a request refused at once, and after `cancel`.
  quint64 start(const HttpRequest& request);
  // Stops the transfer of `id`: within about a second its file is closed and `finished`
  // comes with `cancelled` set. An id that has ended already is ignored.
  void cancel(quint64 id);
  // Whether the transfer of `id` is still under way.
  bool running(quint64 id) const;

 signals:
  void finished(const platform::HttpResult& result);
  // Bytes received so far and the expected total (0 when unknown), as they come over the
  // wire; only for requests that asked for it, at most ten a second each.
  void progress(quint64 id, qint64 received, qint64 total);

 private:
  QString caFile_;
  int connectTimeoutMs_ = 15000;
  int totalTimeoutMs_ = 60000;
  qint64 maxBodyBytes_ = kDefaultMaxBodyBytes;
  struct Transfers;
  std::shared_ptr<Transfers> transfers_;  // the ones under way, each on a thread of its own
  QHash<quint64, std::shared_ptr<std::atomic<bool>>> cancels_;  // by id, while running
};

}  // namespace platform

#include "platform/Http.h"

#include <dlfcn.h>

// The functions are called through the table below, not by name: no type-checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <mutex>

namespace platform {

namespace {

struct Limits {
  QByteArray userAgent;
  QString caFile;
  int connectTimeoutMs;
  int totalTimeoutMs;
  qint64 maxBodyBytes;
};

struct Received {
  QByteArray body;
  qint64 maxBytes = 0;
  bool tooLarge = false;
};

size_t keepBody(char* data, size_t size, size_t count, void* target) {
  auto* received = static_cast<Received*>(target);
  const size_t bytes = size * count;
  if (received->body.size() + qint64(bytes) > received->maxBytes) {
    received->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  received->body.append(data, qsizetype(bytes));
  return bytes;
}

int stopWhenAsked(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

QString sizeText(qint64 bytes) {
  if (bytes % (1024 * 1024) == 0) return QString::number(bytes / (1024 * 1024)) + " MB";
  return QString::number(bytes) + " bytes";
}

// libcurl and its TLS, Kerberos and LDAP libraries are a few dozen shared libraries, so they
// are loaded at the first transfer rather than with every start of the program (a
// `--send` or `--build` never fetches). The header gives only types and constants.
struct Curl {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
};

Curl cu;

// Loads libcurl and runs its global set-up, which is not thread-safe, once per process,
// before the first transfer. Empty when it is usable, else the reason it is not.
const QString& initialiseCurl() {
  static std::once_flag once;
  static QString failure;
  std::call_once(once, [] {
    void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* reason = ::dlerror();
      failure = QStringLiteral("libcurl is not available: ") +
                (reason ? QString::fromLocal8Bit(reason) : QStringLiteral("libcurl.so.4"));
      return;
    }
    Curl table;
    bool resolved = true;
    const auto resolve = [handle, &resolved](const char* name, auto& function) {
      void* symbol = ::dlsym(handle, name);
      if (!symbol) {
        failure = QStringLiteral("libcurl is not available: it has no function ") +
                  QString::fromLatin1(name);
        resolved = false;
        return;
      }
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
    };
    resolve("curl_global_init", table.global_init);
    resolve("curl_easy_init", table.easy_init);
    resolve("curl_easy_setopt", table.easy_setopt);
    resolve("curl_easy_perform", table.easy_perform);
    resolve("curl_easy_getinfo", table.easy_getinfo);
    resolve("curl_easy_cleanup", table.easy_cleanup);
    resolve("curl_easy_strerror", table.easy_strerror);
    if (!resolved) return;
    cu = table;
    cu.global_init(CURL_GLOBAL_DEFAULT);
  });
  return failure;
}

HttpResult perform(const QString& url, const Limits& limits, std::atomic<bool>& stopping) {
  HttpResult result;
  result.url = url;
  if (const QString& failure = initialiseCurl(); !failure.isEmpty()) {
    result.error = failure;
    return result;
  }
  CURL* curl = cu.easy_init();
  if (!curl) {
    result.error = QStringLiteral("the transfer could not be set up");
    return result;
  }
  const QByteArray address = url.toUtf8();
  const QByteArray caFile = QFile::encodeName(limits.caFile);
  char errorText[CURL_ERROR_SIZE] = {};
  Received received;
  received.maxBytes = limits.maxBodyBytes;

  // Every limit must take: a libcurl that refuses one (an older one at run time, say)
  // would otherwise fetch without it.
  const bool safe =
      cu.easy_setopt(curl, CURLOPT_URL, address.constData()) == CURLE_OK &&
      cu.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
      cu.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
      cu.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
      cu.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
      (caFile.isEmpty() || cu.easy_setopt(curl, CURLOPT_CAINFO, caFile.constData()) == CURLE_OK) &&
      cu.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs)) == CURLE_OK &&
      cu.easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits.totalTimeoutMs)) == CURLE_OK &&
      cu.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBodyBytes)) ==
          CURLE_OK &&
      cu.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      cu.easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody) == CURLE_OK &&
      cu.easy_setopt(curl, CURLOPT_WRITEDATA, &received) == CURLE_OK &&
      cu.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
      cu.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopWhenAsked) == CURLE_OK &&
      cu.easy_setopt(curl, CURLOPT_XFERINFODATA, &stopping) == CURLE_OK;
  if (!safe) {
    cu.easy_cleanup(curl);
    result.error = QStringLiteral("the transfer could not be set up safely");
    return result;
  }
  cu.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  cu.easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  cu.easy_setopt(curl, CURLOPT_USERAGENT, limits.userAgent.constData());
  cu.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

  const CURLcode code = cu.easy_perform(curl);
  long status = 0;
  cu.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  cu.easy_cleanup(curl);

  result.status = int(status);
  if (received.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.error = QStringLiteral("the answer is larger than ") + sizeText(limits.maxBodyBytes);
  } else if (code != CURLE_OK) {
    const QString detail = QString::fromUtf8(errorText).trimmed();
    result.error = detail.isEmpty() ? QString::fromUtf8(cu.easy_strerror(code)) : detail;
  } else {
    result.body = std::move(received.body);
  }
  return result;
}

}  // namespace

Http::Http(QObject* parent)
    : QObject(parent), stopping_(std::make_shared<std::atomic<bool>>(false)) {}

// Waits for every transfer under way, which stops within about a second of being told
// (libcurl asks the progress callback at least that often), so no thread is left inside
// libcurl while the application's exit clean-up runs. Their results are dropped.
Http::~Http() {
  stopping_->store(true);
  for (QThread* thread : std::as_const(threads_)) {
    thread->wait();
    delete thread;
  }
}

void Http::setTimeouts(int connectMs, int totalMs) {
  connectTimeoutMs_ = connectMs;
  totalTimeoutMs_ = totalMs;
}

void Http::get(const QString& url) {
  if (QUrl(url).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
    HttpResult refused;
    refused.url = url;
    refused.error = QStringLiteral("only https addresses are fetched");
    // Delivered on the event loop like any other result, never inside the caller's call.
    QMetaObject::invokeMethod(
        this, [this, refused] { emit finished(refused); }, Qt::QueuedConnection);
    return;
  }
  initialiseCurl();
  const QString version = QCoreApplication::applicationVersion();
  const QByteArray agent =
      (QStringLiteral("Quillstone Scheduler") + (version.isEmpty() ? QString() : "/" + version))
          .toUtf8();
  const Limits limits{agent, caFile_, connectTimeoutMs_, totalTimeoutMs_, maxBodyBytes_};
  auto result = std::make_shared<HttpResult>();
  std::shared_ptr<std::atomic<bool>> stopping = stopping_;
  QThread* thread = QThread::create(
      [url, limits, result, stopping] { *result = perform(url, limits, *stopping); });
  threads_.append(thread);
  // Queued to this object's thread; a result that comes back after this object is gone is
  // dropped with the connection.
  connect(thread, &QThread::finished, this, [this, thread, result] {
    threads_.removeOne(thread);
    thread->deleteLater();
    emit finished(*result);
  });
  thread->start();
}

// Not yet transferring: every request is refused on the event loop.
void Http::setDefaultCaFile(const QString&) {}
QString Http::defaultCaFile() { return {}; }
QByteArray Http::decodableEncodings(const QByteArray& wanted) { return wanted; }

quint64 Http::start(const HttpRequest& request) {
  static std::atomic<quint64> next{0};
  HttpResult refused;
  refused.url = request.url;
  refused.id = ++next;
  refused.error = QStringLiteral("not available yet");
  QMetaObject::invokeMethod(
      this, [this, refused] { emit finished(refused); }, Qt::QueuedConnection);
  return refused.id;
}

void Http::cancel(quint64) {}
bool Http::running(quint64) const { return false; }

}  // namespace platform

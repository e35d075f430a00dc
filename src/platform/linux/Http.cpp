#include "platform/Http.h"

#include <dlfcn.h>

#include "platform/CurlLibrary.h"

// The functions are called through the table below, not by name: no type-checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>

namespace platform {

QString WebAddress(const QString& text, AddressReading reading) {
  const QUrl url(text.trimmed(),
                 reading == AddressReading::Strict ? QUrl::StrictMode : QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
    return {};
  return QString::fromLatin1(url.toEncoded());
}

namespace {

constexpr long kFileReceiveBytes = 512 * 1024;

// Where the body goes: memory or an open file, counted against the cap either way.
struct Received {
  CURL* curl = nullptr;
  decltype(&::curl_easy_getinfo) getinfo = nullptr;
  QByteArray body;
  bool sized = false;  // whether the body was given the room its answer announced
  std::unique_ptr<QFile> file;
  qint64 length = 0;
  qint64 maxBytes = 0;
  bool tooLarge = false;
  QString writeError;  // set when the file refused a write
};

size_t keepBody(char* data, size_t size, size_t count, void* target) {
  auto* received = static_cast<Received*>(target);
  const size_t bytes = size * count;
  if (received->length + qint64(bytes) > received->maxBytes) {
    received->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  if (received->file) {
    if (received->file->write(data, qint64(bytes)) != qint64(bytes)) {
      received->writeError = received->file->errorString();
      return 0;
    }
  } else {
    // Room for the announced length (within the cap) at the first bytes: a body of a
    // megabyte or more is then written once, not copied at each growth.
    if (!received->sized) {
      received->sized = true;
      curl_off_t announced = -1;
      if (received->getinfo(received->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
              CURLE_OK &&
          announced > 0)
        received->body.reserve(qsizetype(std::min<qint64>(announced, received->maxBytes)));
    }
    received->body.append(data, qsizetype(bytes));
  }
  received->length += qint64(bytes);
  return bytes;
}

// The progress reports of one transfer. The limit of ten a second holds where the signal is
// sent, on the receiving thread: a report is posted only when none is on its way and the
// last one was sent more than 100 ms ago, so a late event loop neither piles reports up
// nor sends two close together.
struct ProgressGate {
  static qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  std::atomic<bool> pending{false};
  std::atomic<qint64> lastSentNs{std::numeric_limits<qint64>::min() / 2};
  bool open() const { return !pending.load() && nowNs() - lastSentNs.load() > 100'000'000; }
  // On the receiving thread, right before the signal goes.
  void sent() {
    lastSentNs.store(nowNs());
    pending.store(false);
  }
};

// Asked by libcurl at least once a second: stops the transfer when its Http goes or the
// caller cancelled it, and passes progress on through the gate.
struct Watch {
  const std::atomic<bool>* stopping = nullptr;
  const std::atomic<bool>* cancelled = nullptr;
  std::function<void(qint64, qint64)> report;  // empty: not asked for
  std::shared_ptr<ProgressGate> gate;
  qint64 lastReported = -1;
};

int watchTransfer(void* target, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* watch = static_cast<Watch*>(target);
  if (watch->stopping->load() || watch->cancelled->load()) return 1;
  if (watch->report && now != watch->lastReported && watch->gate->open()) {
    watch->gate->pending.store(true);
    watch->lastReported = now;
    watch->report(qint64(now), qint64(total));
  }
  return 0;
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
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_version_info) version_info = nullptr;
};

Curl cu;
CurlEasy easy;

QByteArray encodingsOf(const QByteArray& wanted) {
  if (!initialiseCurl().isEmpty()) return {};
  const curl_version_info_data* info = cu.version_info(CURLVERSION_NOW);
  const int features = info ? info->features : 0;
  QList<QByteArray> kept;
  for (const QByteArray& part : wanted.split(',')) {
    const QByteArray token = part.trimmed();
    const QByteArray name = token.split(';').first().trimmed().toLower();
    const bool decodable =
        name == "identity" ||
        ((name == "gzip" || name == "deflate") && (features & CURL_VERSION_LIBZ)) ||
        (name == "br" && (features & CURL_VERSION_BROTLI)) ||
        (name == "zstd" && (features & CURL_VERSION_ZSTD));
    if (decodable) kept.append(token);
  }
  return kept.join(", ");
}

// The header lines of `request` in its order, with an Accept-Encoding cut to what this
// libcurl decodes (dropped when nothing is left); `encodings` is what was kept.
QList<QByteArray> headerLines(const HttpRequest& request, QByteArray* encodings) {
  QList<QByteArray> lines;
  for (const auto& [name, value] : request.headers) {
    if (name.compare("Accept-Encoding", Qt::CaseInsensitive) == 0) {
      *encodings = encodingsOf(value);
      if (!encodings->isEmpty()) lines.append(name + ": " + *encodings);
      continue;
    }
    lines.append(value.isEmpty() ? name + ";" : name + ": " + value);  // ";" sends it empty
  }
  return lines;
}

bool namesHeader(const HttpRequest& request, const char* header) {
  for (const auto& entry : request.headers)
    if (entry.first.compare(header, Qt::CaseInsensitive) == 0) return true;
  return false;
}

HttpResult perform(const HttpRequest& request, Watch& watch) {
  HttpResult result;
  result.url = request.url;
  if (const QString& failure = initialiseCurl(); !failure.isEmpty()) {
    result.error = failure;
    return result;
  }
  Received received;
  received.maxBytes = request.maxBytes;
  if (!request.toFile.isEmpty()) {
    received.file = std::make_unique<QFile>(request.toFile);
    // Unbuffered, so a full disk fails the write that met it, inside the transfer.
    if (!received.file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
      result.error =
          QStringLiteral("the file could not be written: ") + received.file->errorString();
      return result;
    }
    result.file = request.toFile;
  }
  CURL* curl = cu.easy_init();
  if (!curl) {
    result.error = QStringLiteral("the transfer could not be set up");
    return result;
  }
  received.curl = curl;
  received.getinfo = cu.easy_getinfo;
  const QByteArray address = request.url.toUtf8();
  const QByteArray caFile = QFile::encodeName(request.caFile);
  QByteArray encodings;
  const QList<QByteArray> lines = headerLines(request, &encodings);
  curl_slist* headers = nullptr;
  for (const QByteArray& line : lines) headers = cu.slist_append(headers, line.constData());
  char errorText[CURL_ERROR_SIZE] = {};

  // Every limit must take: a libcurl that refuses one (an older one at run time, say)
  // would otherwise fetch without it.
  const auto set = [curl](CURLoption option, auto value) {
    return cu.easy_setopt(curl, option, value) == CURLE_OK;
  };
  const bool safe =
      set(CURLOPT_URL, address.constData()) &&
      set(CURLOPT_PROTOCOLS_STR, request.protocols.constData()) &&
      set(CURLOPT_REDIR_PROTOCOLS_STR, request.protocols.constData()) &&
      set(CURLOPT_SSL_VERIFYPEER, 1L) && set(CURLOPT_SSL_VERIFYHOST, 2L) &&
      (caFile.isEmpty() || set(CURLOPT_CAINFO, caFile.constData())) &&
      set(CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs)) &&
      (request.totalTimeoutMs <= 0 || set(CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs))) &&
      (request.lowSpeedSeconds <= 0 ||
       (set(CURLOPT_LOW_SPEED_TIME, long(request.lowSpeedSeconds)) &&
        set(CURLOPT_LOW_SPEED_LIMIT, long(request.lowSpeedBytes)))) &&
      set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBytes)) &&
      set(CURLOPT_FOLLOWLOCATION, 1L) && set(CURLOPT_MAXREDIRS, long(request.maxRedirects)) &&
      (encodings.isEmpty() || set(CURLOPT_ACCEPT_ENCODING, encodings.constData())) &&
      (!headers || set(CURLOPT_HTTPHEADER, headers)) && set(CURLOPT_NOSIGNAL, 1L) &&
      set(CURLOPT_WRITEFUNCTION, keepBody) && set(CURLOPT_WRITEDATA, &received) &&
      set(CURLOPT_NOPROGRESS, 0L) && set(CURLOPT_XFERINFOFUNCTION, watchTransfer) &&
      set(CURLOPT_XFERINFODATA, &watch);
  if (!safe) {
    cu.easy_cleanup(curl);
    cu.slist_free_all(headers);
    result.error = QStringLiteral("the transfer could not be set up safely");
    return result;
  }
  if (!request.userAgent.isEmpty() && !namesHeader(request, "User-Agent"))
    set(CURLOPT_USERAGENT, request.userAgent.constData());
  set(CURLOPT_ERRORBUFFER, errorText);
  // A body streamed into a file (an episode of some hundred megabytes) is taken 512 KB at
  // a time: a thirtieth of the receives and writes of libcurl's 16 KB.
  if (received.file) set(CURLOPT_BUFFERSIZE, kFileReceiveBytes);

  const CURLcode code = cu.easy_perform(curl);
  long status = 0;
  cu.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  const char* effective = nullptr;
  cu.easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
  result.effectiveUrl = effective ? QString::fromUtf8(effective) : request.url;
  cu.easy_cleanup(curl);
  cu.slist_free_all(headers);
  if (received.file) {
    received.file->close();
    if (received.writeError.isEmpty() && received.file->error() != QFileDevice::NoError)
      received.writeError = received.file->errorString();
  }

  result.status = int(status);
  result.length = received.length;
  if (received.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.error = QStringLiteral("the answer is larger than ") + sizeText(request.maxBytes);
  } else if (!received.writeError.isEmpty()) {
    result.error = QStringLiteral("the file could not be written: ") + received.writeError;
  } else if (watch.cancelled->load()) {
    result.error = QStringLiteral("cancelled");
    result.cancelled = true;
  } else if (code != CURLE_OK) {
    const QString detail = QString::fromUtf8(errorText).trimmed();
    result.error = detail.isEmpty() ? QString::fromUtf8(cu.easy_strerror(code)) : detail;
  } else {
    result.body = std::move(received.body);
  }
  return result;
}

// The threads that run the transfers of every Http object. A transfer holds its thread for
// as long as it lasts, so transfers have a pool of their own, where every transfer gets a
// thread as soon as it is asked for, and never take the shared pool's threads from short
// jobs. A thread is kept for 30 s after its last transfer.
QThreadPool& transferThreads() {
  static QThreadPool* pool = [] {
    auto* threads = new QThreadPool;  // never destroyed: idle threads end on their own
    threads->setMaxThreadCount(1024);
    threads->setExpiryTimeout(30000);
    return threads;
  }();
  return *pool;
}

QString& defaultCertificates() {
  static QString path;
  return path;
}

}  // namespace

const CurlEasy& curlEasy() { return easy; }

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
    resolve("curl_slist_append", table.slist_append);
    resolve("curl_slist_free_all", table.slist_free_all);
    resolve("curl_version_info", table.version_info);
    if (!resolved) return;
    cu = table;
    cu.global_init(CURL_GLOBAL_DEFAULT);
    easy = {cu.easy_init, cu.easy_setopt, cu.easy_perform, cu.easy_cleanup, cu.easy_strerror};
  });
  return failure;
}

// The transfers of one Http object that have not yet ended on their thread: its
// destructor waits for none to be left.
struct Http::Transfers {
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::condition_variable ended;
  int count = 0;
};

Http::Http(QObject* parent) : QObject(parent), transfers_(std::make_shared<Transfers>()) {}

// Waits for every transfer under way, which stops within about a second of being told
// (libcurl asks the progress callback at least that often), and one still waiting for a
// thread ends without starting, so no transfer is left inside libcurl while the
// application's exit clean-up runs, nor posts to this object once it is gone. Their
// results are dropped with it.
Http::~Http() {
  transfers_->stopping.store(true);
  std::unique_lock lock(transfers_->mutex);
  transfers_->ended.wait(lock, [this] { return transfers_->count == 0; });
}

void Http::setTimeouts(int connectMs, int totalMs) {
  connectTimeoutMs_ = connectMs;
  totalTimeoutMs_ = totalMs;
}

void Http::setDefaultCaFile(const QString& path) { defaultCertificates() = path; }
QString Http::defaultCaFile() { return defaultCertificates(); }

QByteArray Http::decodableEncodings(const QByteArray& wanted) { return encodingsOf(wanted); }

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
  const QString version = QCoreApplication::applicationVersion();
  HttpRequest request;
  request.url = url;
  request.userAgent =
      (QStringLiteral("Quillstone Scheduler") + (version.isEmpty() ? QString() : "/" + version))
          .toUtf8();
  request.protocols = "https";
  request.maxRedirects = 5;
  request.maxBytes = maxBodyBytes_;
  request.connectTimeoutMs = connectTimeoutMs_;
  request.totalTimeoutMs = totalTimeoutMs_;
  request.lowSpeedSeconds = 0;
  start(request);
}

quint64 Http::start(const HttpRequest& request) {
  static std::atomic<quint64> lastId{0};
  const quint64 id = ++lastId;
  // libcurl is loaded by the first transfer's own thread (the others wait for it there), so
  // the event loop never waits for its libraries.
  HttpRequest taken = request;
  if (taken.caFile.isEmpty()) taken.caFile = caFile_.isEmpty() ? defaultCaFile() : caFile_;
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  cancels_.insert(id, cancelled);
  std::shared_ptr<Transfers> transfers = transfers_;
  {
    const std::lock_guard lock(transfers->mutex);
    ++transfers->count;
  }
  const bool reportProgress = request.reportProgress;
  transferThreads().start([this, id, taken, transfers, cancelled, reportProgress] {
    Watch watch;
    watch.stopping = &transfers->stopping;
    watch.cancelled = cancelled.get();
    // Posted to this object, so a report still queued when it goes is dropped with it.
    if (reportProgress) {
      watch.gate = std::make_shared<ProgressGate>();
      watch.report = [this, id, gate = watch.gate](qint64 received, qint64 total) {
        QMetaObject::invokeMethod(
            this,
            [this, id, received, total, gate] {
              gate->sent();
              emit progress(id, received, total);
            },
            Qt::QueuedConnection);
      };
    }
    if (!transfers->stopping.load()) {
      HttpResult result = perform(taken, watch);
      result.id = id;
      // Queued behind this transfer's progress reports; dropped when this object goes first.
      QMetaObject::invokeMethod(
          this,
          [this, id, result = std::move(result), cancelled]() mutable {
            cancels_.remove(id);
            if (cancelled->load() && !result.cancelled) {
              // Cancelled after the transfer ended but before its result was taken.
              result.cancelled = true;
              result.error = QStringLiteral("cancelled");
              result.body.clear();
            }
            emit finished(result);
          },
          Qt::QueuedConnection);
    }
    const std::lock_guard lock(transfers->mutex);
    if (--transfers->count == 0) transfers->ended.notify_all();
  });
  return id;
}

void Http::cancel(quint64 id) {
  if (const auto found = cancels_.constFind(id); found != cancels_.constEnd())
    found.value()->store(true);
}

bool Http::running(quint64 id) const { return cancels_.contains(id); }

}  // namespace platform

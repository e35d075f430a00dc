#include "tasks/FTCurl.h"

#include <curl/curl.h>
#include <fcntl.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <memory>

#include "platform/CurlLibrary.h"
#include "platform/Http.h"
#include "store/PathComponent.h"
#include "store/SafeFile.h"
#include "tasks/ErrorCodes.h"
#include "tasks/TaskUrl.h"

namespace FTModule {

namespace {

constexpr char kProtocols[] = "ftp,ftps,sftp,http,https";
constexpr long kMaxRedirects = 10;
constexpr long kBufferBytes = 100 * 1024;

// A local side given as a file URL is taken as its path.
QString localPath(const QString& localFile) {
  if (localFile.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
    return QUrl(localFile).toLocalFile();
  return localFile;
}

// The text after the last "/" of the URL path: the name a download gets in a folder.
QString lastField(const QString& serverURL) {
  return serverURL.mid(serverURL.lastIndexOf(u'/') + 1);
}

// A known server that shows another key: said plainly, for it may be someone else.
QString changedKeyText(const QString& host, int port, const QString& knownHosts) {
  return QStringLiteral(
             "the key of the SFTP server %1 (port %2) has changed since it was trusted: this "
             "may be an attack, so nothing was sent or received; replace its line in %3 only "
             "when the server's owner confirms the new key")
      .arg(host)
      .arg(port)
      .arg(knownHosts);
}

}  // namespace

int ProgressPercent(qint64 downloadTotal, qint64 downloadNow, qint64 uploadTotal,
                    qint64 uploadNow) {
  double fraction = 0;
  if (uploadTotal != 0) fraction = double(uploadNow) / double(uploadTotal);
  if (downloadTotal != 0) fraction = double(downloadNow) / double(downloadTotal);
  return int(100.0 * fraction);
}

QByteArray TransferURL(const QString& serverURL, const QString& uploadName) {
  // One encoding for the stored URL: a stray "%" no longer turns the escapes into "%25XX".
  return uploadName.isEmpty() ? TasksModule::TransferURL(serverURL)
                              : TasksModule::UploadURL(serverURL, uploadName);
}

QByteArray RedirectProtocols(const QString& serverURL) {
  return serverURL.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) ? "https"
                                                                            : "http,https";
}

// A download's pages are handed to the disk every few megabytes while it arrives, so the
// sync before its rename waits for the last few only.
constexpr qint64 kWriteBackBytes = 4 << 20;

struct FTCURL::State {
  State(TransferRequest r, const std::atomic<bool>& c) : request(std::move(r)), cancel(c) {}

  TransferRequest request;
  const std::atomic<bool>& cancel;
  FTCURL* owner = nullptr;
  CURL* handle = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  QFile stream;  // the upload's source
  std::unique_ptr<QSaveFile> download;
  QString writeError;
  qint64 received = 0;
  qint64 writeBackFrom = 0;
  QString host;
  int port = 22;
  HostKey unknownKey;
  HostKey changedKey;

  // libcurl's callbacks, each handed this state.
  static size_t Read(char* buffer, size_t size, size_t count, void* data) {
    auto* state = static_cast<State*>(data);
    const qint64 got = state->stream.read(buffer, qint64(size * count));
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
  }
  static int RestartRead(void* data, curl_off_t offset, int origin) {
    auto* state = static_cast<State*>(data);
    if (origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
    return state->stream.seek(qint64(offset)) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
  }
  static int Progress(void* data, curl_off_t downloadTotal, curl_off_t downloadNow,
                      curl_off_t uploadTotal, curl_off_t uploadNow) {
    auto* state = static_cast<State*>(data);
    if (state->cancel.load()) return 1;  // libcurl ends with "Aborted by callback (42)"
    const int percent = ProgressPercent(downloadTotal, downloadNow, uploadTotal, uploadNow);
    if (percent != state->owner->CurrentProgress) {
      state->owner->CurrentProgress = percent;
      SetCurrentProgress(percent);
    }
    return 0;
  }
  // What a server answers to an upload is not kept.
  static size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }
  static size_t Write(char* data, size_t size, size_t count, void* target) {
    auto* state = static_cast<State*>(target);
    const qint64 bytes = qint64(size * count);
    if (state->download->write(data, bytes) != bytes) {
      state->writeError = state->download->errorString();
      return 0;  // libcurl ends with "Local write error (23)"
    }
    state->received += bytes;
    if (state->received - state->writeBackFrom >= kWriteBackBytes) state->startWriteBack();
    return size_t(bytes);
  }
  void startWriteBack() {
    if (!download->flush()) return;  // the write's own check reports the failure
    ::sync_file_range(download->handle(), writeBackFrom, received - writeBackFrom,
                      SYNC_FILE_RANGE_WRITE);
    writeBackFrom = received;
  }
  // An SFTP server's key: one that known_hosts holds passes; an unknown one is kept for
  // the question whether to trust it and refused; a changed one is refused, never offered.
  static int CheckKey(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match,
                      void* data) {
    auto* state = static_cast<State*>(data);
    if (match == CURLKHMATCH_OK) return CURLKHSTAT_FINE;
    if (found && found->key && (match == CURLKHMATCH_MISSING || match == CURLKHMATCH_MISMATCH)) {
      HostKey& key = match == CURLKHMATCH_MISSING ? state->unknownKey : state->changedKey;
      key.host = state->host;
      key.port = state->port;
      key.type = int(found->keytype);
      key.key = found->len > 0 ? QByteArray(found->key, qsizetype(found->len))
                               : QByteArray::fromBase64(QByteArray(found->key));
    }
    return CURLKHSTAT_REJECT;
  }

  // Cuts the login out of libcurl's text: it may quote what it was given.
  QString scrubbed(QString text) const {
    const QUrl url(request.serverURL, QUrl::TolerantMode);
    for (const QString& secret :
         {request.username, request.password, url.userName(), url.password()}) {
      if (secret.isEmpty()) continue;
      text.replace(secret, QString());
      text.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret)), QString());
    }
    return text.trimmed();
  }
};

FTCURL::FTCURL(TransferRequest request, const std::atomic<bool>& cancel)
    : state_(new State(std::move(request), cancel)) {
  state_->owner = this;
}

FTCURL::~FTCURL() {
  if (state_->handle) platform::curlEasy().cleanup(state_->handle);
  delete state_;
}

TransferResult FTCURL::Perform() {
  State& s = *state_;
  const TransferRequest& request = s.request;
  TransferResult result;
  result.TaskName = request.taskName;
  result.followed = request.followed;
  result.taskId = request.taskId;
  const auto fail = [&result](const QString& status, const QString& detail = {}) {
    result.status = status;
    result.detail = detail;
    return result;
  };
  CurrentProgress = 0;
  SetCurrentProgress(0);

  // The local side first: nothing is sent or received when it cannot be used.
  const QString local = localPath(request.localFile);
  const QFileInfo info(local);
  QString uploadName;
  if (request.Upload) {
    if (info.isDir()) return fail(QStringLiteral("Local file is a folder"), local);
    s.stream.setFileName(local);
    // Opened as a regular file only: a FIFO in its place never holds the transfer thread.
    QString why;
    if (!info.isFile() || !store::openRegularFile(s.stream, &why))
      return fail(QStringLiteral("Couldn't open local file"),
                  info.isFile() ? why : QStringLiteral("no such file"));
    uploadName = info.fileName();
  } else {
    QString target = local;
    if (info.isDir()) {
      // The URL's last field names the file; it never leaves the folder.
      const QString name = PathComponent(lastField(request.serverURL));
      if (name.isEmpty()) return fail(QStringLiteral("Couldn't create local file"));
      target = info.absoluteFilePath() + u'/' + name;
    }
    if (QFileInfo(target).isDir()) return fail(QStringLiteral("Couldn't create local file"));
    // Received into a temporary file beside it: the old file stays until the new is whole.
    s.download = std::make_unique<QSaveFile>(target);
    s.download->setDirectWriteFallback(false);
    if (!s.download->open(QIODevice::WriteOnly))
      return fail(QStringLiteral("Couldn't create local file"), s.download->errorString());
  }

  if (const QString& failure = platform::initialiseCurl(); !failure.isEmpty())
    return fail(ErrorText(CURLE_FAILED_INIT), failure);
  s.handle = platform::curlEasy().init();
  if (!s.handle) return fail(ErrorText(CURLE_FAILED_INIT));

  const QUrl parsed(request.serverURL, QUrl::TolerantMode);
  s.host = parsed.host();
  s.port = parsed.port(22);
  const QByteArray url = TransferURL(request.serverURL, uploadName);
  const QByteArray redirects = RedirectProtocols(request.serverURL);
  const QByteArray username = request.username.toUtf8();
  const QByteArray password = request.password.toUtf8();
  const QByteArray caFile = QFile::encodeName(request.caFile);
  const QByteArray knownHosts = QFile::encodeName(
      request.knownHostsFile.isEmpty() ? DefaultKnownHostsFile() : request.knownHostsFile);

  // Every option is checked: one that libcurl refuses ends the transfer before it starts.
  QString refused;
  CURLcode code = CURLE_OK;
  const auto set = [&](CURLoption option, const char* name, auto value) {
    if (code != CURLE_OK) return;
    code = platform::curlEasy().setopt(s.handle, option, value);
    if (code != CURLE_OK) refused = QString::fromLatin1(name);
  };
#define QS_SET(option, value) set(option, #option, value)
  QS_SET(CURLOPT_NOSIGNAL, 1L);
  QS_SET(CURLOPT_ERRORBUFFER, s.errorBuffer);
  QS_SET(CURLOPT_UPLOAD, request.Upload ? 1L : 0L);
  QS_SET(CURLOPT_PROTOCOLS_STR, kProtocols);
  QS_SET(CURLOPT_FOLLOWLOCATION, 1L);
  QS_SET(CURLOPT_MAXREDIRS, kMaxRedirects);
  QS_SET(CURLOPT_REDIR_PROTOCOLS_STR, redirects.constData());
  QS_SET(CURLOPT_FAILONERROR, 1L);
  QS_SET(CURLOPT_CONNECTTIMEOUT, long(request.connectTimeoutSecs));
  QS_SET(CURLOPT_LOW_SPEED_LIMIT, 1L);
  QS_SET(CURLOPT_LOW_SPEED_TIME, long(request.lowSpeedSecs));
  QS_SET(CURLOPT_SSL_VERIFYPEER, 1L);
  QS_SET(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.isEmpty()) QS_SET(CURLOPT_CAINFO, caFile.constData());
  QS_SET(CURLOPT_BUFFERSIZE, kBufferBytes);
  if (!password.isEmpty())
    QS_SET(CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
  // A login only with a user name: an empty one would replace the URL's own user and
  // the anonymous FTP login.
  if (!username.isEmpty()) {
    QS_SET(CURLOPT_USERNAME, username.constData());
    QS_SET(CURLOPT_PASSWORD, password.constData());
  } else if (!password.isEmpty() && !parsed.userName().isEmpty()) {
    // The user name is in the URL only: the password goes with it.
    QS_SET(CURLOPT_PASSWORD, password.constData());
  }
  QS_SET(CURLOPT_SSH_KNOWNHOSTS, knownHosts.constData());
  QS_SET(CURLOPT_SSH_KEYFUNCTION, &State::CheckKey);
  QS_SET(CURLOPT_SSH_KEYDATA, static_cast<void*>(&s));
  QS_SET(CURLOPT_NOPROGRESS, 0L);
  QS_SET(CURLOPT_XFERINFOFUNCTION, &State::Progress);
  QS_SET(CURLOPT_XFERINFODATA, static_cast<void*>(&s));
  QS_SET(CURLOPT_URL, url.constData());
  if (request.Upload) {
    QS_SET(CURLOPT_READFUNCTION, &State::Read);
    QS_SET(CURLOPT_READDATA, static_cast<void*>(&s));
    QS_SET(CURLOPT_SEEKFUNCTION, &State::RestartRead);
    QS_SET(CURLOPT_SEEKDATA, static_cast<void*>(&s));
    QS_SET(CURLOPT_INFILESIZE_LARGE, curl_off_t(s.stream.size()));
    QS_SET(CURLOPT_WRITEFUNCTION, &State::Discard);
  } else {
    QS_SET(CURLOPT_WRITEFUNCTION, &State::Write);
    QS_SET(CURLOPT_WRITEDATA, static_cast<void*>(&s));
  }
#undef QS_SET
  if (code != CURLE_OK)
    return fail(ErrorText(code), QStringLiteral("libcurl refused the option ") + refused);

  code = platform::curlEasy().perform(s.handle);
  if (code == CURLE_OK && s.download && !s.download->commit()) {
    result.status = ErrorText(CURLE_WRITE_ERROR);
    result.detail = s.download->errorString();
    return result;
  }
  result.status = ErrorText(code);
  if (code != CURLE_OK) {
    QString detail = s.writeError.isEmpty() ? QString::fromUtf8(s.errorBuffer) : s.writeError;
    if (detail.isEmpty()) detail = QString::fromUtf8(platform::curlEasy().strerror(code));
    result.detail = s.scrubbed(detail);
    if (code == CURLE_PEER_FAILED_VERIFICATION) {
      result.unknownHostKey = s.unknownKey;
      result.changedHostKey = s.changedKey;
    }
    if (!result.changedHostKey.isEmpty())
      result.detail = changedKeyText(s.host, s.port, QString::fromUtf8(knownHosts));
  }
  return result;
}

}  // namespace FTModule

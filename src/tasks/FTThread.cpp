#include "tasks/FTThread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include "log/Logging.h"
#include "tasks/FTCurl.h"
#include "tasks/TaskClass.h"

namespace FTModule {

namespace {

constexpr unsigned long kQuitWaitMs = 5000;

FTThread*& transferThread() {
  static FTThread* thread = nullptr;
  return thread;
}

std::function<void(TransferRequest&)>& adjuster() {
  static std::function<void(TransferRequest&)> adjust;
  return adjust;
}

// Plain schemes carry the password as it stands.
bool plainScheme(const QString& url) {
  return url.startsWith(QLatin1String("ftp:"), Qt::CaseInsensitive) ||
         url.startsWith(QLatin1String("http:"), Qt::CaseInsensitive);
}

// The type name an SSH public key starts with: a 4-byte big-endian length, then the name.
QString keyBlobTypeName(const QByteArray& blob) {
  constexpr qsizetype kMaxNameBytes = 64;
  if (blob.size() < 4) return {};
  const quint32 length = qFromBigEndian<quint32>(blob.constData());
  if (length == 0 || length > kMaxNameBytes || qsizetype(length) > blob.size() - 4) return {};
  return QString::fromLatin1(blob.mid(4, qsizetype(length)));
}

// The plain-scheme warning of each task (by run-time id): logged once a day, for a task
// may run every minute.
void warnOfPlainPassword(const TaskClass& task, const QString& serverURL) {
  static QHash<int, QDate> warnedOn;
  const QDate today = Logging::Now().date();
  if (warnedOn.value(task.id) == today) return;
  warnedOn.insert(task.id, today);
  Logging::LogError(QStringLiteral("Task \"") + task.Name +
                    QStringLiteral("\": its password may travel unencrypted over ") +
                    serverURL.section(u':', 0, 0).toLower() +
                    QStringLiteral("://; sftp, ftps or https keep it private"));
}

}  // namespace

QString HostKey::fingerprint() const {
  QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256)
                          .toBase64(QByteArray::OmitTrailingEquals);
  return QStringLiteral("SHA256:") + QString::fromLatin1(digest);
}

QString HostKey::typeName() const {
  // libcurl reports every ECDSA curve as one type: the curve is named in the key itself.
  const QString named = keyBlobTypeName(key);
  switch (type) {
    case 2:  // CURLKHTYPE_RSA
      return QStringLiteral("ssh-rsa");
    case 3:  // CURLKHTYPE_DSS
      return QStringLiteral("ssh-dss");
    case 4:  // CURLKHTYPE_ECDSA
      for (const char* curve : {"nistp256", "nistp384", "nistp521"})
        if (named == QLatin1String("ecdsa-sha2-") + QLatin1String(curve)) return named;
      return {};
    case 5:  // CURLKHTYPE_ED25519
      return QStringLiteral("ssh-ed25519");
    default: return {};
  }
}

QString HostKey::knownHostsLine() const {
  const QString where = port == 22 ? host : QStringLiteral("[%1]:%2").arg(host).arg(port);
  return where + u' ' + typeName() + u' ' + QString::fromLatin1(key.toBase64());
}

FTThread::FTThread(QObject* parent) : QThread(parent) {
  qRegisterMetaType<FTModule::TransferResult>();
}

FTThread::~FTThread() {
  cancel_.store(true);
  wait();
}

quint64 FTThread::Start(const TransferRequest& request) {
  if (busy_.load() || request.localFile.isEmpty()) return 0;
  // The last transfer has handed its result over; its thread is about to end.
  if (isRunning()) wait();
  request_ = request;
  cancel_.store(false);
  current_.store(++lastId_);
  busy_.store(true);
  start();
  return lastId_;
}

void FTThread::Cancel(quint64 id) {
  if (id != 0 && busy_.load() && current_.load() == id) cancel_.store(true);
}

void FTThread::run() {
  TransferResult result;
  {
    FTCURL curl(request_, cancel_);
    result = curl.Perform();
  }  // the handle and any temporary file are gone before the result is told
  // Its progress goes with it: the bar of the next transfer starts empty.
  ClearProgress();
  result.transferId = current_.load();
  HandOverResult(result);
  busy_.store(false);
  emit transferEnded(result);
}

FTThread& TransferThread() {
  // Never deleted: a transfer still stuck at the process's end must not take it down.
  if (!transferThread()) transferThread() = new FTThread;
  return *transferThread();
}

bool TransferThreadExists() { return transferThread() != nullptr; }

quint64 StartTaskTransfer(const TaskClass& task, bool followed) {
  if (task.URLPath.isEmpty() || task.LocalFile.isEmpty()) return 0;
  FTThread& thread = TransferThread();
  if (thread.busy()) return 0;
  TransferRequest request;
  request.serverURL = task.URLPath;
  request.username = task.Username;
  request.password = task.Password;
  request.localFile = task.LocalFile;
  request.Upload = task.Upload;
  request.followed = followed;
  request.taskId = task.id;
  request.taskName = task.Name;
  if (adjuster()) adjuster()(request);
  if (!request.password.isEmpty() && plainScheme(request.serverURL))
    warnOfPlainPassword(task, request.serverURL);
  return thread.Start(request);
}

void SetRequestAdjuster(std::function<void(TransferRequest&)> adjust) {
  adjuster() = std::move(adjust);
}

void StopTransferAtQuit() {
  FTThread* thread = transferThread();
  if (!thread || !thread->busy()) return;
  thread->Cancel(thread->currentId());
  if (!thread->wait(kQuitWaitMs))
    Logging::LogError(QStringLiteral("The file transfer did not stop within 5 seconds of quit"));
}

QString DefaultKnownHostsFile() { return QDir::homePath() + QStringLiteral("/.ssh/known_hosts"); }

bool TrustHostKey(const HostKey& key, const QString& knownHostsFile, QString* error) {
  const auto failed = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (key.isEmpty() || key.typeName().isEmpty() || key.host.isEmpty())
    return failed(QStringLiteral("no key to trust"));
  const QString path = knownHostsFile.isEmpty() ? DefaultKnownHostsFile() : knownHostsFile;
  const QString folder = QFileInfo(path).absolutePath();
  if (!QFileInfo(folder).isDir() && ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
    return failed(QStringLiteral("cannot make %1: %2").arg(folder, qt_error_string(errno)));
  // Appended, never rewritten: the user's other lines stay as they are. The open never
  // waits, and anything but a regular file in its place is refused.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return failed(QStringLiteral("cannot open %1: %2").arg(path, qt_error_string(errno)));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return failed(QStringLiteral("%1 is not a file").arg(path));
  }
  // A file whose last line has no end gets one first.
  QByteArray line = key.knownHostsLine().toUtf8() + '\n';
  char last = '\n';
  if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
    line.prepend('\n');
  const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size();
  const int saved = errno;
  ::close(fd);
  if (!written)
    return failed(QStringLiteral("cannot write %1: %2").arg(path, qt_error_string(saved)));
  return true;
}

}  // namespace FTModule

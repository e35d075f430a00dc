/*
 * Seals texts to base64 and opens them again with libsodium's secretbox, under a key derived anew
 * for each call. Both directions go through fieldKey, which has installKey read the 32 random
 * bytes kept in a file, or make them at first use, and hashes the field's setting under them. A
 * sealed text therefore opens only with the same key file and setting. Key file trouble is told
 * through KeyNote; a text that is malformed or fails authentication gives nullopt without a note.
 */
#include "platform/Secrets.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/Folders.h"

namespace platform {

namespace {

constexpr size_t kInstallKeyBytes = 32;
static_assert(kInstallKeyBytes == crypto_secretbox_KEYBYTES);

bool initialiseSodium() {
  static std::once_flag once;
  static bool ready = false;
  // sodium_init gives 0 the first time, 1 when already started and -1 on failure. A failure is
  // kept for the life of the process and not tried again.
  std::call_once(once, [] { ready = sodium_init() >= 0; });
  return ready;
}

QString systemError(const QString& what, const QString& path) {
  return what + QStringLiteral(" \"") + path + QStringLiteral("\": ") +
         QString::fromLocal8Bit(std::strerror(errno));
}

// Reads exactly the key's bytes from an open descriptor.
bool readKey(int fd, unsigned char* key) {
  size_t got = 0;
  while (got < kInstallKeyBytes) {
    const ssize_t n = ::read(fd, key + got, kInstallKeyBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  // One more read must hit the end of the file, so a file of 33 bytes is refused just as one of 31
  // is.
  unsigned char extra;
  return ::read(fd, &extra, 1) == 0;
}

bool writeAll(int fd, const unsigned char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Opens the install key, tightening a file that others can read. The open never waits: a
// FIFO or a device in the key's place is refused, not read.
bool readExistingKey(const QString& path, unsigned char* key, Secrets::KeyNote& note) {
  const QByteArray local = QFile::encodeName(path);
  const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Mode 0644 gives 0644 & 077 = 044, so it is cut to 0600; 0600 gives 0 and stays. A failed
  // fchmod leaves ok alone: the key is still read, and true can come with note.error set.
  if (ok && (st.st_mode & 077) != 0) {
    if (::fchmod(fd, S_IRUSR | S_IWUSR) == 0)
      note.tightened = true;
    else
      note.error = systemError(QStringLiteral("Could not restrict the key file"), path);
  }
  if (ok && !readKey(fd, key)) {
    note.error = QStringLiteral("The key file \"") + path + QStringLiteral("\" is damaged");
    ok = false;
  } else if (!ok && note.error.isEmpty()) {
    note.error = QStringLiteral("The key file \"") + path + QStringLiteral("\" is no file");
  }
  ::close(fd);
  return ok;
}

// Creates the key file with fresh random bytes; O_EXCL so that two runs never both make
// one. False with errno EEXIST when another run made it first.
bool createKey(const QString& path, unsigned char* key, Secrets::KeyNote& note) {
  const QByteArray local = QFile::encodeName(path);
  const int fd =
      ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  randombytes_buf(key, kInstallKeyBytes);
  // fsync puts the key on disk before anything sealed under it is handed out; a key lost in a
  // crash would take those texts with it.
  const bool ok = writeAll(fd, key, kInstallKeyBytes) && ::fsync(fd) == 0;
  if (!ok) note.error = systemError(QStringLiteral("Could not write the key file"), path);
  ::close(fd);
  // A part-written file would be reported as damaged by the next run, so it is removed.
  if (!ok) ::unlink(local.constData());
  return ok;
}

bool installKey(const QString& path, unsigned char* key, Secrets::KeyNote& note) {
  if (!initialiseSodium()) {
    note.error = QStringLiteral("The cryptography library could not start");
    return false;
  }
  if (readExistingKey(path, key, note)) return true;
  // An error here means the file was opened but is unusable. It is not replaced, as a new key
  // could not open what was sealed under the old one.
  if (!note.error.isEmpty()) return false;
  if (errno != ENOENT) {
    note.error = systemError(QStringLiteral("Could not open the key file"), path);
    return false;
  }
  Folders::ensure(QFileInfo(path).absolutePath());
  if (createKey(path, key, note)) return true;
  if (!note.error.isEmpty()) return false;
  // Another run made the file between the first read and the create; its key is the one to use.
  if (errno == EEXIST && readExistingKey(path, key, note)) return true;
  if (note.error.isEmpty())
    note.error = systemError(QStringLiteral("Could not create the key file"), path);
  return false;
}

// The field's secretbox key: the key setting's text hashed under the install key.
bool fieldKey(const QString& path, const QString& setting, unsigned char* key,
              Secrets::KeyNote& note) {
  unsigned char install[kInstallKeyBytes];
  if (!installKey(path, install, note)) return false;
  const QByteArray text = setting.toUtf8();
  // The install key keys the hash: different settings give unrelated keys, and one setting gives
  // the same key at each call while the file stays.
  crypto_generichash(key, crypto_secretbox_KEYBYTES,
                     reinterpret_cast<const unsigned char*>(text.constData()),
                     static_cast<unsigned long long>(text.size()), install, sizeof install);
  sodium_memzero(install, sizeof install);
  return true;
}

}  // namespace

QString Secrets::keyFile(const QString& dataFolderName) {
  return Folders::data(SpecialFolder::Preferences, dataFolderName) +
         QStringLiteral("/Credentials Key");
}

std::optional<QString> Secrets::seal(const QString& keyFile, const QString& fieldKeySetting,
                                     const QString& plain, KeyNote* note) {
  KeyNote local;
  KeyNote& n = note ? *note : local;
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!fieldKey(keyFile, fieldKeySetting, key, n)) return std::nullopt;
  const QByteArray text = plain.toUtf8();
  // Nonce, tag and cipher text share one buffer: for "hello" 24 + 16 + 5 = 45 bytes, which become
  // 60 characters of base64.
  QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + text.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(out.data());
  // Reusing a nonce under the same key would break the secrecy of both texts, so each call draws
  // its own. It goes in clear at the front because open needs it.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(text.constData()),
                        static_cast<unsigned long long>(text.size()), nonce, key);
  sodium_memzero(key, sizeof key);
  return QString::fromLatin1(out.toBase64());
}

std::optional<QString> Secrets::open(const QString& keyFile, const QString& fieldKeySetting,
                                     const QString& sealed, KeyNote* note) {
  KeyNote local;
  KeyNote& n = note ? *note : local;
  const auto decoded = QByteArray::fromBase64Encoding(sealed.trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  const QByteArray& bytes = *decoded;
  // Fewer than 40 bytes cannot hold nonce and tag, and would wrap the unsigned sizes below.
  // Exactly 40 is a sealed empty text.
  if (bytes.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
    return std::nullopt;
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!fieldKey(keyFile, fieldKeySetting, key, n)) return std::nullopt;
  const auto* nonce = reinterpret_cast<const unsigned char*>(bytes.constData());
  const auto* box = nonce + crypto_secretbox_NONCEBYTES;
  const auto boxSize = static_cast<unsigned long long>(bytes.size()) - crypto_secretbox_NONCEBYTES;
  QByteArray text(qsizetype(boxSize - crypto_secretbox_MACBYTES), '\0');
  const bool opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(text.data()), box,
                                                 boxSize, nonce, key) == 0;
  sodium_memzero(key, sizeof key);
  if (!opened) return std::nullopt;
  return QString::fromUtf8(text);
}

}  // namespace platform

#pragma once

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "support/HttpsServer.h"

// An SFTP server on 127.0.0.1 for a test: OpenSSH's sshd with a configuration of its own
// (a host key of the type asked for, ed25519 by default, keys only, no PAM, internal-sftp) on a
// free port. The client side is clientHome(): a home folder with an ed25519 key saved as
// .ssh/id_rsa (the key libcurl takes by default), authorised on the server, and an empty
// .ssh/known_hosts. The test points HOME at clientHome() for libcurl to find the key. The user is
// the test's own (root logs in by key).
class SshServer {
 public:
  // `hostKeyType` and `bits` as ssh-keygen takes them ("ecdsa", 384); 0 bits: its default.
  explicit SshServer(QString hostKeyType = "ed25519", int bits = 0)
      : hostKeyType_(std::move(hostKeyType)), bits_(bits) {}
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  bool start(QString* error) {
    const QString ssh = clientHome() + "/.ssh";
    QDir().mkpath(ssh);
    QDir().mkpath(root());
    QFile::setPermissions(ssh, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!keygen(hostKey(), hostKeyType_, bits_) || !keygen(ssh + "/id_rsa", "ed25519", 0)) {
      *error = "ssh-keygen made no key";
      return false;
    }
    QFile::remove(authorizedKeys());
    if (!QFile::copy(ssh + "/id_rsa.pub", authorizedKeys())) {
      *error = "no authorized_keys";
      return false;
    }
    QFile knownHosts(ssh + "/known_hosts");
    knownHosts.open(QIODevice::WriteOnly | QIODevice::Append);
    knownHosts.close();
    // sshd's privilege separation needs its folder when it runs as root.
    if (::geteuid() == 0) QDir().mkpath("/run/sshd");
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = HttpsServer::closedPort();
      if (!writeConfig()) {
        *error = "no sshd configuration";
        return false;
      }
      process_.start();
      process_->setProcessChannelMode(QProcess::MergedChannels);
      process_->start("/usr/sbin/sshd", {"-D", "-e", "-f", config()});
      if (!process_->waitForStarted(10000)) {
        *error = "sshd did not start";
        return false;
      }
      // It says so once it listens; a port taken meanwhile makes it end.
      QByteArray said;
      while (process_->state() == QProcess::Running && !said.contains("Server listening")) {
        process_->waitForReadyRead(200);
        said += process_->readAll();
        if (said.size() > 100000) break;
      }
      if (said.contains("Server listening")) return true;
      *error = "sshd: " + QString::fromUtf8(said);
      process_.stop();
    }
    return false;
  }

  // The folder the tests read and write through SFTP (an absolute path on this machine).
  QString root() const { return dir_.path() + "/files"; }
  QString clientHome() const { return dir_.path() + "/home"; }
  QString knownHosts() const { return clientHome() + "/.ssh/known_hosts"; }
  int port() const { return port_; }
  static QString user() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
  }
  // sftp://127.0.0.1:PORT followed by the absolute `path` under root().
  QString address(const QString& path = {}) const {
    return QString("sftp://127.0.0.1:%1").arg(port_) + root() + path;
  }
  // The server's public host key line ("ssh-ed25519 AAAA… comment"), of the type asked for.
  QByteArray hostKeyLine() const {
    QFile file(hostKey() + ".pub");
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
  }
  bool put(const QString& path, const QByteArray& content) const {
    return HttpsServer::writeUnder(root(), path, content);
  }

 private:
  QString hostKey() const { return dir_.path() + "/host_key"; }
  QString authorizedKeys() const { return dir_.path() + "/authorized_keys"; }
  QString config() const { return dir_.path() + "/sshd_config"; }

  static bool keygen(const QString& path, const QString& type, int bits) {
    if (QFileInfo::exists(path)) return true;
    QStringList arguments{"-q", "-t", type, "-N", "", "-C", "test", "-f", path};
    if (bits > 0) arguments << "-b" << QString::number(bits);
    QProcess keygen;
    keygen.setProcessChannelMode(QProcess::MergedChannels);
    keygen.start("ssh-keygen", arguments);
    return keygen.waitForFinished(30000) && keygen.exitStatus() == QProcess::NormalExit &&
           keygen.exitCode() == 0;
  }

  bool writeConfig() const {
    QFile file(config());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QString text = QString(
                             "Port %1\n"
                             "ListenAddress 127.0.0.1\n"
                             "HostKey %2\n"
                             "AuthorizedKeysFile %3\n"
                             "PidFile %4/sshd.pid\n"
                             "UsePAM no\n"
                             "StrictModes no\n"
                             "PasswordAuthentication no\n"
                             "KbdInteractiveAuthentication no\n"
                             "PubkeyAuthentication yes\n"
                             "PermitRootLogin prohibit-password\n"
                             "Subsystem sftp internal-sftp\n")
                             .arg(port_)
                             .arg(hostKey(), authorizedKeys(), dir_.path()) +
                         // Debian 12's libssh2 signs with an RSA host key only by SHA-1, which
                         // sshd turns off by default.
                         (hostKeyType_ == "rsa" ? "HostKeyAlgorithms +ssh-rsa\n" : "");
    return file.write(text.toUtf8()) > 0;
  }

  QString hostKeyType_;
  int bits_ = 0;
  QTemporaryDir dir_;
  ServerChild process_;
  int port_ = 0;
};

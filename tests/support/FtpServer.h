#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "support/HttpsServer.h"

// An FTP server on 127.0.0.1 for a test: pyftpdlib on a free port that it prints, serving
// root() to the user user() with password password() (every right) and to anonymous
// (read only). With `tls` it speaks implicit TLS (what libcurl means by ftps://) on the
// control and the data connections, with a certificate for 127.0.0.1 that openssl makes;
// caFile() is that certificate. Debian's python3 runs it (/usr/bin/python3 holds
// pyftpdlib; a python3 first on PATH may not).
class FtpServer {
 public:
  explicit FtpServer(bool tls = false) : tls_(tls) {}
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  bool start(QString* error) {
    QDir().mkpath(root());
    if (tls_ && !HttpsServer::makeCertificate(caFile(), dir_.path() + "/key.pem")) {
      *error = "openssl made no certificate";
      return false;
    }
    process_.start();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start("/usr/bin/python3", {"-c", kScript, root(), user(), password(),
                                         tls_ ? caFile() : QString(), dir_.path() + "/key.pem"});
    if (!process_->waitForStarted(10000)) {
      *error = "python3 did not start";
      return false;
    }
    while (!process_->canReadLine()) {
      if (!process_->waitForReadyRead(20000)) {
        *error = "the FTP server gave no port";
        return false;
      }
    }
    port_ = QString::fromUtf8(process_->readLine()).trimmed().toInt();
    return port_ > 0;
  }

  QString root() const { return dir_.path() + "/root"; }
  QString caFile() const { return dir_.path() + "/cert.pem"; }
  static QString user() { return QStringLiteral("newsroom"); }
  static QString password() { return QStringLiteral("Tr4nsfer-Pw"); }
  int port() const { return port_; }
  // ftp://127.0.0.1:PORT (ftps:// with TLS) followed by `path`.
  QString address(const QString& path = {}) const {
    return QString("%1://127.0.0.1:%2").arg(tls_ ? "ftps" : "ftp").arg(port_) + path;
  }
  bool put(const QString& path, const QByteArray& content) const {
    return HttpsServer::writeUnder(root(), path, content);
  }

 private:
  static constexpr auto kScript = R"PY(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer
root, user, password, cert, key = sys.argv[1:6]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elradfmwMT')
authorizer.add_anonymous(root, perm='elr')
handler = FTPHandler
if cert:
    from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler

    class DTP(TLS_DTPHandler):
        # libcurl starts the data connection's handshake before RETR or STOR: keep the
        # handshake going instead of closing the not yet initialised channel.
        def readable(self):
            if self._ssl_accepting:
                return True
            if not self.receive and not self._initialized:
                return False
            return super().readable()

    class Implicit(TLS_FTPHandler):
        # TLS from the first byte; the banner once the handshake is done.
        tls_control_required = True
        tls_data_required = True
        dtp_handler = DTP

        def handle(self):
            self.secure_connection(self.ssl_context)

        def handle_ssl_established(self):
            FTPHandler.handle(self)

    Implicit.certfile = cert
    Implicit.keyfile = key
    handler = Implicit
handler.authorizer = authorizer
handler.banner = 'test server ready'
config_logging(level=logging.WARNING)
server = FTPServer(('127.0.0.1', 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
)PY";

  bool tls_;
  QTemporaryDir dir_;
  ServerChild process_;
  int port_ = 0;
};

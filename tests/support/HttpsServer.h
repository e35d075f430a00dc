#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// An HTTPS server on 127.0.0.1 for a test: python3's http.server wrapped in ssl, with a
// certificate for 127.0.0.1 that openssl makes in the test's folder. It serves the files
// under root(); besides:
//   /redirect/REST  answers 302 with http://127.0.0.1:PORT/REST (plain http)
//   /stall/REST     waits 30 s, then serves REST
//   /nolength/REST  serves REST without a Content-Length (the body ends with the connection)
class HttpsServer {
 public:
  explicit HttpsServer(const QString& folder) : folder_(folder) {}
  ~HttpsServer() {
    if (process_) {
      process_->kill();
      process_->waitForFinished(5000);
    }
  }
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // A self-signed certificate and its key, for `subjectAltName` ("IP:127.0.0.1").
  static bool makeCertificate(const QString& certificate, const QString& key,
                              const QString& subjectAltName = QStringLiteral("IP:127.0.0.1")) {
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", key, "-out", certificate, "-days", "2", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=" + subjectAltName});
    const bool made = openssl.waitForFinished(30000) &&
                      openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    if (!made) qWarning("openssl: %s", openssl.readAll().constData());
    return made;
  }

  // Makes the certificate and starts the server; false with `error` set when it did not.
  bool start(QString* error) {
    QDir().mkpath(root());
    if (!makeCertificate(caFile(), folder_ + "/key.pem")) {
      *error = "openssl made no certificate";
      return false;
    }
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start("python3", {"-c", kScript, root(), caFile(), folder_ + "/key.pem"});
    if (!process_->waitForStarted(10000)) {
      *error = "python3 did not start";
      return false;
    }
    while (!process_->canReadLine()) {
      if (!process_->waitForReadyRead(20000)) {
        *error = "the server gave no port";
        return false;
      }
    }
    port_ = QString::fromUtf8(process_->readLine()).trimmed().toInt();
    return port_ > 0;
  }

  QString root() const { return folder_ + "/root"; }
  QString caFile() const { return folder_ + "/cert.pem"; }
  int port() const { return port_; }
  // https://127.0.0.1:PORT followed by `path`.
  QString address(const QString& path = {}) const {
    return QString("https://127.0.0.1:%1").arg(port_) + path;
  }

  // Writes a file under root().
  bool put(const QString& path, const QByteArray& content) const {
    const QString file = root() + "/" + path;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(content) == content.size();
  }

 private:
  static constexpr auto kScript = R"PY(
import http.server, os, ssl, sys, time
root, cert, key = sys.argv[1:4]

class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith('/redirect/'):
            self.send_response(302)
            self.send_header('Location', 'http://127.0.0.1:%d/%s' %
                             (self.server.server_port, self.path[len('/redirect/'):]))
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        if self.path.startswith('/stall/'):
            time.sleep(30)
            self.path = self.path[len('/stall'):]
        if self.path.startswith('/nolength/'):
            path = os.path.join(root, self.path[len('/nolength/'):])
            with open(path, 'rb') as f:
                body = f.read()
            self.send_response(200)
            self.send_header('Content-Type', 'application/xml')
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that give up (time-outs, size limits, refused certificates)

server = Server(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_port, flush=True)
server.serve_forever()
)PY";

  QString folder_;
  std::unique_ptr<QProcess> process_;
  int port_ = 0;
};

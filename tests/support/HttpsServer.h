#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <utility>

// A test server's child process, killed and waited for when it goes.
struct ServerChild {
  std::unique_ptr<QProcess> process;
  ServerChild() = default;
  ServerChild(const ServerChild&) = delete;
  ServerChild& operator=(const ServerChild&) = delete;
  ~ServerChild() { stop(); }
  void stop() {
    if (!process) return;
    process->kill();
    process->waitForFinished(5000);
    process.reset();
  }
  QProcess* operator->() const { return process.get(); }
  explicit operator bool() const { return bool(process); }
  void start() { process = std::make_unique<QProcess>(); }
};

// A web server on 127.0.0.1 for a test: python3's http.server on two ports, one wrapped in
// ssl with a certificate for 127.0.0.1 that openssl makes in the test's folder, one plain
// http. Both serve the files under root() and the same routes; every request is recorded
// (see requests()). Besides the files:
//   /redirect/REST      302 to http://127.0.0.1:PORT/REST (plain http on the same port)
//   /hop/CODE/N/REST    a chain of N redirects of status CODE (301, 302, …), then /REST
//   /other/REST         302 to /REST on the other port (https to http or back)
//   /loop/REST          302 to itself, for ever
//   /tofile/NAME        302 to file://ROOT/NAME
//   /status/CODE/REST   answers CODE with the file REST, or a small HTML page when none
//   /gzip/REST          the file gzip-compressed (Content-Encoding: gzip)
//   /badgzip            "gzip" that is not
//   /empty              200 with an empty body
//   /short/REST         the file under a Content-Length 1000 bytes larger; then it hangs up
//   /slow/MS/REST       waits MS milliseconds before it answers REST (any route)
//   /stall/REST         waits 30 s, then serves REST
//   /trickle/MS/COUNT   COUNT bytes "x", one every MS milliseconds
//   /endless            a body without end (no Content-Length)
//   /reset              resets the connection without an answer
//   /mp3/SIZE           an MPEG audio body of exactly SIZE bytes (an ID3 header, then frames)
//   /nolength/REST      serves REST without a Content-Length (the body ends with the connection)
//   /toftp/PORT/REST    302 to ftp://127.0.0.1:PORT/REST
//   /auth/USER:PASS/REST  401 unless the request has that Basic login, then REST (any route)
// A PUT stores its body as the file under root() (answer 201); /auth/ and /status/ apply
// to it as to a GET.
class HttpsServer {
 public:
  explicit HttpsServer(const QString& folder) : folder_(folder) {}
  // In a temporary folder of its own, removed with it.
  HttpsServer() : ownFolder_(std::make_unique<QTemporaryDir>()), folder_(ownFolder_->path()) {}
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
    process_->start("python3",
                    {"-c", kScript, root(), caFile(), folder_ + "/key.pem", requestLog()});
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
    const QStringList ports = QString::fromUtf8(process_->readLine()).simplified().split(' ');
    port_ = ports.value(0).toInt();
    plainPort_ = ports.value(1).toInt();
    return port_ > 0 && plainPort_ > 0;
  }

  QString root() const { return folder_ + "/root"; }
  QString caFile() const { return folder_ + "/cert.pem"; }
  int port() const { return port_; }
  int plainPort() const { return plainPort_; }
  // https://127.0.0.1:PORT followed by `path`.
  QString address(const QString& path = {}) const {
    return QString("https://127.0.0.1:%1").arg(port_) + path;
  }
  // http://127.0.0.1:PLAINPORT followed by `path`.
  QString plainAddress(const QString& path = {}) const {
    return QString("http://127.0.0.1:%1").arg(plainPort_) + path;
  }

  // One request as the server read it: the path with its query, the headers in order.
  struct Request {
    bool tls = false;
    QString path;
    QList<std::pair<QString, QString>> headers;
    QString header(const QString& name) const {
      for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
      return {};
    }
  };
  // The requests since the start or the last forgetRequests(), oldest first.
  QList<Request> requests() const {
    QList<Request> list;
    QFile log(requestLog());
    if (!log.open(QIODevice::ReadOnly)) return list;
    for (const QByteArray& line : log.readAll().split('\n')) {
      const QJsonObject entry = QJsonDocument::fromJson(line).object();
      if (entry.isEmpty()) continue;
      Request request{entry["tls"].toBool(), entry["path"].toString(), {}};
      for (const QJsonValue& pair : entry["headers"].toArray())
        request.headers.append({pair[0].toString(), pair[1].toString()});
      list.append(request);
    }
    return list;
  }
  // The paths of requests(), in order.
  QStringList requestedPaths() const {
    QStringList paths;
    for (const Request& request : requests()) paths.append(request.path);
    return paths;
  }
  void forgetRequests() const { QFile::remove(requestLog()); }

  // A port on 127.0.0.1 that nobody listens on: bound once, then let go.
  static int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
  }

  // Writes a file under root().
  bool put(const QString& path, const QByteArray& content) const {
    return writeUnder(root(), path, content);
  }
  // Writes `content` as the file `path` under `folder`, making its folders.
  static bool writeUnder(const QString& folder, const QString& path, const QByteArray& content) {
    const QString file = folder + "/" + path;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(content) == content.size();
  }

 private:
  static constexpr auto kScript = R"PY(
import base64, gzip, http.server, json, os, socket, ssl, struct, sys, threading, time
import urllib.parse
root, cert, key, log = sys.argv[1:5]
lock = threading.Lock()

def mp3(size):
    # An ID3v2.3 header of an empty tag, then 128 kbit/s 44.1 kHz MPEG-1 layer III frames.
    frame = b'\xff\xfb\x90\x64' + bytes(413)
    body = b'ID3\x03\x00\x00\x00\x00\x00\x00'
    while len(body) < size:
        body += frame
    return body[:size]

class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def log_message(self, *args):
        pass

    def record(self):
        entry = {'tls': self.server.tls, 'path': self.path,
                 'headers': [[k, v] for k, v in self.headers.items()]}
        with lock, open(log, 'a') as f:
            f.write(json.dumps(entry) + '\n')

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def origin(self, other=False):
        tls = self.server.tls != other
        port = self.server.other.server_port if other else self.server.server_port
        return '%s://127.0.0.1:%d' % ('https' if tls else 'http', port)

    def redirect(self, status, location):
        self.answer(status, b'', [('Location', location)])

    def file(self, rest):
        path = os.path.join(root, rest.split('?')[0])
        if not os.path.isfile(path):
            return None
        with open(path, 'rb') as f:
            return f.read()

    def authorised(self):
        # Strips a leading /auth/USER:PASS/ from the path; False (401 sent) on a wrong login.
        if not self.path.startswith('/auth/'):
            return True
        login, _, rest = self.path[len('/auth/'):].partition('/')
        self.path = '/' + rest
        wanted = 'Basic ' + base64.b64encode(login.encode()).decode()
        if self.headers.get('Authorization') == wanted:
            return True
        self.answer(401, b'login required', [('WWW-Authenticate', 'Basic realm="test"')])
        return False

    def do_PUT(self):
        self.record()
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length)
        if not self.authorised():
            return
        if self.path.startswith('/status/'):
            code = self.path[len('/status/'):].partition('/')[0]
            self.answer(int(code), b'refused')
            return
        target = os.path.join(root, urllib.parse.unquote(self.path.lstrip('/').split('?')[0]))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'wb') as f:
            f.write(body)
        self.answer(201, b'stored')

    def do_GET(self):
        self.record()
        if not self.authorised():
            return
        path = self.path
        while path.startswith('/slow/') or path.startswith('/stall/'):
            if path.startswith('/stall/'):
                time.sleep(30)
                path = path[len('/stall'):]
            else:
                ms, _, rest = path[len('/slow/'):].partition('/')
                time.sleep(int(ms) / 1000)
                path = '/' + rest
        self.path = path
        if path.startswith('/redirect/'):
            self.redirect(302, 'http://127.0.0.1:%d/%s' %
                          (self.server.server_port, path[len('/redirect/'):]))
        elif path.startswith('/hop/'):
            code, count, rest = path[len('/hop/'):].split('/', 2)
            left = int(count) - 1
            target = '/hop/%s/%d/%s' % (code, left, rest) if left > 0 else '/' + rest
            self.redirect(int(code), self.origin() + target)
        elif path.startswith('/toftp/'):
            port, _, rest = path[len('/toftp/'):].partition('/')
            self.redirect(302, 'ftp://127.0.0.1:%s/%s' % (port, rest))
        elif path.startswith('/other/'):
            self.redirect(302, self.origin(other=True) + '/' + path[len('/other/'):])
        elif path.startswith('/loop/'):
            self.redirect(302, self.origin() + path)
        elif path.startswith('/tofile/'):
            self.redirect(302, 'file://' + os.path.join(root, path[len('/tofile/'):]))
        elif path.startswith('/status/'):
            code, _, rest = path[len('/status/'):].partition('/')
            body = self.file(rest)
            if body is None:
                body = ('<!DOCTYPE html>\n<html><head><title>Error %s</title></head>'
                        '<body><h1>Error %s</h1><p>Nothing here.</p></body></html>\n'
                        % (code, code)).encode()
            self.answer(int(code), body, [('Content-Type', 'text/html')])
        elif path.startswith('/gzip/'):
            body = self.file(path[len('/gzip/'):]) or b''
            self.answer(200, gzip.compress(body), [('Content-Encoding', 'gzip')])
        elif path == '/badgzip':
            self.answer(200, b'this is not gzip at all', [('Content-Encoding', 'gzip')])
        elif path == '/empty':
            self.answer(200, b'')
        elif path.startswith('/short/'):
            body = self.file(path[len('/short/'):]) or b''
            self.send_response(200)
            self.send_header('Content-Length', str(len(body) + 1000))
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()
            self.close_connection = True
        elif path.startswith('/trickle/'):
            ms, count = path[len('/trickle/'):].split('/')[:2]
            self.send_response(200)
            self.send_header('Content-Length', count)
            self.end_headers()
            for _ in range(int(count)):
                self.wfile.write(b'x')
                self.wfile.flush()
                time.sleep(int(ms) / 1000)
        elif path == '/endless':
            self.send_response(200)
            self.end_headers()
            chunk = b'<item>endless</item>\n' * 3000
            while True:
                self.wfile.write(chunk)
        elif path == '/reset':
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack('ii', 1, 0))
            self.connection.close()
            self.close_connection = True
        elif path.startswith('/mp3/'):
            self.answer(200, mp3(int(path[len('/mp3/'):].split('?')[0])),
                        [('Content-Type', 'audio/mpeg')])
        elif path.startswith('/nolength/'):
            body = self.file(path[len('/nolength/'):]) or b''
            self.send_response(200)
            self.send_header('Content-Type', 'application/xml')
            self.end_headers()
            self.wfile.write(body)
        else:
            super().do_GET()

class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128  # benchmarks open dozens of connections at once

    def handle_error(self, request, client_address):
        pass  # clients that give up (time-outs, size limits, refused certificates)

secure = Server(('127.0.0.1', 0), Handler)
secure.tls = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
secure.socket = context.wrap_socket(secure.socket, server_side=True)
plain = Server(('127.0.0.1', 0), Handler)
plain.tls = False
secure.other, plain.other = plain, secure
threading.Thread(target=plain.serve_forever, daemon=True).start()
print(secure.server_port, plain.server_port, flush=True)
secure.serve_forever()
)PY";

  QString requestLog() const { return folder_ + "/requests.log"; }

  std::unique_ptr<QTemporaryDir> ownFolder_;
  QString folder_;
  std::unique_ptr<QProcess> process_;
  int port_ = 0;
  int plainPort_ = 0;
};

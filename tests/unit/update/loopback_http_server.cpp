#include "tests/unit/update/loopback_http_server.h"

#include <fmt/format.h>

#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace tarnell::tests {

// Held through a shared_ptr by the server object, its thread and the pending callbacks, so it
// lives as long as any of them can still use it.
struct LoopbackHttpServer::State {
  std::mutex mutex;
  std::map<std::string, std::vector<ServedResponse>> scripts;
  // Responses used up so far for each path; it may run past the end of the script.
  std::map<std::string, std::size_t> served;
  std::vector<ReceivedRequest> requests;

  // The response for the path's current place in its script.
  ServedResponse Peek(const ReceivedRequest& request) {
    std::lock_guard lock(mutex);
    // Recorded before the lookup, so requests for unknown paths are listed too.
    requests.push_back(request);
    const auto found = scripts.find(request.path);
    if (found == scripts.end() || found->second.empty()) return Reply(404, "not found");
    // With two responses, places 0 and 1 give the first and second, and any later place gives the
    // second again.
    return found->second[std::min(served[request.path], found->second.size() - 1)];
  }
  // Kept apart from Peek so that a request sent twice for one response gets the same answer both
  // times.
  void Advance(const std::string& path) {
    std::lock_guard lock(mutex);
    ++served[path];
  }
};

namespace {

std::optional<ReceivedRequest> ParseRequest(const QByteArray& head) {
  const QList<QByteArray> lines = head.split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  if (first.size() < 2) return std::nullopt;
  ReceivedRequest request{first[1].toStdString(), {}, first[0].toStdString(), {}};
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon <= 0) continue;
    request.headers[lines[i].left(colon).trimmed().toLower().toStdString()] =
        lines[i].mid(colon + 1).trimmed().toStdString();
  }
  return request;
}

// `advance` moves the path's script on once the response has been used up.
void Answer(QTcpSocket* socket, const ServedResponse& response, const std::function<void()>& advance) {
  if (response.hang) {
    advance();
    return;
  }
  if (response.gate.valid()) response.gate.wait();
  std::string head = fmt::format("HTTP/1.1 {} Status\r\nConnection: close\r\n", response.status);
  if (response.content_length) head += fmt::format("Content-Length: {}\r\n", response.body.size());
  for (const auto& [name, value] : response.headers) head += fmt::format("{}: {}\r\n", name, value);
  head += "\r\n";
  socket->write(head.data(), static_cast<qint64>(head.size()));
  if (response.trickle_every) {
    advance();
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<std::size_t>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = response.body] {
      if (*sent == body.size()) {
        timer->stop();
        socket->disconnectFromHost();
        return;
      }
      socket->write(body.data() + (*sent)++, 1);
    });
    timer->start(*response.trickle_every);
    return;
  }
  const std::size_t length =
      std::min(response.break_after.value_or(response.stall_after.value_or(response.body.size())),
               response.body.size());
  socket->write(response.body.data(), static_cast<qint64>(length));
  if (response.stall_after) {
    advance();
    return;
  }
  if (!response.break_after) {
    advance();
    socket->disconnectFromHost();
    return;
  }
  // Qt's HTTP client may drop a fresh connection and quietly send the request
  // again; a broken response counts only once the server itself has closed.
  QTimer::singleShot(100, socket, [socket, advance] {
    advance();
    socket->disconnectFromHost();
  });
}

}  // namespace

class LoopbackHttpServer::Thread : public QThread {
 public:
  Thread(std::shared_ptr<State> state, std::optional<ServerTls> tls)
      : state_(std::move(state)), tls_(std::move(tls)) {}

  // Returns only when run() has published the port, so requests can be sent right away. The
  // promise can be filled once, so this is called once.
  quint16 Start() {
    start();
    return port_.get_future().get();
  }

 protected:
  void run() override {
    std::unique_ptr<QTcpServer> server;
    if (tls_) {
      auto tls_server = std::make_unique<QSslServer>();
      QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
      configuration.setLocalCertificate(tls_->certificate);
      configuration.setPrivateKey(tls_->key);
      // The server asks clients for no certificate; whether they check the server's is up to them.
      configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
      tls_server->setSslConfiguration(configuration);
      server = std::move(tls_server);
    } else {
      server = std::make_unique<QTcpServer>();
    }
    // Emitted once a connection is ready to be taken, which for TLS is after the handshake.
    // Capturing `server` by reference works because it outlives exec() below.
    QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, [this, &server] {
      while (QTcpSocket* socket = server->nextPendingConnection()) Accept(socket);
    });
    // Port 0 lets the system choose a free one, so several servers can run side by side.
    server->listen(QHostAddress::LocalHost, 0);
    port_.set_value(server->serverPort());
    exec();
  }

 private:
  void Accept(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const qsizetype end = buffer->indexOf("\r\n\r\n");
      if (end < 0) return;
      std::optional<ReceivedRequest> request = ParseRequest(buffer->left(end));
      if (!request) {
        socket->abort();
        return;
      }
      const auto length = request->headers.find("content-length");
      const qsizetype body_size = length == request->headers.end() ? 0 : std::stoll(length->second);
      if (buffer->size() < end + 4 + body_size) return;
      request->body = buffer->mid(end + 4, body_size).toStdString();
      buffer->clear();
      const std::string path = request->path;
      Answer(socket, state_->Peek(*request), [state = state_, path] { state->Advance(path); });
    });
  }

  std::shared_ptr<State> state_;
  std::optional<ServerTls> tls_;
  std::promise<quint16> port_;
};

// tls_ is set in the initializer list, before the body moves the certificate and key into the
// thread.
LoopbackHttpServer::LoopbackHttpServer(std::optional<ServerTls> tls)
    : state_(std::make_shared<State>()), tls_(tls.has_value()) {
  thread_ = std::make_unique<Thread>(state_, std::move(tls));
  port_ = thread_->Start();
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // quit() ends the event loop and wait() lets run() finish. A response still held at its gate
  // keeps the thread busy, so the gate must open before this can return.
  thread_->quit();
  thread_->wait();
}

std::string LoopbackHttpServer::origin() const {
  return fmt::format("{}://127.0.0.1:{}", tls_ ? "https" : "http", port_);
}

// Replaces the script and starts it from the beginning; requests recorded earlier are kept.
void LoopbackHttpServer::Serve(const std::string& path, std::vector<ServedResponse> script) {
  std::lock_guard lock(state_->mutex);
  state_->scripts[path] = std::move(script);
  state_->served[path] = 0;
}

// Returns a copy made under the lock, so the caller can read it while the server goes on
// recording.
std::vector<ReceivedRequest> LoopbackHttpServer::Requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

// Polls every 5 milliseconds for up to 10 seconds. The count covers all paths since the server was
// created, not just new requests.
bool LoopbackHttpServer::AwaitRequests(std::size_t count) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Requests().size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

ServedResponse Reply(int status, std::string body) {
  ServedResponse response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

// Takes the response by value, so the one passed in stays whole and can be served as well.
ServedResponse BrokenAfter(ServedResponse response, std::size_t bytes) {
  response.break_after = bytes;
  return response;
}

ServedResponse Hang() {
  ServedResponse response;
  response.hang = true;
  return response;
}

ServedResponse StalledAfter(ServedResponse response, std::size_t bytes) {
  response.stall_after = bytes;
  return response;
}

ServedResponse Trickled(ServedResponse response, std::chrono::milliseconds every) {
  response.trickle_every = every;
  return response;
}

// The target is sent as given, so it may be a path or a full address on another server.
ServedResponse Redirect(const std::string& location) {
  ServedResponse response = Reply(302, "");
  response.headers = {{"Location", location}};
  return response;
}

}  // namespace tarnell::tests

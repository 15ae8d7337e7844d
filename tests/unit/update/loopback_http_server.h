#pragma once
// A small HTTP/1.1 server on 127.0.0.1 with a thread and event loop of its own,
// so the code under test talks to it over real sockets from any thread. Every
// path answers from a script of responses, one per request; the last repeats.
#include <QSslCertificate>
#include <QSslKey>
#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnell::tests {

struct ServedResponse {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool content_length = true;
  // Closes the connection after this many bytes of the body.
  std::optional<std::size_t> break_after;
  // Sends this many bytes of the body, then nothing more, keeping the
  // connection open.
  std::optional<std::size_t> stall_after;
  // Accepts the request and never answers.
  bool hang = false;
  // Sends the body one byte at a time, this far apart.
  std::optional<std::chrono::milliseconds> trickle_every;
  // Holds this server's thread until the future is ready, then answers.
  std::shared_future<void> gate;
};

struct ReceivedRequest {
  std::string path;
  // Names in lower case.
  std::map<std::string, std::string> headers;
  std::string method;
  // As long as its Content-Length says.
  std::string body;
};

// Speaks TLS with this certificate and key when given.
struct ServerTls {
  QSslCertificate certificate;
  QSslKey key;
};

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(std::optional<ServerTls> tls = std::nullopt);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // "http://127.0.0.1:PORT" (or https).
  std::string origin() const;
  void Serve(const std::string& path, std::vector<ServedResponse> script);
  std::vector<ReceivedRequest> Requests() const;
  // Waits (bounded) until `count` requests have arrived; false if they did not.
  bool AwaitRequests(std::size_t count) const;

  struct State;

 private:
  class Thread;
  std::shared_ptr<State> state_;
  std::unique_ptr<Thread> thread_;
  bool tls_;
  quint16 port_ = 0;
};

ServedResponse Reply(int status, std::string body);
// `response` with its connection closed after `bytes` of the body.
ServedResponse BrokenAfter(ServedResponse response, std::size_t bytes);
ServedResponse Hang();
// `response` that stops sending after `bytes` of the body and stays connected.
ServedResponse StalledAfter(ServedResponse response, std::size_t bytes);
// `response` with its body sent one byte every `every`.
ServedResponse Trickled(ServedResponse response, std::chrono::milliseconds every);
// A response that redirects to `location`.
ServedResponse Redirect(const std::string& location);

}  // namespace tarnell::tests

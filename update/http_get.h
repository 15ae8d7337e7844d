#pragma once
// Blocking HTTP GET for threads without a running Qt event loop: each call runs
// its own network manager inside a local event loop on the calling thread (the
// process must have a QCoreApplication).
// Certificates are always verified and redirections are followed, but never
// from https to http.
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnell::update {

// Any input or output failure of a transfer.
class TransferError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A network failure, an HTTP error status or a body cut short.
class HttpError : public TransferError {
 public:
  HttpError(const std::string& text, bool response_arrived)
      : TransferError(text), response_arrived_(response_arrived) {}
  // True when the final response's headers had arrived before the failure.
  bool response_arrived() const { return response_arrived_; }

 private:
  bool response_arrived_;
};

// No byte of the response arrived for the stall time-out.
class StallError : public HttpError {
 public:
  using HttpError::HttpError;
};

// No HTTP answer came at all: the name did not resolve, the connection was
// refused or cut, the secure channel failed, or the wait timed out.
class UnreachableError : public HttpError {
 public:
  using HttpError::HttpError;
};

// The whole request took longer than its deadline.
class DeadlineError : public UnreachableError {
 public:
  using UnreachableError::UnreachableError;
};

// The body is larger than the request allows. Not a transfer failure: trying
// again would fetch the same body.
class BodyTooLargeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HttpGetOptions {
  std::vector<std::pair<std::string, std::string>> headers;
  // Longest wait for the connection and for each piece of data; zero: none.
  std::chrono::milliseconds transfer_timeout{0};
  // Longest time without any byte of the response, from the request on;
  // zero: none. Exceeding it throws StallError.
  std::chrono::milliseconds stall_timeout{0};
  // Longest time for the whole request, however the bytes trickle in; zero:
  // none. Exceeding it throws DeadlineError.
  std::chrono::milliseconds deadline{0};
  // Largest body, by its "Content-Length" and by the bytes that arrive; zero:
  // none. Exceeding it throws BodyTooLargeError before the body is handed on.
  std::int64_t max_body = 0;
  // The body is handed over in pieces of exactly this size, the last one shorter.
  std::size_t chunk_size = 64 * 1024;
};

// `on_response` runs once, when the final response has arrived, with its
// "Content-Length" (0 when it names none); `on_chunk` runs for every piece of
// the body in order. Exceptions thrown by either abort the transfer and come
// out of HttpGet unchanged. Throws std::invalid_argument for an address that is
// not http or https.
void HttpGet(const std::string& url, const HttpGetOptions& options,
             const std::function<void(std::int64_t)>& on_response,
             const std::function<void(std::string_view)>& on_chunk);

// The whole body.
std::string HttpGetBody(const std::string& url, const HttpGetOptions& options);

}  // namespace tarnell::update

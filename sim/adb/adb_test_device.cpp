/*
 * Plays an Android device that an adb server reaches over a loopback socket, answering shell and
 * exec services through a handler and failing on request. An accept thread starts one reader
 * thread per connection, and each accepted service gets a worker that fetches the reply and sends
 * its first piece; the server's OKAYs then draw the rest from the reader thread. Faults are queued
 * on the device and used up by the commands they match. The device mutex guards the shared lists,
 * while each connection has one mutex for its streams and another for writing.
 */
#include "sim/adb/adb_test_device.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "sim/adb/screencap_answer.h"
#include "sim/adb/socket_io.h"
#include "sim/adb/transport_message.h"

namespace tarnell::sim {

using adb_wire::Message;

namespace {

// prefix is compared with the start of the command, after "shell:" or "exec:" is removed; an empty
// one matches any command. after_bytes has no meaning for a hang.
struct Fault {
  bool hang = false;
  std::string prefix;
  std::size_t after_bytes = 0;
};

// local_id is the number this device gave the stream, remote_id the server's. Once the reply is
// set, sent <= limit <= reply.size() holds.
struct Stream {
  std::uint32_t local_id = 0;
  std::uint32_t remote_id = 0;
  bool closed = false;
  std::vector<std::uint8_t> reply;
  std::size_t sent = 0;
  std::size_t limit = 0;  // bytes to send before the end (or the drop)
  bool drop = false;
};

// The service's command line and whether it asks for the screen.
struct ServiceRequest {
  std::string command;
  bool screencap = false;
};

// A prefix with no command after it is refused like an unknown service. A "shell:" command is
// answered as text even if it would count as a screen capture; that is examined for "exec:" alone.
std::optional<ServiceRequest> ParseService(const std::string& service) {
  if (service.rfind("shell:", 0) == 0 && service.size() > 6) return ServiceRequest{service.substr(6)};
  if (service.rfind("exec:", 0) == 0 && service.size() > 5) {
    std::string command = adb_wire::UnquoteExecArguments(service.substr(5));
    // Has to be worked out before the next line moves command away.
    const bool screencap = IsScreencapCommand(command);
    return ServiceRequest{std::move(command), screencap};
  }
  return std::nullopt;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

// Held by shared_ptr from the accept thread and each connection, so it lives as long as they do.
// handler and banner are set before any thread starts and are read without the mutex; workers may
// call the handler at the same time, so it must cope with that.
struct AdbTestDevice::Impl : std::enable_shared_from_this<Impl> {
  class Connection;

  std::shared_ptr<ServiceHandler> handler;
  std::string banner;

  mutable std::mutex mutex;
  std::optional<SocketHandle> listener;
  std::uint16_t port = 0;
  std::thread accept_thread;
  std::list<std::pair<std::shared_ptr<Connection>, std::thread>> connections;
  std::deque<Fault> faults;
  std::vector<std::string> services;

  // Takes the oldest matching fault and removes it, so each one strikes once: a hang and then a
  // drop queued for the same prefix hit the first and second such command in that order.
  std::optional<Fault> TakeFault(const std::string& command) {
    std::lock_guard lock(mutex);
    auto it = std::find_if(faults.begin(), faults.end(),
                           [&](const Fault& f) { return command.rfind(f.prefix, 0) == 0; });
    if (it == faults.end()) return std::nullopt;
    Fault fault = *it;
    faults.erase(it);
    return fault;
  }

  void AcceptLoop(SocketHandle socket);
};

// mutex_ is not held while sending, so a slow peer cannot block stream lookups or closing.
class AdbTestDevice::Impl::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::shared_ptr<Impl> device, SocketHandle socket)
      : device_(std::move(device)), socket_(socket) {}

  // Reads the connection until the server or the device ends it.
  void Run() {
    while (auto message = Receive()) Dispatch(*message);
    std::unique_lock lock(mutex_);
    // Wakes workers held by a hang fault. The socket is closed after the last worker has left, as
    // one may still be sending on it.
    dead_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return workers_ == 0; });
    lock.unlock();
    CloseSocket(socket_);
  }

  // Shuts the socket down without closing it: the blocked read in Run fails, and Run does the
  // closing itself.
  void Kill() { ShutdownSocket(socket_); }

  bool finished() const {
    std::lock_guard lock(mutex_);
    return dead_ && workers_ == 0;
  }

 private:
  std::optional<Message> Receive() {
    std::array<std::uint8_t, adb_wire::kHeaderSize> header_bytes;
    if (!ReceiveAll(socket_, header_bytes.data(), header_bytes.size())) return std::nullopt;
    const auto header = adb_wire::DecodeHeader(header_bytes);
    // The length is the peer's claim, so it is bounded before memory is reserved for it.
    if (!header || header->length > 4 * adb_wire::kMaxPayload) return std::nullopt;
    Message m{header->command, header->arg0, header->arg1, std::vector<std::uint8_t>(header->length)};
    if (header->length > 0 && !ReceiveAll(socket_, m.payload.data(), m.payload.size())) return std::nullopt;
    return m;
  }

  bool Send(std::uint32_t command, std::uint32_t arg0, std::uint32_t arg1, const void* data = nullptr,
            std::size_t size = 0) {
    // Workers and the reader thread both send; the lock keeps a header and its payload together on
    // the wire.
    std::lock_guard lock(write_mutex_);
    const auto header = adb_wire::EncodeHeader({command, arg0, arg1, static_cast<std::uint32_t>(size)});
    return SendAll(socket_, header.data(), header.size()) && (size == 0 || SendAll(socket_, data, size));
  }

  void Dispatch(const Message& m) {
    switch (m.command) {
      case adb_wire::kCnxn:
        Handshake(m.arg1);
        break;
      case adb_wire::kOpen:
        Open(m);
        break;
      case adb_wire::kOkay:
        // arg1 of the server's message is this device's stream number. An OKAY for a stream
        // already closed finds nothing and is ignored.
        if (auto stream = Find(m.arg1)) SendNext(*stream);
        break;
      case adb_wire::kWrte:
        // Input to a command is acknowledged and thrown away; the two numbers swap places because
        // each side puts its own first.
        Send(adb_wire::kOkay, m.arg1, m.arg0);
        break;
      case adb_wire::kClse:
        Close(m.arg1);
        break;
      default:
        break;
    }
  }

  // Pieces of a reply are cut to the smaller of the two sides' maximum.
  void Handshake(std::uint32_t host_max_payload) {
    {
      std::lock_guard lock(mutex_);
      // The lower bound of 1 matters: a maximum of 0 would make SendNext send empty pieces without
      // ever advancing.
      max_payload_ = std::clamp<std::uint32_t>(host_max_payload, 1, adb_wire::kMaxPayload);
    }
    Send(adb_wire::kCnxn, adb_wire::kVersion, adb_wire::kMaxPayload, device_->banner.data(),
         device_->banner.size());
  }

  std::shared_ptr<Stream> Find(std::uint32_t local_id) {
    std::lock_guard lock(mutex_);
    auto it = streams_.find(local_id);
    return it == streams_.end() ? nullptr : it->second;
  }

  void Close(std::uint32_t local_id) {
    std::lock_guard lock(mutex_);
    auto it = streams_.find(local_id);
    if (it == streams_.end()) return;
    // The worker may hold the stream after it leaves the map; the flag tells it to stop, and the
    // notification frees it from a hang.
    it->second->closed = true;
    streams_.erase(it);
    changed_.notify_all();
  }

  // The reply's next piece, or its end. Runs once the reply is ready and then
  // at every OKAY of the server, which arrives only after the previous WRTE.
  void SendNext(Stream& stream) {
    // With a maximum of 4, a reply of 10 bytes goes out as 4, 4 and 2, and the OKAY for the last
    // piece brings the CLSE. An empty reply goes straight to the end.
    std::unique_lock lock(mutex_);
    if (stream.closed) return;
    if (stream.sent < stream.limit) {
      const std::size_t n = std::min<std::size_t>(max_payload_, stream.limit - stream.sent);
      // The reply does not change once set, so it is sent from outside the lock.
      const std::uint8_t* piece = stream.reply.data() + stream.sent;
      // Advanced before the lock is released, because the OKAY for this piece can reach the reader
      // thread before Send returns here.
      stream.sent += n;
      lock.unlock();
      Send(adb_wire::kWrte, stream.local_id, stream.remote_id, piece, n);
      return;
    }
    lock.unlock();
    // A drop cuts the whole connection, other streams included, and sends no CLSE.
    if (stream.drop) {
      Kill();
      return;
    }
    Close(stream.local_id);
    Send(adb_wire::kClse, stream.local_id, stream.remote_id);
  }

  void Open(const Message& m) {
    // The service name ends at the first zero byte, or at the end of the payload if there is none.
    std::string service(m.payload.begin(), std::find(m.payload.begin(), m.payload.end(), 0));
    {
      std::lock_guard lock(device_->mutex);
      // Recorded before parsing, so refused services are listed as well.
      device_->services.push_back(service);
    }
    auto request = ParseService(service);
    if (!request) {
      Send(adb_wire::kClse, 0, m.arg0);
      return;
    }
    auto stream = std::make_shared<Stream>();
    {
      std::lock_guard lock(mutex_);
      stream->local_id = next_id_++;
      stream->remote_id = m.arg0;
      streams_[stream->local_id] = stream;
      // Counted before the thread starts, so Run cannot find zero workers and close the socket
      // under one about to begin.
      ++workers_;
    }
    // Sent ahead of starting the worker, so the server learns the stream's number before its first
    // data arrives.
    Send(adb_wire::kOkay, stream->local_id, stream->remote_id);
    // The detached thread keeps the connection alive through self; workers_ stands in for a join.
    std::thread([self = shared_from_this(), stream, request = std::move(*request)] {
      self->Serve(*stream, request);
      std::lock_guard lock(self->mutex_);
      --self->workers_;
      self->changed_.notify_all();
    }).detach();
  }

  void Serve(Stream& stream, const ServiceRequest& request) {
    const auto fault = device_->TakeFault(request.command);
    if (fault && fault->hang) {
      std::unique_lock lock(mutex_);
      // Nothing is sent during a hang; the wait ends when the server closes the stream or the
      // connection dies.
      changed_.wait(lock, [&] { return stream.closed || dead_; });
      return;
    }
    std::vector<std::uint8_t> reply;
    try {
      reply = request.screencap ? device_->handler->ScreenCapture(request.command)
                                : Bytes(device_->handler->Shell(request.command));
    } catch (...) {
      // An exception leaving this detached thread would end the process, so a failing handler
      // gives an empty reply instead.
      reply.clear();
    }
    {
      std::lock_guard lock(mutex_);
      // For a reply of 250 bytes, after_bytes = 100 sends 100 and then drops; 1000 sends the full
      // 250 and then drops. A hang has returned above, so a fault still present here is a drop.
      stream.limit = fault ? std::min(fault->after_bytes, reply.size()) : reply.size();
      stream.drop = fault.has_value();
      stream.reply = std::move(reply);
    }
    SendNext(stream);
  }

  std::shared_ptr<Impl> device_;
  SocketHandle socket_;
  std::mutex write_mutex_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::uint32_t, std::shared_ptr<Stream>> streams_;
  std::uint32_t next_id_ = 1;
  std::uint32_t max_payload_ = adb_wire::kMaxPayload;
  int workers_ = 0;
  bool dead_ = false;
};

void AdbTestDevice::Impl::AcceptLoop(SocketHandle socket) {
  while (auto accepted = AcceptConnection(socket)) {
    auto connection = std::make_shared<Connection>(shared_from_this(), *accepted);
    std::lock_guard lock(mutex);
    // Finished connections are cleared away when a new one arrives, so a long run does not pile up
    // ended threads.
    for (auto it = connections.begin(); it != connections.end();) {
      if (!it->first->finished()) {
        ++it;
        continue;
      }
      it->second.join();
      it = connections.erase(it);
    }
    connections.emplace_back(connection, std::thread([connection] { connection->Run(); }));
  }
}

AdbTestDevice::AdbTestDevice(std::shared_ptr<ServiceHandler> handler, DeviceIdentity identity)
    : impl_(std::make_shared<Impl>()) {
  impl_->handler = std::move(handler);
  impl_->banner = "device::ro.product.name=" + identity.product + ";ro.product.model=" + identity.model +
                  ";ro.product.device=" + identity.device + ";features=";
}

AdbTestDevice::~AdbTestDevice() { Stop(); }

bool AdbTestDevice::Start(std::uint16_t port) {
  // Allows a restart on another port. Queued faults and recorded services survive it; a failed
  // listen leaves the device stopped.
  Stop();
  auto listener = ListenLoopback(port);
  if (!listener) return false;
  std::lock_guard lock(impl_->mutex);
  impl_->listener = listener;
  impl_->port = LocalPort(*listener);
  impl_->accept_thread = std::thread([impl = impl_, socket = *listener] { impl->AcceptLoop(socket); });
  return true;
}

void AdbTestDevice::Stop() {
  std::thread accept_thread;
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->listener) return;
    ShutdownSocket(*impl_->listener);
    accept_thread = std::move(impl_->accept_thread);
  }
  // Joined without the mutex, which AcceptLoop takes to record a connection. Once it has ended, no
  // connection can be added behind the swap below.
  accept_thread.join();
  std::list<std::pair<std::shared_ptr<Impl::Connection>, std::thread>> connections;
  {
    std::lock_guard lock(impl_->mutex);
    CloseSocket(*impl_->listener);
    impl_->listener.reset();
    connections.swap(impl_->connections);
  }
  // Also outside the mutex, since workers take it in TakeFault. Each join waits for that
  // connection's handler calls to return.
  for (auto& [connection, thread] : connections) {
    connection->Kill();
    thread.join();
  }
}

// Keeps the last port after Stop; 0 before the first successful Start.
std::uint16_t AdbTestDevice::port() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->port;
}

void AdbTestDevice::HangNext(const std::string& prefix) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.push_back({true, prefix, 0});
}

void AdbTestDevice::DropNext(const std::string& prefix, std::size_t after_bytes) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.push_back({false, prefix, after_bytes});
}

// The listener stays open, so the server can connect again at once.
void AdbTestDevice::DropConnections() {
  std::lock_guard lock(impl_->mutex);
  for (auto& [connection, thread] : impl_->connections) connection->Kill();
}

std::vector<std::string> AdbTestDevice::Services() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->services;
}

}  // namespace tarnell::sim

/*
 * Carries out the ADB host protocol on a blocking Qt socket. The constructor connects, Request
 * sends a service name and checks the status, and the caller then reads either a length-prefixed
 * payload or the rest of the stream. Both kinds of reading wait in WaitForData, which returns
 * false at end of stream: ReadExactly treats that as a failure, ReadToEnd as completion. One
 * deadline, fixed at construction, bounds the waits.
 */
#include "device/adb_host_connection.h"

#include <fmt/format.h>

#include <QTcpSocket>

#include "device/device_handle.h"

namespace tarnell::device {

namespace {

[[noreturn]] void ThrowSocketFailure(const QTcpSocket& socket, const std::string& during) {
  const std::string text = fmt::format("{}: {}", during, socket.errorString().toStdString());
  // A time-out keeps its own kind; other socket errors, a refused connection included, count as a
  // reset.
  if (socket.error() == QAbstractSocket::SocketTimeoutError)
    throw DeviceError(DeviceErrorKind::Timeout, text);
  throw DeviceError(DeviceErrorKind::ConnectionReset, text);
}

constexpr qint64 kSocketBuffer = 64 * 1024;

// Takes either letter case: "000c" gives 12. A character that is no hex digit throws rather than
// yielding a wrong length.
std::size_t ParseHexLength(const std::string& digits) {
  std::size_t value = 0;
  for (char c : digits) {
    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                              : -1;
    if (v < 0)
      throw DeviceError(DeviceErrorKind::ClientFailure, "malformed length from adb server: " + digits);
    value = value * 16 + static_cast<std::size_t>(v);
  }
  return value;
}

}  // namespace

AdbHostConnection::AdbHostConnection(const AdbServerAddress& address, Clock::time_point deadline)
    : socket_(std::make_unique<QTcpSocket>()), deadline_(deadline) {
  socket_->connectToHost(QString::fromStdString(address.host), address.port);
  if (!socket_->waitForConnected(static_cast<int>(Remaining().count())))
    ThrowSocketFailure(*socket_, "connecting to adb server");
  // Requests are a few bytes each, answered before the next is sent.
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  // Drained into the caller's buffer at every wake-up; bounded, the socket's
  // own buffer stays small memory that is reused rather than megabytes taken
  // fresh for each capture.
  socket_->setReadBufferSize(kSocketBuffer);
}

AdbHostConnection::~AdbHostConnection() { socket_->abort(); }

std::chrono::milliseconds AdbHostConnection::Remaining() const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
  // Never below 1 ms: Qt takes -1 as "wait without limit", so a passed deadline must not reach it
  // as a negative number.
  return std::max(left, std::chrono::milliseconds(1));
}

void AdbHostConnection::Request(const std::string& service) {
  // The length counts bytes, not the prefix itself: "host:devices" goes out as "000chost:devices".
  const std::string request = fmt::format("{:04x}{}", service.size(), service);
  socket_->write(request.data(), static_cast<qint64>(request.size()));
  // write() only queues the bytes; without this loop the wait for the status could use up time the
  // sending still needs.
  while (socket_->bytesToWrite() > 0) {
    if (!socket_->waitForBytesWritten(static_cast<int>(Remaining().count())))
      ThrowSocketFailure(*socket_, "sending " + service);
  }
  const std::string status = ReadExactly(4);
  if (status == "OKAY") return;
  // After FAIL the server sends its reason in the length-prefixed form, which becomes the error
  // text.
  if (status == "FAIL") throw DeviceError(DeviceErrorKind::ClientFailure, ReadLengthPrefixed());
  throw DeviceError(DeviceErrorKind::ClientFailure, "malformed status from adb server: " + status);
}

std::string AdbHostConnection::ReadLengthPrefixed() { return ReadExactly(ParseHexLength(ReadExactly(4))); }

bool AdbHostConnection::WaitForData() {
  // Buffered bytes come before the state check, so data that arrived ahead of a close is still
  // delivered.
  if (socket_->bytesAvailable() > 0) return true;
  if (socket_->state() != QAbstractSocket::ConnectedState) return false;
  if (socket_->waitForReadyRead(static_cast<int>(Remaining().count()))) return true;
  // The last bytes may have arrived together with the close.
  if (socket_->error() == QAbstractSocket::RemoteHostClosedError) return socket_->bytesAvailable() > 0;
  // Remaining() cuts to whole milliseconds, so a wait can end early: with 2.7 ms left it lasts 2
  // ms. Only a time-out past the deadline is reported.
  if (socket_->error() == QAbstractSocket::SocketTimeoutError && Clock::now() < deadline_)
    return WaitForData();
  ThrowSocketFailure(*socket_, "reading from adb server");
}

std::string AdbHostConnection::ReadExactly(std::size_t size) {
  std::string data;
  data.reserve(size);
  while (data.size() < size) {
    if (!WaitForData())
      throw DeviceError(
          DeviceErrorKind::ConnectionReset,
          fmt::format("adb server closed the connection after {} of {} bytes", data.size(), size));
    // Asks for no more than is missing, so bytes that follow stay in the socket for the next read.
    data += socket_->read(static_cast<qint64>(size - data.size())).toStdString();
  }
  return data;
}

void AdbHostConnection::ReadToEnd(ReceiveBuffer& into, std::size_t expected) {
  into.Clear();
  into.Room(expected);
  while (WaitForData()) {
    const auto available = static_cast<std::size_t>(socket_->bytesAvailable());
    const auto n =
        socket_->read(reinterpret_cast<char*>(into.Room(available)), static_cast<qint64>(available));
    // read() gives -1 on error, which must not become a huge unsigned count.
    into.Added(static_cast<std::size_t>(std::max<qint64>(n, 0)));
  }
}

}  // namespace tarnell::device

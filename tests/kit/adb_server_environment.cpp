/*
 * Gives one test process at a time its own adb server. Construction finds adb, waits for the lock,
 * switches HOME and TMPDIR, and only then looks at the port, so a server it starts inherits the
 * new folder; destruction kills that server while the folder is still in place. Every command goes
 * through Adb, a blocking call, and ConnectDevice polls DeviceState until the server reports the
 * device ready. The two variables belong to the whole process, so everything it starts meanwhile
 * sees them too.
 */
#include "tests/kit/adb_server_environment.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <stdexcept>
#include <thread>

#include "device/adb_device.h"
#include "tests/kit/file_lock.h"

namespace tarnell::tests {
using namespace tarnell::device;

namespace {

constexpr quint16 kServerPort = 5037;

// An accepted connection is the whole test; no adb request is sent. A refusal or 500 ms without an
// answer both count as not listening.
bool ServerListening() {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), kServerPort);
  return socket.waitForConnected(500);
}

// True once the server's port is in the wanted state, false on giving up.
bool WaitForServer(bool listening, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The port is looked at before the clock, so even a zero limit gets one look.
  while (ServerListening() != listening) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Unset stays distinct from set but empty, so that Restore can remove a variable that was not
// there before.
std::optional<std::string> Environment(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  return qEnvironmentVariable(name).toStdString();
}

void Restore(const char* name, const std::optional<std::string>& value) {
  if (value) {
    qputenv(name, QByteArray::fromStdString(*value));
  } else {
    qunsetenv(name);
  }
}

}  // namespace

AdbServerEnvironment::AdbServerEnvironment() {
  const QString adb = QStandardPaths::findExecutable(QStringLiteral("adb"));
  if (adb.isEmpty()) throw std::runtime_error("adb is not installed (Debian package adb)");
  adb_ = adb.toStdString();
  // Taken before the environment or the server is touched. As a member, the lock is released only
  // after the destructor's body, when the server and folder have been dealt with.
  lock_ = std::make_unique<FileLock>(std::filesystem::temp_directory_path() / "tarnell-adb-server.lock");

  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tarnell-adb-XXXXXX"));
  if (!folder.isValid()) throw std::runtime_error("cannot make a temporary folder");
  // The QTemporaryDir is local and would delete the folder when the constructor returns; the
  // destructor removes it instead.
  folder.setAutoRemove(false);
  folder_ = folder.path().toStdString();
  old_home_ = Environment("HOME");
  old_tmpdir_ = Environment("TMPDIR");
  qputenv("HOME", QByteArray::fromStdString(folder_.string()));
  qputenv("TMPDIR", QByteArray::fromStdString(folder_.string()));

  // A server may still be going down after the previous holder's kill-server.
  owns_server_ = WaitForServer(false, std::chrono::seconds(5));
  if (!owns_server_) return;
  const AdbRun started = Adb({"start-server"}, std::chrono::seconds(20));
  // A constructor that throws gets no destructor call, so the variables are put back here.
  if (started.exit_status != 0 || !WaitForServer(true, std::chrono::seconds(5))) {
    Restore("HOME", old_home_);
    Restore("TMPDIR", old_tmpdir_);
    throw std::runtime_error("adb start-server failed: " + started.err);
  }
}

AdbServerEnvironment::~AdbServerEnvironment() {
  if (owns_server_) {
    Adb({"kill-server"});
    // Waits for the port to fall silent before the lock goes, so the next holder does not mistake
    // this server for a foreign one.
    WaitForServer(false, std::chrono::seconds(5));
  }
  Restore("HOME", old_home_);
  Restore("TMPDIR", old_tmpdir_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

AdbRun AdbServerEnvironment::Adb(const std::vector<std::string>& arguments,
                                 std::chrono::milliseconds limit) const {
  QStringList list;
  for (const auto& a : arguments) list << QString::fromStdString(a);
  QProcess process;
  process.start(QString::fromStdString(adb_.string()), list);
  AdbRun run;
  // A failed start and a timeout end alike: the child is killed and reaped, and the untouched
  // AdbRun reports -1 with no output.
  if (!process.waitForStarted() || !process.waitForFinished(static_cast<int>(limit.count()))) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exit_status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

bool AdbServerEnvironment::ConnectDevice(std::uint16_t port, std::chrono::milliseconds limit) const {
  const std::string serial = "127.0.0.1:" + std::to_string(port);
  const auto end = std::chrono::steady_clock::now() + limit;
  Adb({"connect", serial});
  while (DeviceState(serial) != "device") {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::optional<std::string> AdbServerEnvironment::DeviceState(const std::string& serial) const {
  for (const auto& entry : ParseDeviceList(Adb({"devices"}).out))
    if (entry.serial == serial) return entry.state;
  return std::nullopt;
}

}  // namespace tarnell::tests

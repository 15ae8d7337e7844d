#pragma once
// The real ADB server for tests, one at a time on this machine.
//
// An AdbServerEnvironment, for its whole life:
//  - holds the cross-process lock "tarnell-adb-server.lock" in the system temp
//    folder (the server's port 5037 is fixed, so only one test may own it);
//  - points HOME and TMPDIR of this process at a fresh temporary folder, so the
//    server's keys and log stay out of the user's files and every adb child
//    (started by the test or by the code under test) shares them;
//  - runs Debian's `adb start-server`, and at the end `adb kill-server` with the
//    same environment, then restores HOME and TMPDIR and removes the folder.
// If a server it did not start is already listening, it uses it and never
// kills it.
//
// Use it from a test program whose ctest entries carry RESOURCE_LOCK adb_server:
//
//   class MyAdbTest : public ::testing::Test {
//    protected:
//     AdbServerEnvironment adb_;
//     AdbTestDevice device_{std::make_shared<FixedFrameHandler>(MakeTestFramePng())};
//     void SetUp() override {
//       ASSERT_TRUE(device_.Start(AdbServerEnvironment::kTestDevicePort));
//       ASSERT_TRUE(adb_.ConnectDevice(AdbServerEnvironment::kTestDevicePort));
//     }
//   };
//
// Construction throws std::runtime_error when adb is missing or the server
// does not start. Link `tarnell_testkit_adb`.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnell::tests {

class FileLock;

struct AdbRun {
  int exit_status = -1;  // -1: did not start or did not end in time
  std::string out;
  std::string err;
};

class AdbServerEnvironment {
 public:
  // The test device's port: outside the odd ports 5555-5585 the server probes
  // as emulators at its start, which would give the device a second serial.
  static constexpr std::uint16_t kTestDevicePort = 16384;

  AdbServerEnvironment();
  ~AdbServerEnvironment();
  AdbServerEnvironment(const AdbServerEnvironment&) = delete;
  AdbServerEnvironment& operator=(const AdbServerEnvironment&) = delete;

  // Debian's adb executable.
  const std::filesystem::path& adb() const { return adb_; }
  // The isolated folder that HOME and TMPDIR point at; tests may put files here.
  const std::filesystem::path& folder() const { return folder_; }
  bool owns_server() const { return owns_server_; }

  // Runs adb with these arguments (no shell) and waits at most `limit`.
  AdbRun Adb(const std::vector<std::string>& arguments,
             std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // `adb connect 127.0.0.1:PORT`, then waits until the server lists that
  // serial as "device"; false when it does not within `limit`.
  bool ConnectDevice(std::uint16_t port, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // The serial's state in `adb devices` ("device", "offline", ...); absent when unlisted.
  std::optional<std::string> DeviceState(const std::string& serial) const;

 private:
  std::unique_ptr<FileLock> lock_;
  std::filesystem::path folder_;
  std::filesystem::path adb_;
  std::optional<std::string> old_home_;
  std::optional<std::string> old_tmpdir_;
  bool owns_server_ = false;
};

}  // namespace tarnell::tests

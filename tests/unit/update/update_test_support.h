#pragma once
// Shared pieces of the updater's tests: zip archives built
// with libzip, draining the message queue, a clock that records its pauses.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/message_queue.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/update/loopback_http_server.h"

namespace tarnell::tests {

// Returns at once; the pauses are only recorded.
class RecordingClock final : public common::Clock {
 public:
  double Now() override { return 0; }
  void Sleep(double seconds) override;
  std::vector<double> Pauses() const;

 private:
  mutable std::mutex mutex_;
  std::vector<double> pauses_;
};

struct ZipEntry {
  std::string name;
  std::string content;
};
// A real zip archive; names go in exactly as given ("../x", "/abs", "C:\\x").
std::string MakeZip(const std::vector<ZipEntry>& entries);

// Bytes that deflate cannot shrink, so an archive is as large as its content.
std::string Incompressible(std::size_t size);
std::string Md5Hex(const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::filesystem::path FixturePath(const std::string& name);
ServerTls LoadFixtureTls(const std::string& which);

// Runs `work` on a plain std::thread, as the controller does, and waits for it.
void RunOnBackgroundThread(const std::function<void()>& work);

std::vector<common::Message> TakeAll(common::MessageQueue& queue);
std::vector<std::string> Commands(const std::vector<common::Message>& messages);
// The values of the messages with that command, which must all be byte counts.
std::vector<std::int64_t> Counts(const std::vector<common::Message>& messages, const std::string& command);
// Lines of standard output written by `work`.
std::vector<std::string> StdoutLines(const std::function<void()>& work);

}  // namespace tarnell::tests

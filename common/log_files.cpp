/*
 * Sets up where log records go at a start and clears out old log entries. Registering the file
 * handler redirects the standard streams into the logger and adds the file output; registering the
 * console handler restores those streams and adds an output on standard output. Both outputs are
 * the same stream class with a different threshold and layout, and a failure to make one is
 * reported on the process's own standard error instead of being thrown.
 */
#include "common/log_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>
#include <stdexcept>
#include <system_error>

#include "common/file_open.h"
#include "common/local_time.h"
#include "common/std_stream_redirect.h"
#include "common/user_files_folder.h"
#include "common/utf8_path.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarnell::common {

namespace fs = std::filesystem;

namespace {
#ifdef _WIN32
std::FILE* OpenDuplicate(int fd) {
  // The output closes its stream when destroyed; working on a copy keeps that from closing the
  // caller's descriptor.
  const int copy = _dup(fd);
  return copy < 0 ? nullptr : _fdopen(copy, "wb");
}
#else
std::FILE* OpenDuplicate(int fd) {
  // Not inherited by the processes the program starts.
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return copy < 0 ? nullptr : fdopen(copy, "w");
}
#endif

// One record per line, flushed at once so a crash loses nothing already logged.
class StreamOutput final : public LogOutput {
 public:
  StreamOutput(std::FILE* stream, LogLevel threshold, LogLayout layout)
      : LogOutput(threshold, std::move(layout)), stream_(stream) {}
  // The stream belongs to this object from construction on, so whoever opened it must not close
  // it.
  ~StreamOutput() override { std::fclose(stream_); }

 protected:
  void Write(const std::string& text, const LogRecord&) override {
    const std::string line = text + "\n";
    // The flush is checked as well, since a full disk may show only when the buffered bytes are
    // handed over. LogOutput::Handle reports the exception.
    if (std::fwrite(line.data(), 1, line.size(), stream_) != line.size() || std::fflush(stream_) != 0)
      throw std::runtime_error(std::strerror(errno));
  }

 private:
  std::FILE* stream_;
};

// The whole name must match, and files and folders have separate patterns, so a folder named like
// a log file is not taken for one of the program's own.
bool IsOwnLogEntry(const std::string& name, bool is_folder) {
  static const std::regex own_file(R"(log_\d{6}-\d{6}\.txt|\d{8}_\d{6}\.png|update_restart\.log)");
  static const std::regex own_folder(R"(dump_\d{8}_\d{6}(_\d{1,6})?)");
  return std::regex_match(name, is_folder ? own_folder : own_file);
}
}  // namespace

void SweepLogFolder(const fs::path& folder, fs::file_time_type now) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // 259200 seconds are three days; an entry modified exactly at the cutoff is kept, as only older
  // ones pass the test below.
  const auto cutoff = now - std::chrono::duration_cast<fs::file_time_type::duration>(
                                std::chrono::duration<double>(kLogKeepSeconds));
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const bool is_folder = entry.is_directory(ec);
    // is_directory follows links, so a link to a folder looks like a folder; links are skipped
    // whatever their name.
    if (ec || entry.is_symlink(ec) || !IsOwnLogEntry(PathUtf8(entry.path().filename()), is_folder)) continue;
    const auto modified = entry.last_write_time(ec);
    if (ec || modified >= cutoff) continue;
    if (is_folder)
      fs::remove_all(entry.path(), ec);
    else
      fs::remove(entry.path(), ec);
  }
}

void SweepLogFolder() { SweepLogFolder(UserFilePath("logs"), fs::file_time_type::clock::now()); }

// The layout gives six digits, a hyphen and six digits, which is what own_file in IsOwnLogEntry
// matches. Change both together, or the sweep will pass over the new files.
std::string LogFileName(std::chrono::system_clock::time_point time) {
  return "log_" + FormatLocalTime(time, "%y%m%d-%H%M%S") + ".txt";
}

std::shared_ptr<LogOutput> MakeFileOutput(const fs::path& file) {
  std::FILE* stream = OpenForWriting(file);
  if (!stream)
    throw std::runtime_error("无法创建日志文件 " + UserFileName(file) + ": " + std::strerror(errno));
  return std::make_shared<StreamOutput>(stream, LogLevel::Debug, FileLayout);
}

std::shared_ptr<LogOutput> MakeConsoleOutput(int fd) {
  std::FILE* stream = OpenDuplicate(fd);
  if (!stream) throw std::runtime_error(std::string("无法打开控制台输出: ") + std::strerror(errno));
  return std::make_shared<StreamOutput>(stream, LogLevel::Info, ConsoleLayout);
}

fs::path RegisterFileHandler() {
  const fs::path file = UserFilePath("logs") / LogFileName(std::chrono::system_clock::now());
  RedirectStandardStreams();
  try {
    std::error_code ec;
    // Else a folder that cannot be made shows only as a file that is not there.
    if (fs::create_directories(file.parent_path(), ec); ec)
      throw std::runtime_error("无法创建日志文件夹 " + UserFileName(file.parent_path()) + ": " +
                               ec.message());
    AddLogOutput(MakeFileOutput(file));
  } catch (const std::exception& e) {
    WriteToOwnStderr(e.what());
  }
  // The path comes back even when the file could not be made, so it does not prove that the file
  // exists.
  return file;
}

void RegisterConsoleHandler() {
  RestoreStandardStreams();
  try {
    AddLogOutput(MakeConsoleOutput(OwnStdoutFd()));
  } catch (const std::exception& e) {
    WriteToOwnStderr(e.what());
  }
}

}  // namespace tarnell::common

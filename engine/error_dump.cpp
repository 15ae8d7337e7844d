/*
 * Saves recent screen captures and log lines in a new time-stamped folder and prunes the oldest
 * ones. The order is fixed: claim a folder name, write the images, write the log text, then delete
 * surplus dumps, so a failed write throws before anything old is removed. SaveErrorDump feeds this
 * from the run's own buffers and turns an exception into a log line.
 */
#include "engine/error_dump.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "common/local_time.h"
#include "common/log.h"
#include "common/png_codec.h"
#include "common/user_files_folder.h"
#include "engine/farm_run.h"

namespace tarnell::engine {
using namespace tarnell::common;

namespace fs = std::filesystem;

namespace {

// Dumps sort by their time, then by their number within that second.
using DumpOrder = std::pair<std::string, int>;

std::optional<DumpOrder> OrderOf(const fs::path& folder) {
  static const std::regex name(R"(dump_(\d{8}_\d{6})(?:_(\d{1,6}))?)");
  const std::string text = folder.filename().string();
  std::smatch parts;
  if (!std::regex_match(text, parts, name)) return std::nullopt;
  // No suffix counts as 1, so a plain name sorts before its _2; comparing numbers rather than text
  // puts _10 after _2. At most six digits keep stoi in range.
  return DumpOrder{parts[1].str(), parts[2].matched ? std::stoi(parts[2].str()) : 1};
}

fs::path NewDumpFolder(const fs::path& logs, std::chrono::system_clock::time_point time) {
  const std::string base = "dump_" + FormatLocalTime(time, "%Y%m%d_%H%M%S");
  std::error_code ec;
  // A failure here surfaces in create_directory below, which then reports its own error.
  fs::create_directories(logs, ec);
  for (int number = 1;; ++number) {
    const fs::path folder = logs / (number == 1 ? base : fmt::format("{}_{}", base, number));
    // Gives false without an error when the directory already exists, which moves on to the next
    // number; a real error ends the loop by throwing.
    if (fs::create_directory(folder, ec)) return folder;
    if (ec) throw std::runtime_error(fmt::format("无法创建文件夹{}: {}", UserFileName(folder), ec.message()));
  }
}

void RemoveOldDumps(const fs::path& logs, const fs::path& kept) {
  std::vector<std::pair<DumpOrder, fs::path>> older;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(logs, ec)) {
    const auto order = OrderOf(entry.path());
    if (order && entry.is_directory(ec) && entry.path() != kept) older.emplace_back(*order, entry.path());
  }
  if (older.size() < kKeptDumps) return;
  std::sort(older.begin(), older.end());
  // The new dump takes one of the kKeptDumps places, leaving nine for older ones: with 12 older
  // dumps, indexes 0 to 2 are removed.
  for (std::size_t i = 0; i + kKeptDumps - 1 < older.size(); ++i) fs::remove_all(older[i].second, ec);
}

}  // namespace

fs::path WriteErrorDump(const fs::path& logs, std::chrono::system_clock::time_point time,
                        const std::vector<cv::Mat>& captures, const std::vector<std::string>& log_lines) {
  const fs::path folder = NewDumpFolder(logs, time);
  for (std::size_t i = 0; i < captures.size(); ++i) {
    const fs::path file = folder / fmt::format("capture_{}.png", i + 1);
    if (!WritePng(file, captures[i])) throw std::runtime_error("无法写入" + UserFileName(file));
  }
  const fs::path tail = folder / "log_tail.txt";
  std::ofstream out(tail, std::ios::binary);
  for (const std::string& line : log_lines) out << line << '\n';
  // Catches a failed open as well as a failed write, since either leaves the stream in a failed
  // state.
  if (!out.flush()) throw std::runtime_error("无法写入" + UserFileName(tail));
  RemoveOldDumps(logs, folder);
  return folder;
}

void FarmRun::SaveErrorDump() {
  const std::vector<cv::Mat> captures = device().recent_captures().Frames();
  // Without a frame a dump would hold nothing the log file lacks.
  if (captures.empty()) return;
  const std::vector<std::string> lines = log_tail_->Lines();
  try {
    const fs::path folder =
        WriteErrorDump(UserFilePath("logs"), SystemTimeOf(clock().Now()), captures, lines);
    LOG_INFO(fmt::format("故障现场已保存在{}中: 最近{}张截图和{}行日志.", UserFileName(folder),
                         captures.size(), lines.size()));
  } catch (const std::exception& e) {
    LOG_INFO(fmt::format("故障现场未能保存: {}", e.what()));
  }
}

}  // namespace tarnell::engine

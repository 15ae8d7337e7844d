#include "update/restart_script.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>

#include "common/utf8_path.h"
#include "update/auto_updater.h"
#include "update/shell_quote.h"
#include "update/user_file_names.h"

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace tarnell::update {
using namespace tarnell::common;

namespace {

// The line end goes between items, not after the last: "a", "b" with LF gives "a", LF, "b". The
// flag, rather than a test for empty text, keeps the line end after an empty first item.
std::string JoinLines(std::initializer_list<std::string> lines, const char* line_end) {
  std::string text;
  bool first = true;
  for (const std::string& line : lines) {
    if (!first) text += line_end;
    text += line;
    first = false;
  }
  return text;
}

// The program's name as the batch file starts it.
std::string BatchProgram(const std::string& program) {
  const std::optional<std::string> quoted = QuoteForBatch(program);
  if (!quoted) {
    throw std::invalid_argument(fmt::format(
        "程序文件名\"{}\"含有重启脚本无法写入的字符(%或\")，请将程序文件改名后重新下载更新", program));
  }
  return *quoted;
}

// The case patterns of the user's files, for the POSIX script's copy.
std::string PosixUserFilePatterns() {
  std::string patterns;
  for (const std::string& pattern : UserFilePatterns()) {
    if (!patterns.empty()) patterns += '|';
    patterns += pattern.ends_with('*') ? QuoteForPosixShell(pattern.substr(0, pattern.size() - 1)) + "*"
                                       : QuoteForPosixShell(pattern);
  }
  return patterns;
}

void WriteScriptFile(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode keeps the line ends as joined; text mode on Windows would turn CR LF into CR CR
  // LF. An older script is replaced, not appended to.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Tested after close, which flushes, so a failed open, a short write and a full disk all end
  // here.
  if (!file) throw std::runtime_error(fmt::format("cannot write {}", PathUtf8(path)));
}

}  // namespace

// A text matches every path that holds it: a pattern's '*' is left off.
std::string WindowsCopyExclusions(const std::string& unpack_folder) {
  std::string text;
  for (const std::string& pattern : UserFilePatterns()) {
    const std::string name = pattern.ends_with('*') ? pattern.substr(0, pattern.size() - 1) : pattern;
    text += fmt::format("\\{}\\{}\r\n", unpack_folder, name);
  }
  return text;
}

// One list item per script line. Both scripts write their own output to a log
// file: the streams they inherit from the program end with it, and a write to
// a closed pipe kills the writer. "command exec" keeps a log that cannot be
// opened from ending the script. The temporary folder stays when the copy
// fails, for the next attempt. The copy leaves out the user's files
// (UserFilePatterns), so it can replace neither them nor the running script.

// clang-format off
std::string WindowsRestartScript(const std::string& unpack_folder, const std::string& program) {
  const std::string start = BatchProgram(program);
  return JoinLines({"@echo off",
                    "REM 等待原始程序退出",
                    "timeout /t 2 /nobreak >nul",
                    "",
                    "REM 复制解压后的文件到当前目录（含子文件夹，覆盖已有文件；用户的文件不复制）",
                    "if not exist \"logs\" mkdir \"logs\"",
                    fmt::format("xcopy /E /Y /Q /I /EXCLUDE:{} \"{}\\*\" \".\" >>\"{}\" 2>&1",
                                kWindowsCopyExclusions, unpack_folder, kWindowsRestartLog),
                    "set \"copied=%ERRORLEVEL%\"",
                    "",
                    "REM 启动新版本程序",
                    fmt::format("start \"\" {}", start),
                    "",
                    "REM 清理临时文件（仅在复制成功之后）",
                    fmt::format("if \"%copied%\"==\"0\" (rmdir /S /Q \"__update_temp__\" >>\"{0}\" 2>&1) "
                                "else (echo %date% %time% {1}>>\"{0}\")",
                                kWindowsRestartLog, kCopyFailedText),
                    "",
                    "REM 删除自身",
                    "del \"%~f0\"",
                    "    "},
                   "\r\n");
}

std::string UnixRestartScript(const std::string& unpack_folder, const std::string& program) {
  const std::string folder = QuoteForPosixShell(unpack_folder);
  return JoinLines({"#!/bin/bash",
                    "    # 输出写入日志：原程序的输出流已随它关闭",
                    "    exec >/dev/null 2>&1",
                    "    mkdir -p logs",
                    fmt::format("    command exec >>\"{}\" 2>&1", kUnixRestartLog),
                    "",
                    "    # 等待原始程序退出",
                    "    sleep 2",
                    "",
                    "    # 复制解压后的文件到当前目录（合并已有的文件夹，覆盖已有文件；用户的文件不复制）",
                    "    copied=yes",
                    fmt::format("    for entry in {0}/* {0}/.[!.]* {0}/..?*; do", folder),
                    "      [ -e \"$entry\" ] || continue",
                    fmt::format("      case \"${{entry##*/}}\" in {}) echo \"跳过用户的文件: ${{entry##*/}}\"; continue ;; esac",
                                PosixUserFilePatterns()),
                    "      cp -Rf \"$entry\" . || copied=no",
                    "    done",
                    "",
                    "    # 添加执行权限（如果需要）",
                    fmt::format("    chmod +x -- {}", QuoteForPosixShell(program)),
                    "",
                    "    # 启动新版本程序",
                    fmt::format("    nohup {} >/dev/null 2>&1 &", QuoteForPosixShell("./" + program)),
                    "",
                    "    # 清理临时文件（仅在复制成功之后）",
                    fmt::format("    if [ \"$copied\" = yes ]; then rm -rf \"__update_temp__\"; "
                                "else echo \"$(date '+%F %T') {}\"; fi",
                                kCopyFailedText),
                    "",
                    "    # 删除自身",
                    "    rm -- \"$0\"",
                    "    "},
                   "\n");
}
// clang-format on

#ifdef _WIN32
std::optional<std::string> ToSystemCodePage(const std::string& utf8) {
  // A UTF-8 system code page takes the text as it is (and refuses the
  // lossiness flag below).
  if (utf8.empty() || GetACP() == CP_UTF8) return utf8;
  const int wide_size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                            static_cast<int>(utf8.size()), nullptr, 0);
  if (wide_size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wide_size);
  BOOL lossy = FALSE;
  const int size =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size, nullptr, 0, nullptr, &lossy);
  if (size <= 0 || lossy) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wide_size, text.data(), size, nullptr,
                      nullptr);
  return text;
}
#else
std::optional<std::string> ToSystemCodePage(const std::string& utf8) { return utf8; }
#endif

std::string LastPathSegment(const std::string& text) {
#ifdef _WIN32
  const std::size_t last = text.find_last_of("/\\");
#else
  const std::size_t last = text.find_last_of('/');
#endif
  // "a/b.zip" gives "b.zip", a text without a separator comes back whole, and one that ends in a
  // separator gives an empty string.
  return last == std::string::npos ? text : text.substr(last + 1);
}

std::string UnpackFolderForScript() {
#ifdef _WIN32
  return fmt::format("{}\\unpacked", kUpdateTempFolder);
#else
  return fmt::format("{}/unpacked", kUpdateTempFolder);
#endif
}

std::string AutoUpdater::_create_restart_script(const std::string& unpack_folder) const {
#ifdef _WIN32
  const std::optional<std::string> bytes =
      ToSystemCodePage(WindowsRestartScript(unpack_folder, options_.program_file_name));
  // Writing it lossy would leave a script that starts the wrong file.
  if (!bytes) throw std::runtime_error("the restart script cannot be written in the system's code page");
  WriteScriptFile(WorkPath(kWindowsCopyExclusions), WindowsCopyExclusions(unpack_folder));
  WriteScriptFile(WorkPath(kWindowsRestartScript), *bytes);
  return kWindowsRestartScript;
#else
  const std::filesystem::path script = WorkPath(kUnixRestartScript);
  WriteScriptFile(script, UnixRestartScript(unpack_folder, options_.program_file_name));
  std::filesystem::permissions(script, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  return kUnixRestartCommand;
#endif
}

}  // namespace tarnell::update

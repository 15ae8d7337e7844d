#pragma once
// The scripts that, once the program has ended, copy the unpacked release over
// the program's folder, start the program again and clean up after
// themselves; the temporary folder is removed only after a complete copy.
// Texts are UTF-8; `unpack_folder` and `program` go in quoted for the
// script's shell. The copy leaves out the user's files (user_file_names.h).
#include <optional>
#include <string>

namespace tarnell::update {

inline constexpr char kUpdateTempFolder[] = "__update_temp__";
inline constexpr char kWindowsRestartScript[] = "_update_restart.bat";
inline constexpr char kUnixRestartScript[] = "_update_restart.sh";
inline constexpr char kUnixRestartCommand[] = "nohup ./_update_restart.sh &";
// What the Windows script's copy leaves out, one text a line: xcopy skips
// every file whose path holds one of them.
inline constexpr char kWindowsCopyExclusions[] = "__update_temp__\\copy_exclude.txt";
// Where the scripts write their own output, relative to the program's folder.
inline constexpr char kWindowsRestartLog[] = "logs\\update_restart.log";
inline constexpr char kUnixRestartLog[] = "logs/update_restart.log";
// What the scripts log when the copy failed; plain enough for both shells.
inline constexpr char kCopyFailedText[] =
    "更新未完成: 新版本的文件未能全部复制，已保留__update_temp__，请重新下载更新或手动更新";

// Lines joined by CR LF, the last of four blanks without a line end. Throws
// std::invalid_argument for a program name that a batch file cannot quote.
std::string WindowsRestartScript(const std::string& unpack_folder, const std::string& program);
// The content of kWindowsCopyExclusions, lines ended by CR LF.
std::string WindowsCopyExclusions(const std::string& unpack_folder);
// Lines joined by LF, the last of four blanks without a line end.
std::string UnixRestartScript(const std::string& unpack_folder, const std::string& program);

// The UTF-8 text in the system's default code page; absent when the code page
// cannot hold it. Other systems than Windows take UTF-8 as it is.
std::optional<std::string> ToSystemCodePage(const std::string& utf8);

// What follows the last "/" (on Windows also the last backslash).
std::string LastPathSegment(const std::string& text);

// The unpacking folder as the scripts name it: the temporary folder, the
// system's separator, "unpacked".
std::string UnpackFolderForScript();

}  // namespace tarnell::update

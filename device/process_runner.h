#pragma once
// Running outside programs, behind an interface so the connection recovery
// can be driven from canned results in tests.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnell::device {

struct CommandResult {
  int returncode = 0;
  std::string stdout_text;  // UTF-8; invalid bytes replaced by U+FFFD
  std::string stderr_text;
};

// The command did not end within its limit (it has been killed).
class CommandTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs one command line through the system's shell and waits for its end.
  // Throws CommandTimeout after `limit`, std::runtime_error if it cannot start.
  virtual CommandResult RunShell(const std::string& command_line, std::chrono::milliseconds limit) = 0;
  // Starts a program with no arguments in `working_folder`, its output
  // discarded, and returns at once; throws std::runtime_error on failure.
  virtual void StartDetached(const std::string& program, const std::string& working_folder) = 0;
};

std::shared_ptr<ProcessRunner> MakeSystemProcessRunner();

// How the system shell is asked to run a command line.
struct ShellInvocation {
  std::string program;
  std::vector<std::string> arguments;
  // Passed to the program unquoted (cmd.exe parses its own command line).
  std::string native_arguments;
};
ShellInvocation PosixShellInvocation(const std::string& command_line);
ShellInvocation WindowsShellInvocation(const std::string& command_line);
ShellInvocation SystemShellInvocation(const std::string& command_line);

}  // namespace tarnell::device

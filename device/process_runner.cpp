/*
 * Runs command lines through the system's shell and starts programs that outlive the call, both
 * with QProcess. RunShell first has the command line turned into the shell's own arguments, then
 * waits for the end and collects both outputs; StartDetached waits for no end and keeps no output.
 * Failures to start are thrown with Qt's error text.
 */
#include "device/process_runner.h"

#include <fmt/format.h>

#include <QProcess>

namespace tarnell::device {

namespace {

std::string Utf8Lenient(const QByteArray& bytes) { return QString::fromUtf8(bytes).toStdString(); }

class SystemProcessRunner final : public ProcessRunner {
 public:
  CommandResult RunShell(const std::string& command_line, std::chrono::milliseconds limit) override {
    const ShellInvocation invocation = SystemShellInvocation(command_line);
    QProcess process;
    process.setProgram(QString::fromStdString(invocation.program));
    QStringList arguments;
    for (const auto& a : invocation.arguments) arguments << QString::fromStdString(a);
    process.setArguments(arguments);
#ifdef _WIN32
    // Qt has this call on Windows alone. It appends the text as it stands, where setArguments
    // would add quoting of its own.
    process.setNativeArguments(QString::fromStdString(invocation.native_arguments));
#endif
    // A command that reads its input meets the end of file at once instead of waiting until the
    // limit.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) throw std::runtime_error(process.errorString().toStdString());
    // The wait also reads the child's output into Qt's buffers, so a command that prints much does
    // not stall on a full pipe.
    if (!process.waitForFinished(static_cast<int>(limit.count()))) {
      process.kill();
      // Waits for the killed process to be gone, so that the QProcess is not destroyed while it
      // still runs.
      process.waitForFinished();
      throw CommandTimeout(fmt::format("Command '{}' timed out after {} seconds", command_line,
                                       std::chrono::duration<double>(limit).count()));
    }
    // The exit code means something after a normal exit alone; a crashed command is given as -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            Utf8Lenient(process.readAllStandardOutput()), Utf8Lenient(process.readAllStandardError())};
  }

  void StartDetached(const std::string& program, const std::string& working_folder) override {
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setWorkingDirectory(QString::fromStdString(working_folder));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The detached program does not belong to this QProcess and goes on running after it is
    // destroyed.
    if (!process.startDetached()) throw std::runtime_error(process.errorString().toStdString());
  }
};

}  // namespace

std::shared_ptr<ProcessRunner> MakeSystemProcessRunner() { return std::make_shared<SystemProcessRunner>(); }

ShellInvocation PosixShellInvocation(const std::string& command_line) {
  // The whole command line is one argument, so the shell alone splits it and reads its quotes.
  return {"/bin/sh", {"-c", command_line}, {}};
}

ShellInvocation WindowsShellInvocation(const std::string& command_line) {
  // With /s, cmd.exe strips the outer pair of quotes and keeps those inside, so a quoted program
  // name in the command survives; /d skips AutoRun commands.
  return {"cmd.exe", {}, "/d /s /c \"" + command_line + "\""};
}

ShellInvocation SystemShellInvocation(const std::string& command_line) {
#ifdef _WIN32
  return WindowsShellInvocation(command_line);
#else
  return PosixShellInvocation(command_line);
#endif
}

}  // namespace tarnell::device

#pragma once
// The program's command line: -headless/--headless and -config/--config PATH.
#include <QStringList>
#include <optional>
#include <string>

namespace tarnell::app {

struct CommandLine {
  bool headless = false;
  std::optional<std::string> config;
};

// What parsing decided: go on with the options, or end at once with an exit
// status after the help text (status 0) or the error and usage (non-zero)
// has been printed.
struct ParseOutcome {
  std::optional<CommandLine> options;
  int exit_status = 0;
  std::string output;  // text for standard output (help) or standard error (error and usage)
};

// `arguments` starts with the program's name.
ParseOutcome parse_args(const QStringList& arguments);

}  // namespace tarnell::app

#pragma once
// The program's command line: -headless/--headless, -config/--config PATH,
// --templates (the template tool alone), --check-templates [FRAME.png] and
// --detect (the emulators and ports found, on the console).
// --history [--days N].
// --no-update-check.
#include <QStringList>
#include <optional>
#include <string>

namespace tarnell::app {

struct CommandLine {
  bool headless = false;
  std::optional<std::string> config;
  bool templates = false;
  bool check_templates = false;
  std::optional<std::string> frame;  // the picture --check-templates scores on
  bool detect = false;
  bool history = false;
  int history_days = 7;  // --days: how many days --history totals
  bool no_update_check = false;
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

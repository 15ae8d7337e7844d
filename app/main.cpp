#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/allocator_limits.h"
#include "app/app_controller.h"
#include "app/app_version.h"
#include "app/check_templates.h"
#include "app/command_line.h"
#include "app/console_utf8.h"
#include "app/detect_command.h"
#include "app/history_command.h"
#include "app/stop_signals.h"
#include "common/clock.h"
#include "common/config_var_list.h"
#include "common/log.h"
#include "common/log_files.h"
#include "common/resource_path.h"
#include "common/utf8_path.h"
#include "history/history_file.h"
#include "panel/template_tool.h"

#ifdef _WIN32
// shellapi.h builds on the types of windows.h, which must come first
// (a block of its own, so that sorting keeps the order).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>
#endif

using namespace tarnell::common;
using namespace tarnell::app;

namespace {
QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
#ifdef _WIN32
  // argv is in the ANSI code page; the wide command line keeps every character of a path.
  (void)argc, (void)argv;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; i < count; ++i) arguments << QString::fromWCharArray(wide[i]);
  LocalFree(wide);
#else
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
#endif
  return arguments;
}

std::unique_ptr<QCoreApplication> MakeApplication(bool headless, int& argc, char** argv) {
  if (headless) return std::make_unique<QCoreApplication>(argc, argv);
  return std::make_unique<QApplication>(argc, argv);
}
}  // namespace

int main(int argc, char** argv) {
  BoundAllocatorCaches();
  const ParseOutcome parsed = parse_args(ArgumentsOf(argc, argv));
  if (!parsed.options) {
    std::fputs(parsed.output.c_str(), parsed.exit_status == 0 ? stdout : stderr);
    return parsed.exit_status;
  }
  const CommandLine& options = *parsed.options;
  InitResourceBase(argv[0]);
  if (options.check_templates) {
    UseUtf8Console();
    std::optional<std::filesystem::path> frame;
    if (options.frame) frame = Utf8Path(*options.frame);
    return CheckTemplates(frame, std::cout, std::cerr);
  }
  if (options.detect) {
    UseUtf8Console();
    // The probe's sockets want an application object.
    QCoreApplication detect_app(argc, argv);
    return RunDetect(std::cout);
  }
  if (options.history) {
    UseUtf8Console();
    return PrintHistory(tarnell::history::HistoryFilePath(), options.history_days, SystemClock().Now(),
                        std::cout, std::cerr);
  }
  SweepLogFolder();
  try {
    // The catalogue is read before anything is built; a broken one stops the start.
    CONFIG_VAR_LIST();
  } catch (const std::exception& e) {
    LOG_ERROR(e.what());
    return 1;
  }

  // The tool is a window, whatever else the command line says.
  const auto app = MakeApplication(options.headless && !options.templates, argc, argv);
  QCoreApplication::setApplicationVersion(kVersion);
  if (options.templates) return tarnell::panel::RunTemplateTool(options.config);
  // Installed before the controller, which starts the run: a signal during its
  // construction waits in the event loop.
  AppController* stopping = nullptr;
  InstallStopSignals(app.get(), [&stopping] {
    if (stopping) stopping->end_on_signal();
  });
  ControllerParts parts = ProductionParts();
  if (options.no_update_check)
    parts.make_updater = [](std::shared_ptr<MessageQueue>) { return UpdaterHooks{}; };
  std::unique_ptr<AppController> controller;
  try {
    controller = std::make_unique<AppController>(options.headless, options.config, std::move(parts));
    stopping = controller.get();
  } catch (const std::exception& e) {
    LOG_ERROR(e.what());
    return 1;
  }
  return app->exec();
}

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "app/app_controller.h"
#include "app/app_version.h"
#include "app/command_line.h"
#include "common/config_var_list.h"
#include "common/log.h"
#include "common/log_files.h"
#include "common/resource_path.h"

namespace {
QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

std::unique_ptr<QCoreApplication> MakeApplication(bool headless, int& argc, char** argv) {
  if (headless) return std::make_unique<QCoreApplication>(argc, argv);
  return std::make_unique<QApplication>(argc, argv);
}
}  // namespace

int main(int argc, char** argv) {
  const ParseOutcome parsed = parse_args(ArgumentsOf(argc, argv));
  if (!parsed.options) {
    std::fputs(parsed.output.c_str(), parsed.exit_status == 0 ? stdout : stderr);
    return parsed.exit_status;
  }
  InitResourceBase(argv[0]);
  SweepLogFolder();
  try {
    // The catalogue is read before anything is built; a broken one stops the start.
    CONFIG_VAR_LIST();
  } catch (const std::exception& e) {
    LOG_ERROR(e.what());
    return 1;
  }

  const auto app = MakeApplication(parsed.options->headless, argc, argv);
  QCoreApplication::setApplicationVersion(kVersion);
  std::unique_ptr<AppController> controller;
  try {
    controller =
        std::make_unique<AppController>(parsed.options->headless, parsed.options->config, ProductionParts());
  } catch (const std::exception& e) {
    LOG_ERROR(e.what());
    return 1;
  }
  return app->exec();
}

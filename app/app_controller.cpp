#include "app/app_controller.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "app/app_version.h"
#include "app/run_in_thread.h"
#include "common/config_var_list.h"
#include "common/load_json.h"
#include "common/log.h"
#include "common/run_record.h"
#include "common/settings_file.h"
#include "common/stop_event.h"
#include "common/user_files_folder.h"
#include "common/utf8_path.h"
#include "notify/notifier.h"
#include "panel/display_settings.h"
#include "panel/gui.h"
#include "update/progress_window.h"

namespace tarnell::app {
using namespace tarnell::common;
using namespace tarnell::panel;
using namespace tarnell::update;

namespace {
constexpr int kPollMs = 100;
constexpr int kUpdateCheckMs = 3600000;

// The restart script must outlive this process, so it is never waited for on
// Windows; elsewhere the command line puts it in the background itself.
void StartRestartScript(const std::string& command) {
#ifdef _WIN32
  QProcess::startDetached("cmd.exe", {"/c", QString::fromStdString(command)});
#else
  QProcess::execute("/bin/sh", {"-c", QString::fromStdString(command)});
#endif
}
}  // namespace

RunEndWait SignalWait() {
  return {std::chrono::milliseconds(1000), std::chrono::milliseconds(8000),
          "正在等待当前任务停止，之后退出程序...", "任务未能在{:g}秒内停止，程序直接退出。"};
}

const std::map<std::string, AppController::Reaction>& AppController::Reactions() {
  static const std::map<std::string, Reaction> reactions = {
      {"start_quest", &AppController::start_quest},
      {"stop_quest", &AppController::stop_quest},
      {"notify", &AppController::notify},
      {"run_complete", &AppController::run_complete},
      {"turn_to_7000G", &AppController::turn_to_7000G},
      {"update_available", &AppController::update_available},
      {"download_started", &AppController::download_started},
      {"progress", &AppController::progress},
      {"download_complete", &AppController::download_complete},
      {"error", &AppController::error},
      {"download_stalled", &AppController::download_stalled},
      {"restart_ready", &AppController::restart_ready},
  };
  return reactions;
}

AppController::AppController(bool headless, std::optional<std::string> config_path, ControllerParts parts)
    : parts_(std::move(parts)), msg_queue_(std::make_shared<MessageQueue>()) {
  if (parts_.make_notifier) notifier_ = parts_.make_notifier();
  if (headless) {
    HeadlessActive(config_path);
  } else {
    // Hidden for good; the panel is its window, and the loop ends with it.
    root_ = new QWidget;
    connect(root_, &QObject::destroyed, qApp, &QCoreApplication::quit);
    main_window_ = new ConfigPanelApp(root_, kVersion, msg_queue_);
    main_window_->show();
  }
  updater_ = parts_.make_updater(msg_queue_);
  schedule_periodic_update_check();
  check_queue();
}

AppController::~AppController() {
  for (Worker& worker : workers_) {
    if (worker.record->run.forcestoping) worker.record->run.forcestoping->Set();
    if (worker.thread.joinable()) worker.thread.join();
  }
  progress_window_.reset();
  delete root_.data();
}

bool AppController::worker_alive() const { return !workers_.empty() && *workers_.back().alive; }

void AppController::HeadlessActive(const std::optional<std::string>& config_path) {
  parts_.register_outputs();
  const std::string file = config_path.value_or(kConfigFile);
  // A relative path names a file where the user's files are, as the default does.
  const std::filesystem::path path = UserFilePath(Utf8Path(file));
  std::error_code ec;
  if (!std::filesystem::exists(path, ec))
    throw std::runtime_error(fmt::format("无头模式无法启动: 配置文件{}不存在", file));
  nlohmann::ordered_json settings;
  try {
    settings = ReadJsonFile(path, kSettingsJsonLimits);
  } catch (const std::exception& e) {
    // A run on the defaults is not what the user started; nor is a list of every key as missing.
    throw std::runtime_error(fmt::format("无头模式无法启动: {}", e.what()));
  }
  if (!settings.is_object())
    throw std::runtime_error(fmt::format("无头模式无法启动: 配置文件{}不是JSON对象", file));
  RunRecord built;
  try {
    built = BuildRunRecord(settings, CONFIG_VAR_LIST());
  } catch (const std::exception& e) {
    throw std::runtime_error(fmt::format("无头模式无法启动: 配置文件{}有误: {}", file, e.what()));
  }
  if (!built.missing_keys.empty())
    throw std::runtime_error(
        fmt::format("无头模式无法启动: 配置文件{}缺少以下键: {}", file, fmt::join(built.missing_keys, ", ")));
  built.record->settings_file = path;
  LOG_INFO(MakeTitle(kVersion));
  // Checked here, before anything else starts, so that the program can end as for a bad file.
  if (parts_.start_checks && !parts_.start_checks(*built.record))
    throw std::runtime_error("无头模式无法启动: 启动前检查未通过 (原因见上)");
  msg_queue_->Put("start_quest", built.record);
}

void AppController::schedule_periodic_update_check() {
  if (updater_.check_for_updates) run_in_thread(updater_.check_for_updates);
  QTimer::singleShot(kUpdateCheckMs, this, &AppController::schedule_periodic_update_check);
}

void AppController::check_queue() {
  if (std::optional<Message> message = msg_queue_->TryTake()) {
    const auto reaction = Reactions().find(message->command);
    if (reaction != Reactions().end()) {
      try {
        (this->*reaction->second)(message->value);
      } catch (const std::exception& e) {
        LOG_ERROR(fmt::format("处理消息'{}'时出错: {}", message->command, e.what()));
      }
    }
  }
  QTimer::singleShot(kPollMs, this, &AppController::check_queue);
}

void AppController::JoinFinishedWorkers() {
  std::erase_if(workers_, [](Worker& worker) {
    if (*worker.alive) return false;
    worker.thread.join();
    return true;
  });
}

void AppController::StartWorker(std::shared_ptr<FarmConfig> record) {
  JoinFinishedWorkers();
  RunFunction run = parts_.factory();
  auto alive = std::make_shared<std::atomic<bool>>(true);
  std::thread thread([run = std::move(run), record, alive] {
    RunReportingFailures("工作线程", [&] { run(record); });
    *alive = false;
  });
  workers_.push_back({std::move(thread), std::move(alive), std::move(record)});
}

bool AppController::StartChecksPass(FarmConfig& record) {
  if (!parts_.start_checks || parts_.start_checks(record)) return true;
  if (record.run.finishingcallback) record.run.finishingcallback();
  // The gold routine's start in headless mode: as for its first start, the
  // caller learns it from the status.
  if (!main_window_) QCoreApplication::exit(1);
  return false;
}

void AppController::start_quest(const MessageValue& value) {
  // A bad message must not replace the record of a run that may still be going.
  const auto* record = std::get_if<std::shared_ptr<FarmConfig>>(&value);
  if (!record || !*record) throw std::invalid_argument("start_quest没有设置记录");
  quest_setting_ = *record;
  quest_setting_->run.msgqueue = msg_queue_;
  quest_setting_->run.forcestoping = std::make_shared<StopEvent>();
  // Headless start has checked its record already.
  if (main_window_ && !StartChecksPass(*quest_setting_)) return;
  if (notifier_)
    notifier_->SetWebhook({quest_setting_->options.webhookurl, quest_setting_->options.webhookbody});
  StartWorker(quest_setting_);
  LOG_INFO(fmt::format("启动任务\"{}\"...", quest_setting_->options.farmtarget_text));
}

void AppController::stop_quest(const MessageValue&) {
  LOG_INFO("停止任务...");
  if (worker_alive() && quest_setting_->run.forcestoping) quest_setting_->run.forcestoping->Set();
}

void AppController::notify(const MessageValue& value) {
  const auto& event = std::get<nlohmann::ordered_json>(value);
  notify::Notification notification{event.at("title").get<std::string>(),
                                    event.at("message").get<std::string>()};
  if (main_window_) main_window_->show_desktop_notification(notification);
  if (notifier_) notifier_->Post(std::move(notification));
}

void AppController::run_complete(const MessageValue&) {
  if (main_window_) return;
  // Three tries of 10 s and the pauses between them.
  quit_when_notified(std::chrono::steady_clock::now() + std::chrono::seconds(40));
}

void AppController::quit_when_notified(std::chrono::steady_clock::time_point deadline) {
  const bool sent = !notifier_ || notifier_->Idle();
  if (!worker_alive() && (sent || std::chrono::steady_clock::now() >= deadline)) {
    LOG_INFO("运行已结束, 程序退出.");
    QCoreApplication::quit();
    return;
  }
  QTimer::singleShot(kPollMs, this, [this, deadline] { quit_when_notified(deadline); });
}

void AppController::turn_to_7000G(const MessageValue&) {
  LOG_INFO("开始要钱...");
  if (!quest_setting_) return;
  // The run that posted this ends right after posting; nothing waits on the UI thread.
  while (worker_alive()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The old run owns the record until its thread is joined; only then is it switched.
  JoinFinishedWorkers();
  quest_setting_->options.farmtarget = "7000G";
  quest_setting_->run.counterdung = 0;
  if (!StartChecksPass(*quest_setting_)) return;
  StartWorker(quest_setting_);
  if (main_window_) main_window_->turn_to_7000G();
}

void AppController::update_available(const MessageValue& value) {
  if (!main_window_) return;
  const auto& manifest = std::get<nlohmann::ordered_json>(value);
  const bool newly_shown = main_window_->show_update_notice(manifest.at("version").get<std::string>());
  main_window_->save_config();
  // The hourly check announces the same release again; the row's height is
  // added once.
  if (newly_shown) main_window_->resize(main_window_->width(), main_window_->height() + 50);
  QObject::disconnect(download_binding_);
  download_binding_ = connect(main_window_->button_auto_download(), &QPushButton::clicked, this,
                              [download = updater_.download] { run_in_thread(download); });
}

void AppController::download_started(const MessageValue& value) {
  if (!main_window_) return;
  if (progress_window_ && progress_window_->is_open()) return;
  progress_window_ = std::make_unique<Progressbar>(main_window_, "下载中...", std::get<std::int64_t>(value));
}

void AppController::progress(const MessageValue& value) {
  if (!progress_window_ || !progress_window_->is_open()) return;
  progress_window_->update_progress(std::get<std::int64_t>(value));
  QCoreApplication::processEvents();
}

void AppController::CloseProgressWindow() {
  if (progress_window_ && progress_window_->is_open()) progress_window_->close();
}

void AppController::download_complete(const MessageValue&) { CloseProgressWindow(); }

void AppController::error(const MessageValue& value) {
  CloseProgressWindow();
  if (!main_window_) return;
  const std::string& text = std::get<std::string>(value);
  // The box is gone once answered; the log keeps what it said.
  LOG_ERROR(text);
  // The text may carry names from the release manifest: never markup.
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8("错误"), QString::fromStdString(text),
                  QMessageBox::Ok, main_window_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void AppController::download_stalled(const MessageValue& value) {
  if (!progress_window_ || !progress_window_->is_open()) return;
  progress_window_->show_note(std::get<std::string>(value));
}

void AppController::restart_ready(const MessageValue& value) {
  if (!main_window_) return;
  QMessageBox::information(main_window_, QString::fromUtf8("更新完成"),
                           QString::fromUtf8("新版本已准备就绪，应用程序即将重启！"));
  if (!StopRunBeforeRestart()) return;
  StartRestartScript(std::get<std::string>(value));
  delete root_.data();
}

void AppController::end_on_signal() {
  LOG_INFO("收到退出信号，正在停止任务并退出程序...");
  if (worker_alive() && quest_setting_->run.forcestoping) quest_setting_->run.forcestoping->Set();
  const bool ended = WaitForRunEnd([this] { return worker_alive(); }, parts_.signal_wait);
  LOG_INFO("程序已退出。");
  std::cout.flush();
  std::cerr.flush();
  // Joining a run that did not stop would hold the process for ever.
  if (!ended) std::_Exit(0);
  QCoreApplication::exit(0);
}

// The script replaces the files a run is using (on Windows the program file
// is locked while it runs), and a program that cannot end would be started
// twice: the run ends first.
bool AppController::StopRunBeforeRestart() {
  if (!worker_alive()) return true;
  if (quest_setting_->run.forcestoping) quest_setting_->run.forcestoping->Set();
  return WaitForRunEnd([this] { return worker_alive(); }, parts_.restart_wait);
}

}  // namespace tarnell::app

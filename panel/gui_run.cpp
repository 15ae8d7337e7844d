// Starting and stopping runs from the panel, and what the panel does when a
// run ends or turns to the gold routine.
#include <fmt/format.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/config_var_list.h"
#include "common/farm_config.h"
#include "common/log.h"
#include "common/run_record.h"
#include "common/settings_file.h"
#include "device/emulator_path_check.h"
#include "panel/display_settings.h"
#include "panel/gui.h"
#include "panel/open_url.h"
#include "panel/run_status.h"
#include "panel/ui_post.h"

namespace tarnell::panel {
using namespace tarnell::common;
using device::EmulatorPathProblem;

namespace {

// The record of a start, or absent (the reason logged) when the file cannot
// give one: a failed save may have left keys out.
std::shared_ptr<FarmConfig> RecordFromFile() {
  // The record is built from the saved file, not from the controls, so the settings have to be
  // saved before this. Both ways to fail, missing keys and an exception, are logged here and end
  // in the null return, so the caller needs no message of its own.
  try {
    RunRecord built = BuildRunRecord(LoadConfigFromFile(), CONFIG_VAR_LIST());
    if (built.missing_keys.empty()) return built.record;
    std::string keys;
    // The separator goes before each key but the first: two missing keys a and b are logged as "a,
    // b".
    for (const std::string& key : built.missing_keys) keys += (keys.empty() ? "" : ", ") + key;
    LOG_ERROR(fmt::format("无法启动任务: 配置文件缺少{}。", keys));
  } catch (const std::exception& e) {
    LOG_ERROR(fmt::format("无法启动任务: {}", e.what()));
  }
  return nullptr;
}

// The run's end hands the panel's part to the UI thread and returns at once:
// the controller may be waiting on the UI thread for this very run.
void PostFinish(const std::shared_ptr<UiPost>& post, ConfigPanelApp* panel,
                void (ConfigPanelApp::*finish)()) {
  LOG_INFO("已停止.");
  post->Post([panel, finish] { (panel->*finish)(); });
}

}  // namespace

void ConfigPanelApp::btn_command() {
  // Only a start saves first, because the run reads its settings from the file. A stop skips the
  // save, so an unreadable value in a field cannot keep a run from being stopped.
  if (!quest_active_ && !try_save()) return;
  toggle_start_stop();
}

void ConfigPanelApp::toggle_start_stop() {
  if (quest_active_) {
    // A stop is only a request: the button text, the locked controls and quest_active_ stay as
    // they are until finish_on_ui_thread runs.
    queue_->Put("stop_quest");
    return;
  }
  // The button and the locks change before the checks, so the early return for a missing record or
  // an emulator problem has to set both back.
  start_stop_btn_->setText(kStopText);
  set_controls_state("disabled");
  const std::shared_ptr<FarmConfig> record = RecordFromFile();
  // A run without an emulator could only fail; the user learns first what to set.
  const std::optional<std::string> emulator =
      record ? EmulatorPathProblem(record->options.emupath) : std::nullopt;
  if (emulator) LOG_ERROR(*emulator);
  if (!record || emulator) {
    start_stop_btn_->setText(kStartText);
    set_controls_state("normal");
    return;
  }
  // Both callbacks are set before the record enters the queue, since a run may start with it as
  // soon as it is there. The finishing callback holds its own share of ui_post_.
  record->run.progresscallback = run_status_->Started(record->options.farmtarget_text);
  record->run.finishingcallback = [post = ui_post_, panel = this] {
    PostFinish(post, panel, &ConfigPanelApp::finish_on_ui_thread);
  };
  queue_->Put("start_quest", record);
  // Set after the Put without a race: a run that ends at once only posts its finish to the UI
  // thread, which is still busy in this method. The tray comes last because it reads this flag.
  quest_active_ = true;
  show_run_state_in_tray();
}

void ConfigPanelApp::finishingcallback() { PostFinish(ui_post_, this, &ConfigPanelApp::finish_on_ui_thread); }

// The counterpart of toggle_start_stop, run on the UI thread once a run has ended. The flag is
// cleared before the tray is updated, as show_run_state_in_tray reads it.
void ConfigPanelApp::finish_on_ui_thread() {
  start_stop_btn_->setText(kStartText);
  set_controls_state("normal");
  updata_config();
  quest_active_ = false;
  run_status_->Finished();
  show_run_state_in_tray();
}

void ConfigPanelApp::updata_config() {
  const nlohmann::ordered_json stored = LoadConfigFromFile();
  // Only the karma setting is taken back from the file. If it is absent or not a string, the panel
  // keeps the value it has.
  if (stored.is_object() && stored.contains("_KARMAADJUST") && stored["_KARMAADJUST"].is_string())
    vars_["karma_adjust_var"].Set(stored["_KARMAADJUST"]);
}

std::vector<QWidget*> ConfigPanelApp::locked_controls() const {
  // The start/stop button is left out, or a run could not be stopped from the panel. The skill
  // boxes are left out too, as set_controls_state sets them by its own rule.
  std::vector<QWidget*> controls = unattended_controls_;
  controls.insert(controls.end(),
                  {adb_path_change_button_, random_chest_check_, who_will_open_combobox_, system_auto_check_,
                   aoe_once_check_, auto_after_aoe_check_, skip_recover_check_, skip_chest_recover_check_,
                   active_rest_check_, rest_intervel_entry_, button_save_rest_intervel_,
                   karma_adjust_combobox_, adb_port_entry_, button_save_adb_port_, farm_target_combo_,
                   template_tool_button_, auto_detect_button_});
  return controls;
}

void ConfigPanelApp::set_controls_state(const std::string& state) {
  // Only the exact text "normal" unlocks; any other value locks.
  const bool normal = state == "normal";
  for (QWidget* control : locked_controls()) control->setEnabled(normal);
  const bool automatic = vars_.Bool("system_auto_combat_var");
  if (!normal) {
    for (QCheckBox* box : skill_checks_) box->setEnabled(false);
    return;
  }
  // Unlocking first enables every control and then narrows that down, so this must come after the
  // loop above. With system auto combat on, the two AOE checks and the skill boxes end up
  // disabled, while the system auto check itself stays usable and can be switched off again.
  update_active_rest_state();
  if (automatic) {
    aoe_once_check_->setEnabled(false);
    auto_after_aoe_check_->setEnabled(false);
  } else {
    update_change_aoe_once_check();
  }
  for (QCheckBox* box : skill_checks_) box->setEnabled(!automatic);
}

void ConfigPanelApp::turn_to_7000G() {
  QPalette pink = summary_log_display_->palette();
  pink.setColor(QPalette::Base, QColor("#F4C6DB"));
  summary_log_display_->setPalette(pink);
  main_frame_->hide();
  run_status_->Retarget("7000G");

  std::string summary = summary_log_display_->toPlainText().toStdString();
  // While the introduction is still in the summary view, no lap summary has taken its place, so
  // the closing text gets this sentence instead of the introduction.
  if (summary.find(introduction_) != std::string::npos) summary = "唔, 看起来一次成功的地下城都没有完成.";
  const std::string text = fmt::format(
      "你的队伍已经耗尽了所有的再起之火.\n在耗尽再起之火前,\n你的队伍已经完成了如下了不起的壮举:\n\n{}\n\n"
      "不过没关系, 至少, 你还可以找公主要钱.\n\n赞美公主殿下!\n",
      summary);
  auto* closing = new QLabel(QString::fromStdString(text));
  closing->setObjectName("closing_text");
  closing->setWordWrap(true);
  // The grid takes the label into the window, which then owns it.
  grid_->addWidget(closing, 0, 0);
}

void ConfigPanelApp::selectADB_PATH() {
  QFileDialog picker(this, "选择ADB执行文件");
  picker.setObjectName("emulator_picker");
  picker.setFileMode(QFileDialog::ExistingFile);
  picker.setNameFilters({"Executable (*.exe)", "All files (*.*)"});
  // A cancelled dialog changes and saves nothing.
  if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty()) return;
  vars_["emu_path_var"].Set(picker.selectedFiles().front().toStdString());
  save_config();
}

void ConfigPanelApp::auto_detect(DetectDialog::Detector detect) {
  DetectDialog dialog(this, std::move(detect));
  if (dialog.exec() != QDialog::Accepted || !dialog.choice()) return;
  const device::PortCandidate& chosen = dialog.choice()->candidate;
  // A candidate without an emulator path leaves the configured path in place; only the port is
  // replaced. Both values are set before the one save.
  if (!chosen.emulator.empty()) vars_["emu_path_var"].Set(chosen.emulator);
  vars_["adb_port_var"].Set(std::to_string(chosen.port));
  save_config();
  LOG_INFO(fmt::format("自动检测: 已选择端口{}{}.", chosen.port,
                       chosen.emulator.empty() ? "" : ", 模拟器" + chosen.emulator));
}

void ConfigPanelApp::open_url() {
  const std::string url = ReleasesUrl();
  // The log line carries the address, so the user can still open it by hand.
  if (!OpenInBrowser(url)) LOG_ERROR("无法打开浏览器: " + url);
}

}  // namespace tarnell::panel

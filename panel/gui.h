#pragma once
// ConfigPanelApp: the configuration panel, the program's one visible window.
// Everything here runs on the UI thread except finishingcallback, which a run
// calls on its worker thread.
#include <QWidget>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/message_queue.h"
#include "notify/notification.h"
#include "panel/detect_dialog.h"
#include "panel/panel_variables.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tarnell::notify {
class Notifier;
}  // namespace tarnell::notify

namespace tarnell::panel {

// The start/stop button's two texts.
inline constexpr const char* kStartText = "脚本, 启动!";
inline constexpr const char* kStopText = "停止";

class RunStatus;
class ScrolledTextHandler;
class TrayIcon;
class UiPost;

class ConfigPanelApp : public QWidget {
  Q_OBJECT

 public:
  // `owner` (the controller's hidden root window) may be null. Registers the
  // log file output, reads config.json and saves it at least once.
  ConfigPanelApp(QWidget* owner, const std::string& version, std::shared_ptr<common::MessageQueue> queue);
  ~ConfigPanelApp() override;

  // The controller's side of the time-leap switch: the settings area gives way
  // to the closing text for good.
  void turn_to_7000G();
  void save_config();
  // Shows the update row with this version; the controller does the rest.
  // True when the row was hidden until now.
  bool show_update_notice(const std::string& latest_version);
  QPushButton* button_auto_download();

  // Safe from any thread; never waits for the UI thread.
  void finishingcallback();
  // A run's event as a message of the tray icon, where the desktop has a tray.
  void show_desktop_notification(const notify::Notification& notification);
  // The "自动检测" dialog on `detect`; the user's choice fills _EMUPATH (when
  // known) and _ADBPORT and saves them. Nothing changes without a choice.
  void auto_detect(DetectDialog::Detector detect);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Builders, one per group of controls, in window order.
  void build_emulator_row(QVBoxLayout* area);
  void build_quest_row(QVBoxLayout* area);
  void build_chest_row(QVBoxLayout* area);
  void build_recover_row(QVBoxLayout* area);
  void build_rest_row(QVBoxLayout* area);
  void build_karma_row(QVBoxLayout* area);
  void build_unattended_rows(QVBoxLayout* area);
  void build_combat_rows(QVBoxLayout* area);
  void build_skill_boxes(QVBoxLayout* area);
  void build_update_row(QVBoxLayout* area);
  QWidget* build_start_area();
  void build_log_views(QGridLayout* grid);
  QCheckBox* make_check(const std::string& var_name, const char* text, const char* object_name);

  // False when a value could not be read (an empty interval) or an unreadable
  // config.json could not be moved aside: nothing is written and the calling
  // action stops.
  bool try_save();
  void selectADB_PATH();
  void handle_open_chest_selection();
  void handle_karma_adjust_selection();
  void checkcommand();
  void aoe_once_command();
  void btn_command();
  void update_active_rest_state();
  void update_change_aoe_once_check();
  void update_system_auto_combat();
  void update_spell_config(const std::vector<std::string>& skills, const std::string& button_name,
                           const std::string& label);
  void set_controls_state(const std::string& state);
  void toggle_start_stop();
  void finish_on_ui_thread();
  void updata_config();
  void open_url();
  void show_emulator_status();
  void show_karma_count();
  // gui_notify.cpp: a test event through the tray and the webhook as set now.
  void send_test_notification();
  void show_run_state_in_tray();
  std::vector<QWidget*> locked_controls() const;

  std::string version_;
  std::string introduction_;
  std::shared_ptr<common::MessageQueue> queue_;
  nlohmann::ordered_json config_;
  bool keep_unreadable_config_ = false;
  PanelVariables vars_;
  std::vector<std::string> spell_skill_config_internal_;
  bool quest_active_ = false;
  std::shared_ptr<UiPost> ui_post_;
  std::shared_ptr<ScrolledTextHandler> log_handler_;
  std::shared_ptr<ScrolledTextHandler> summary_handler_;
  std::unique_ptr<RunStatus> run_status_;

  QFrame* main_frame_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QLabel* adb_status_label_ = nullptr;
  QPushButton* adb_path_change_button_ = nullptr;
  // Locked during a run: the tool's reconnect could restart the emulator under it.
  QPushButton* template_tool_button_ = nullptr;
  QLineEdit* adb_port_entry_ = nullptr;
  QPushButton* button_save_adb_port_ = nullptr;
  QPushButton* auto_detect_button_ = nullptr;
  QComboBox* farm_target_combo_ = nullptr;
  QComboBox* who_will_open_combobox_ = nullptr;
  QCheckBox* random_chest_check_ = nullptr;
  QCheckBox* skip_recover_check_ = nullptr;
  QCheckBox* skip_chest_recover_check_ = nullptr;
  QCheckBox* active_rest_check_ = nullptr;
  QLineEdit* rest_intervel_entry_ = nullptr;
  QPushButton* button_save_rest_intervel_ = nullptr;
  QComboBox* karma_adjust_combobox_ = nullptr;
  QLabel* karma_count_label_ = nullptr;
  QCheckBox* system_auto_check_ = nullptr;
  QCheckBox* aoe_once_check_ = nullptr;
  QCheckBox* auto_after_aoe_check_ = nullptr;
  // "挂机": stop conditions, the after-run action and notifications.
  std::vector<QWidget*> unattended_controls_;
  QLabel* notify_result_label_ = nullptr;
  std::unique_ptr<TrayIcon> tray_;
  std::unique_ptr<notify::Notifier> test_notifier_;
  std::vector<QCheckBox*> skill_checks_;  // SPELLSEKILL_TABLE order
  QWidget* update_sep_ = nullptr;
  QLabel* find_update_ = nullptr;
  QLabel* update_text_ = nullptr;
  QPushButton* button_auto_download_ = nullptr;
  QPushButton* button_manual_download_ = nullptr;
  QPushButton* start_stop_btn_ = nullptr;
  QLabel* run_status_label_ = nullptr;
  QPlainTextEdit* log_display_ = nullptr;
  QPlainTextEdit* summary_log_display_ = nullptr;
};

}  // namespace tarnell::panel

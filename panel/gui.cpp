/*
 * Builds the main settings window, joins its controls to the panel variables and connects the log
 * to its two text views. The constructor loads the stored settings into vars_ first, then builds
 * the rows, which read those variables at once. An edit goes from the control into its variable;
 * reaching the settings file is a separate step through save_config, usually triggered by a click,
 * a pick or the end of an edit. Log output and run status come to the window through ui_post_,
 * which the destructor detaches.
 */
#include "panel/gui.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "common/config_var_list.h"
#include "common/load_json.h"
#include "common/log.h"
#include "common/log_files.h"
#include "common/log_output.h"
#include "common/quest_catalogue.h"
#include "common/settings_file.h"
#include "common/skills.h"
#include "common/user_files_folder.h"
#include "device/shell_words.h"
#include "notify/notifier.h"
#include "panel/bindings.h"
#include "panel/changes_log_window.h"
#include "panel/choice_tables.h"
#include "panel/display_settings.h"
#include "panel/history_window.h"
#include "panel/run_status.h"
#include "panel/scrolled_text_handler.h"
#include "panel/skill_list.h"
#include "panel/start_stop_button.h"
#include "panel/stored_settings.h"
#include "panel/template_tool.h"
#include "panel/tray_icon.h"
#include "panel/ui_post.h"
#include "panel/widget_looks.h"

namespace tarnell::panel {
using namespace tarnell::common;

namespace {

constexpr const char* kStars = "**********************************";

// A horizontal strip of the settings area holding `cells` from the left;
// `gap` pixels above and below. Returns the strip's layout.
QHBoxLayout* AddStrip(QVBoxLayout* area, std::initializer_list<QWidget*> cells, bool left_aligned = false,
                      int gap = 5) {
  // Widgets are made without a parent here and in the other helpers; installing a layout on a
  // widget makes it the parent of the layout's widgets, so Qt deletes them with the window.
  auto* strip = new QWidget;
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, gap, 0, gap);
  for (QWidget* cell : cells) row->addWidget(cell);
  row->addStretch(1);
  // Without the alignment the strip spans the whole area and its trailing stretch takes up the
  // spare width; with it the strip is only as wide as its cells need.
  area->addWidget(strip, 0, left_aligned ? Qt::AlignLeft : Qt::Alignment());
  return row;
}

QFrame* MakeSeparator() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// A separator row of the settings area: 10 pixels above and below, which go
// with the line when the row is hidden.
QWidget* AddSeparator(QVBoxLayout* area) {
  auto* row = new QWidget;
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 10, 0, 10);
  column->addWidget(MakeSeparator());
  area->addWidget(row);
  return row;
}

QPushButton* MakeButton(const char* text, const char* name, int width_chars) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  SetButtonWidth(button, width_chars);
  return button;
}

QComboBox* MakeCombo(const char* name, int width_chars) {
  auto* combo = new QComboBox;
  combo->setObjectName(name);
  combo->setEditable(false);
  SetComboWidth(combo, width_chars);
  return combo;
}

// Each edit goes straight into the variable, but not to the settings file: whoever builds the row
// must also connect a save, through a button or through editingFinished.
QLineEdit* MakeDigitsEntry(const char* name, PanelVariable& var) {
  auto* entry = new QLineEdit;
  entry->setObjectName(name);
  MakeDigitsOnly(entry);
  SetEntryWidth(entry, 5);
  BindEntry(entry, var);
  return entry;
}

// The version it shows comes from the release manifest: never markup.
QLabel* MakeRedLabel(const char* name) {
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet("color: red;");
  return label;
}

}  // namespace

// The order of steps matters: variables before rows, the start area before the log views, and the
// log views before the first log line. The tray icon gets its own share of the queue, so its stop
// action does not reach back into the panel.
ConfigPanelApp::ConfigPanelApp(QWidget* owner, const std::string& version,
                               std::shared_ptr<MessageQueue> queue)
    : QWidget(owner, Qt::Window),
      version_(version),
      introduction_(MakeIntroduction()),
      queue_(std::move(queue)),
      ui_post_(std::make_shared<UiPost>(this)) {
  RegisterFileHandler();
  setWindowTitle(QString::fromStdString(MakeTitle(version_)));
  resize(550, 683);

  const std::optional<nlohmann::ordered_json> stored = TryLoadJson(UserFilePath(kConfigFile));
  // Moved aside at the first save, when the log view is there to say where.
  keep_unreadable_config_ = !stored || !stored->is_object();
  config_ = keep_unreadable_config_ ? nlohmann::ordered_json::object() : *stored;
  // Every variable must have its value before a row is built. build_chest_row, for example, takes
  // an int out of who_will_open_it_var while it is creating its combo box.
  for (const ConfigVar& row : CONFIG_VAR_LIST()) {
    if (row.kind == ConfigKind::TextList) {
      spell_skill_config_internal_ = PanelValueOf(config_, row).get<std::vector<std::string>>();
    } else {
      vars_[row.var_name].Set(PanelValueOf(config_, row));
    }
  }
  // The skill boxes have no stored setting of their own: their ticks are derived from the skill
  // list. The variable name made here, button_name plus "_var", must match the one
  // build_skill_boxes binds.
  for (const SpellSkillRow& row : SPELLSEKILL_TABLE)
    vars_[row.button_name + "_var"].Set(ContainsAll(spell_skill_config_internal_, row.skills));

  // Two columns by two rows: settings at the top left with the start area below them, the log at
  // the top right with the summary below it.
  grid_ = new QGridLayout(this);
  main_frame_ = new QFrame;
  main_frame_->setObjectName("main_frame");
  auto* area = new QVBoxLayout(main_frame_);
  area->setContentsMargins(10, 10, 10, 10);
  area->setSpacing(0);
  build_emulator_row(area);
  AddSeparator(area);
  build_quest_row(area);
  build_chest_row(area);
  build_recover_row(area);
  build_rest_row(area);
  build_karma_row(area);
  build_unattended_rows(area);
  AddSeparator(area);
  build_combat_rows(area);
  build_skill_boxes(area);
  build_update_row(area);
  area->addStretch(1);
  grid_->addWidget(main_frame_, 0, 0);
  // Must come before build_log_views, which hands the run_status_label_ created here to RunStatus.
  grid_->addWidget(build_start_area(), 1, 0);
  build_log_views(grid_);
  // The settings keep their natural width; the views take what is left.
  grid_->setColumnStretch(0, 0);
  grid_->setColumnStretch(1, 1);
  grid_->setRowStretch(0, 0);
  grid_->setRowStretch(1, 1);
  // The window opens at its fixed size even where fonts make the rows taller;
  // the start area gives up the difference.
  grid_->setSizeConstraint(QLayout::SetNoConstraint);

  tray_ = std::make_unique<TrayIcon>(this, [queue = queue_] { queue->Put("stop_quest"); });
  // Setting a tick from code emits no clicked signal, so the box's click routine is run once by
  // hand for the stored value.
  update_system_auto_combat();
  update_active_rest_state();
  LOG_INFO(kStars);
  LOG_INFO("当前版本: " + version_);
  // The same string was given to RunStatus in build_log_views, so both have to keep using
  // introduction_ rather than a text of their own.
  LOG_SUMMARY(introduction_);
  LOG_INFO(kStars);
  show();
  // Stored "1.7.12" and running "1.7.13" differ, so the change log opens and the new version is
  // saved; the next start finds them equal and skips it. This may be the first save of all, which
  // is why it comes after the log views are connected.
  if (vars_.Text("last_version") != version_) {
    ShowChangesLogWindow(owner);
    vars_["last_version"].Set(version_);
    save_config();
  }
}

// Both outputs are removed while their text views still exist: the child widgets are deleted in
// the QWidget base destructor, which runs after this body.
ConfigPanelApp::~ConfigPanelApp() {
  ui_post_->Detach();
  RemoveLogOutput(log_handler_);
  RemoveLogOutput(summary_handler_);
}

void ConfigPanelApp::closeEvent(QCloseEvent* event) {
  event->accept();
  // Quitting is explicit because another window left open, such as the change log, could keep Qt
  // from ending the program by its last-window rule.
  QCoreApplication::quit();
}

// BindCheck stores the tick on toggled, which Qt emits before clicked. A slot the callers connect
// to clicked, such as save_config, therefore already finds the new value in the variable, and
// ticks set from code do not trigger it. The binding keeps a reference to the variable, so an
// entry of vars_ must not move or vanish while its control is in use.
QCheckBox* ConfigPanelApp::make_check(const std::string& var_name, const char* text,
                                      const char* object_name) {
  auto* box = new QCheckBox(QString::fromUtf8(text));
  box->setObjectName(object_name);
  BindCheck(box, vars_[var_name]);
  return box;
}

void ConfigPanelApp::build_emulator_row(QVBoxLayout* area) {
  adb_status_label_ = new QLabel;
  adb_status_label_->setObjectName("adb_status_label");
  // The watcher handles later changes of the path; the direct call below shows the value already
  // stored.
  vars_["emu_path_var"].Watch([this](const nlohmann::ordered_json&) { show_emulator_status(); });
  show_emulator_status();
  adb_path_change_button_ = MakeButton("修改", "adb_path_change_button", 5);
  connect(adb_path_change_button_, &QPushButton::clicked, this, &ConfigPanelApp::selectADB_PATH);
  adb_port_entry_ = MakeDigitsEntry("adb_port_entry", vars_["adb_port_var"]);
  button_save_adb_port_ = MakeButton("保存", "button_save_adb_port", 5);
  connect(button_save_adb_port_, &QPushButton::clicked, this, &ConfigPanelApp::save_config);
  auto_detect_button_ = MakeButton("自动检测", "auto_detect_button", 8);
  connect(auto_detect_button_, &QPushButton::clicked, this, [this] {
    // The port is read at the click, not when the row is built, so a number typed but not yet
    // saved is used too. When AdbPortText gives nothing, detection runs without a configured port.
    const auto port = device::AdbPortText(vars_.Text("adb_port_var"));
    auto_detect(SystemDetector(port ? std::optional<std::uint16_t>(std::stoi(*port)) : std::nullopt));
  });
  AddStrip(area, {adb_status_label_, adb_path_change_button_, new QLabel("端口:"), adb_port_entry_,
                  button_save_adb_port_, auto_detect_button_});
}

void ConfigPanelApp::build_quest_row(QVBoxLayout* area) {
  farm_target_combo_ = MakeCombo("farm_target_combo", 20);
  for (const auto& [name, code] : DUNGEON_TARGETS())
    farm_target_combo_->addItem(QString::fromStdString(name));
  // Bound before save_config is connected: Qt calls slots in the order of connection, so the pick
  // is in the variable by the time the file is written.
  BindComboText(farm_target_combo_, vars_["farm_target_text_var"]);
  connect(farm_target_combo_, &QComboBox::activated, this, &ConfigPanelApp::save_config);
  AddStrip(area, {new QLabel("地下城目标:"), farm_target_combo_});
}

void ConfigPanelApp::build_chest_row(QVBoxLayout* area) {
  random_chest_check_ = make_check("randomly_open_chest_var", "智能开箱(测试版)", "random_chest_check");
  ApplyCheckLook(random_chest_check_, CheckLook::kColourRule);
  connect(random_chest_check_, &QCheckBox::clicked, this, &ConfigPanelApp::save_config);
  who_will_open_combobox_ = MakeCombo("who_will_open_combobox", 4);
  // The variable holds a number, not the text, so each entry carries its number as item data. A
  // stored 4 selects "左下"; a number outside 0 to 6 makes findData return -1 and leaves nothing
  // selected.
  for (std::size_t number = 0; number < open_chest_mapping.size(); ++number)
    who_will_open_combobox_->addItem(QString::fromStdString(open_chest_mapping[number]),
                                     static_cast<int>(number));
  who_will_open_combobox_->setCurrentIndex(
      who_will_open_combobox_->findData(vars_["who_will_open_it_var"].Get().get<int>()));
  connect(who_will_open_combobox_, &QComboBox::activated, this, &ConfigPanelApp::handle_open_chest_selection);
  AddStrip(area, {random_chest_check_, new QLabel("| 开箱人选:"), who_will_open_combobox_});
}

void ConfigPanelApp::build_recover_row(QVBoxLayout* area) {
  skip_recover_check_ = make_check("skip_recover_var", "跳过战后恢复", "skip_recover_check");
  skip_chest_recover_check_ =
      make_check("skip_chest_recover_var", "跳过开箱后恢复", "skip_chest_recover_check");
  for (QCheckBox* box : {skip_recover_check_, skip_chest_recover_check_}) {
    ApplyCheckLook(box, CheckLook::kColourRule);
    connect(box, &QCheckBox::clicked, this, &ConfigPanelApp::save_config);
  }
  AddStrip(area, {skip_recover_check_, skip_chest_recover_check_}, true);
}

void ConfigPanelApp::build_rest_row(QVBoxLayout* area) {
  active_rest_check_ = make_check("active_rest_var", "启用旅店休息", "active_rest_check");
  ApplyCheckLook(active_rest_check_, CheckLook::kColourRule);
  connect(active_rest_check_, &QCheckBox::clicked, this, &ConfigPanelApp::checkcommand);
  // Unlike the tick, which acts at the click, a typed interval is written to the file by its own
  // button.
  rest_intervel_entry_ = MakeDigitsEntry("rest_intervel_entry", vars_["rest_intervel_var"]);
  button_save_rest_intervel_ = MakeButton("保存", "button_save_rest_intervel", 4);
  connect(button_save_rest_intervel_, &QPushButton::clicked, this, &ConfigPanelApp::save_config);
  AddStrip(area,
           {active_rest_check_, new QLabel(" | 间隔:"), rest_intervel_entry_, button_save_rest_intervel_});
}

void ConfigPanelApp::build_karma_row(QVBoxLayout* area) {
  karma_adjust_combobox_ = MakeCombo("karma_adjust_combobox", 14);
  for (std::size_t i = 0; i < karma_adjust_mapping.size(); ++i)
    karma_adjust_combobox_->addItem(QString::fromStdString(karma_adjust_mapping[i].text),
                                    static_cast<int>(i));
  // The box shows only the direction of the pending count and the label beside it the amount. A
  // stored "-5" selects "善→中立,中立→恶" although that entry's own count is -17; an unreadable text
  // counts as 0 and selects "维持现状".
  const int pending = ParseKarmaCount(vars_.Text("karma_adjust_var")).value_or(0);
  karma_adjust_combobox_->setCurrentIndex(static_cast<int>(KarmaChoiceForCount(pending)));
  connect(karma_adjust_combobox_, &QComboBox::activated, this,
          &ConfigPanelApp::handle_karma_adjust_selection);
  karma_count_label_ = new QLabel;
  karma_count_label_->setObjectName("karma_count_label");
  // Bound to the variable, so the number shown follows each change of the count, whether it comes
  // from a pick or from elsewhere.
  BindLabel(karma_count_label_, vars_["karma_adjust_var"], DisplayText);
  AddStrip(area, {new QLabel("善恶:"), karma_adjust_combobox_, new QLabel("还需"), karma_count_label_,
                  new QLabel("点")});
}

void ConfigPanelApp::build_unattended_rows(QVBoxLayout* area) {
  auto* laps = MakeDigitsEntry("stop_after_laps_entry", vars_["stop_after_laps_var"]);
  auto* hours = MakeDigitsEntry("stop_after_hours_entry", vars_["stop_after_hours_var"]);
  auto* at_time = new QLineEdit;
  at_time->setObjectName("stop_at_time_entry");
  at_time->setPlaceholderText("HH:MM");
  at_time->setMaximumWidth(at_time->fontMetrics().horizontalAdvance("0") * 7);
  // The outer group is optional, so an emptied field is valid and can be saved. "7:30" and "23:59"
  // are accepted and "25" cannot be typed; on a half-typed "7:3" the entry emits no
  // editingFinished.
  at_time->setValidator(
      new QRegularExpressionValidator(QRegularExpression("(([01]?[0-9]|2[0-3]):[0-5][0-9])?"), at_time));
  BindEntry(at_time, vars_["stop_at_time_var"]);
  auto* after = MakeCombo("after_run_action_combobox", 8);
  for (const auto& [text, action] :
       {std::pair{"无", AfterRunAction::None}, std::pair{"关闭游戏", AfterRunAction::CloseGame},
        std::pair{"关闭模拟器", AfterRunAction::CloseEmulator}})
    after->addItem(text, static_cast<int>(action));
  // An action number without an entry gives -1, which max raises to 0, so the box shows "无". The
  // variable keeps its number until the user picks something.
  after->setCurrentIndex(std::max(0, after->findData(vars_["after_run_action_var"].Get().get<int>())));
  connect(after, &QComboBox::activated, this, [this, after] {
    vars_["after_run_action_var"].Set(after->currentData().toInt());
    save_config();
  });
  AddStrip(area, {new QLabel("挂机: 完成"), laps, new QLabel("次 | 运行"), hours, new QLabel("小时 | 到"),
                  at_time, new QLabel("停止, 然后:"), after});

  auto* every = MakeDigitsEntry("notify_every_laps_entry", vars_["notify_every_laps_var"]);
  auto* url = new QLineEdit;
  url->setObjectName("webhook_url_entry");
  url->setPlaceholderText("https://...");
  BindEntry(url, vars_["webhook_url_var"]);
  AddStrip(area, {new QLabel("通知: 每"), every, new QLabel("次汇报 | Webhook:"), url});

  auto* body = MakeCombo("webhook_body_combobox", 24);
  body->setEditable(true);
  // The presets go in before the entry is bound: the first item added to an empty combo box
  // becomes its current text, and BindEntry then replaces it with the stored body.
  for (const char* preset : {kPlainWebhookBody, kContentWebhookBody, kTextWebhookBody}) body->addItem(preset);
  BindEntry(body->lineEdit(), vars_["webhook_body_var"]);
  // BindEntry listens to textEdited, which Qt emits for typing only. A picked preset is set by the
  // combo box itself, so it has to be stored here before saving.
  connect(body, &QComboBox::activated, this, [this, body] {
    vars_["webhook_body_var"].Set(body->currentText().toStdString());
    save_config();
  });
  auto* test = MakeButton("测试通知", "button_test_notification", 7);
  connect(test, &QPushButton::clicked, this, &ConfigPanelApp::send_test_notification);
  notify_result_label_ = new QLabel;
  notify_result_label_->setObjectName("notify_result_label");
  AddStrip(area, {new QLabel("正文:"), body, test, notify_result_label_});

  // These fields have no save button: leaving the field or pressing Enter saves. The edited text
  // is in its variable by then.
  for (QLineEdit* entry : {laps, hours, at_time, every, url, body->lineEdit()})
    connect(entry, &QLineEdit::editingFinished, this, &ConfigPanelApp::save_config);
  unattended_controls_ = {laps, hours, at_time, after, every, url, body};
}

void ConfigPanelApp::build_combat_rows(QVBoxLayout* area) {
  system_auto_check_ = make_check("system_auto_combat_var", "启用自动战斗", "system_auto_check");
  ApplyCheckLook(system_auto_check_, CheckLook::kLarge);
  // The constructor calls this same routine for the stored value, so start-up and a click take one
  // path.
  connect(system_auto_check_, &QCheckBox::clicked, this, &ConfigPanelApp::update_system_auto_combat);
  AddStrip(area, {system_auto_check_}, true);

  aoe_once_check_ = make_check("aoe_once_var", "一场战斗中仅释放一次全体AOE", "aoe_once_check");
  ApplyCheckLook(aoe_once_check_, CheckLook::kBold);
  connect(aoe_once_check_, &QCheckBox::clicked, this, &ConfigPanelApp::aoe_once_command);
  AddStrip(area, {aoe_once_check_}, true);

  auto_after_aoe_check_ = make_check("auto_after_aoe_var", "全体AOE后开启自动战斗", "auto_after_aoe_check");
  ApplyCheckLook(auto_after_aoe_check_, CheckLook::kBold);
  connect(auto_after_aoe_check_, &QCheckBox::clicked, this, &ConfigPanelApp::save_config);
  AddStrip(area, {auto_after_aoe_check_}, true);
}

void ConfigPanelApp::build_skill_boxes(QVBoxLayout* area) {
  auto* skills_button_frame = new QFrame;
  skills_button_frame->setObjectName("skills_button_frame");
  auto* boxes = new QGridLayout(skills_button_frame);
  // 2 pixels around every box: neighbours' spaces add up between them.
  boxes->setContentsMargins(2, 2, 2, 2);
  boxes->setSpacing(4);
  for (const SpellSkillRow& row : SPELLSEKILL_TABLE) {
    // make_check copies both texts into Qt strings, so this temporary label need not outlive the
    // loop step.
    const std::string label = "启用" + row.label;
    QCheckBox* box = make_check(row.button_name + "_var", label.c_str(), row.button_name.c_str());
    ApplyCheckLook(box, CheckLook::kColourRule);
    // The lambda refers to the table row itself, not to a copy, so SPELLSEKILL_TABLE has to stay
    // in place and unchanged for as long as the boxes can be clicked.
    connect(box, &QCheckBox::clicked, this,
            [this, &row] { update_spell_config(row.skills, row.button_name, row.label); });
    boxes->addWidget(box, row.row, row.column);
    skill_checks_.push_back(box);
  }
  area->addWidget(skills_button_frame, 0, Qt::AlignLeft);
}

void ConfigPanelApp::build_update_row(QVBoxLayout* area) {
  update_sep_ = AddSeparator(area);
  update_sep_->setObjectName("update_sep");
  find_update_ = MakeRedLabel("find_update");
  find_update_->setText("发现新版本:");
  update_text_ = MakeRedLabel("update_text");
  // The label follows latest_version, so show_update_notice only sets the variable and does not
  // write the text itself.
  BindLabel(update_text_, vars_["latest_version"], DisplayText);
  button_auto_download_ = MakeButton("自动下载", "button_auto_download", 7);
  button_manual_download_ = MakeButton("手动下载最新版", "button_manual_download", 7);
  connect(button_manual_download_, &QPushButton::clicked, this, &ConfigPanelApp::open_url);
  QHBoxLayout* row =
      AddStrip(area, {find_update_, update_text_, button_auto_download_, button_manual_download_}, true, 0);
  // The widest row of the area: cells side by side, "自动下载" with 5 pixels
  // of its own on either side (the space after it inserted first).
  row->setSpacing(0);
  // The cells are numbered 0 to 3, with "自动下载" at 2. Inserting at 3 puts a space behind it and
  // leaves its index alone; inserting at 2 first would move it to 3, and both spaces would end up
  // in front of it.
  row->insertSpacing(3, 5);
  row->insertSpacing(2, 5);
  // The row is built at start-up but stays out of sight until show_update_notice; the separator is
  // hidden too, so no stray line or gap remains.
  for (QWidget* widget : std::initializer_list<QWidget*>{update_sep_, find_update_, update_text_,
                                                         button_auto_download_, button_manual_download_})
    widget->hide();
}

QWidget* ConfigPanelApp::build_start_area() {
  auto* start_area = new QWidget;
  auto* column = new QVBoxLayout(start_area);
  column->setContentsMargins(0, 0, 0, 0);
  // The strip's own margins space the rows: the status line's height is not
  // taken from the settings above.
  column->setSpacing(0);
  auto* top_line = new QHBoxLayout;
  top_line->setContentsMargins(10, 0, 10, 0);
  top_line->addWidget(MakeSeparator());
  column->addLayout(top_line);

  auto* strip = new QGridLayout;
  strip->setContentsMargins(0, 5, 0, 5);
  // Empty labels hold the outer cells. With the equal column stretch set below, the start button
  // gets the middle third, and the two small buttons share the outer cells without moving it.
  for (int cell : {0, 2}) {
    auto* filler = new QLabel;
    filler->setContentsMargins(5, 5, 5, 5);
    strip->addWidget(filler, 0, cell);
  }
  start_stop_btn_ = new StartStopButton({kStartText, kStopText});
  start_stop_btn_->setObjectName("start_stop_btn");
  start_stop_btn_->setFont(QFont("微软雅黑", 15));
  start_stop_btn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  connect(start_stop_btn_, &QPushButton::clicked, this, &ConfigPanelApp::btn_command);
  auto* button_cell = new QVBoxLayout;
  button_cell->setContentsMargins(5, 26, 5, 26);
  button_cell->addWidget(start_stop_btn_);
  strip->addLayout(button_cell, 0, 1);
  for (int cell : {0, 1, 2}) strip->setColumnStretch(cell, 1);
  // Bottom right, out of the way of the start button.
  template_tool_button_ = MakeButton("模板工具", "template_tool_button", 7);
  connect(template_tool_button_, &QPushButton::clicked, this, [this] { OpenTemplateTool(this); });
  strip->addWidget(template_tool_button_, 0, 2, Qt::AlignRight | Qt::AlignBottom);
  // Bottom left, its counterpart.
  auto* history_button = MakeButton("统计", "history_button", 7);
  connect(history_button, &QPushButton::clicked, this, [this] { OpenHistoryWindow(this); });
  strip->addWidget(history_button, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
  column->addLayout(strip, 1);

  // Two lines under the strip, across the area: a long target name must not
  // widen the column, so the label has no say in its width.
  run_status_label_ = new QLabel;
  run_status_label_->setObjectName("run_status_label");
  // Plain text, so a name containing angle brackets is shown as it is and not read as markup.
  run_status_label_->setTextFormat(Qt::PlainText);
  run_status_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  run_status_label_->setContentsMargins(10, 0, 10, 0);
  column->addWidget(run_status_label_);
  return start_area;
}

// Creates the two views, then the outputs that write to them. Both outputs are offered the log,
// but the summary's has SummaryLogFilter to choose what it shows. Lines logged before the outputs
// are added here do not reach the views.
void ConfigPanelApp::build_log_views(QGridLayout* grid) {
  auto* log_view = new TextView(34, 30);
  log_view->setObjectName("log_display");
  log_view->setFrameStyle(QFrame::Box | QFrame::Plain);
  // The palette is copied, changed in its Base colour and set again, because palette() gives read
  // access only.
  QPalette white = log_view->palette();
  white.setColor(QPalette::Base, QColor("#ffffff"));
  log_view->setPalette(white);
  log_display_ = log_view;

  auto* summary_view = new TextView(34, 24);
  summary_view->setObjectName("summary_log_display");
  QPalette blue = summary_view->palette();
  blue.setColor(QPalette::Base, QColor("#C6DBF4"));
  summary_view->setPalette(blue);
  summary_log_display_ = summary_view;

  // 34 characters at least, as at the window's first size; the column takes
  // the extra width beyond.
  log_display_->setMinimumWidth(log_display_->sizeHint().width());
  grid->addWidget(log_display_, 0, 1);
  auto* summary_cell = new QVBoxLayout;
  summary_cell->setContentsMargins(0, 5, 0, 5);
  summary_cell->addWidget(summary_log_display_);
  grid->addLayout(summary_cell, 1, 1);

  log_handler_ = std::make_shared<ScrolledTextHandler>(log_display_, ui_post_);
  summary_handler_ =
      std::make_shared<ScrolledTextHandler>(summary_log_display_, ui_post_, SummaryLogFilter, true);
  AddLogOutput(log_handler_);
  AddLogOutput(summary_handler_);
  run_status_ = std::make_unique<RunStatus>(run_status_label_, summary_log_display_, introduction_, ui_post_);
}

// "Set" means no more than a path that is not empty; whether the file exists is not checked here.
void ConfigPanelApp::show_emulator_status() {
  const bool set = !vars_.Text("emu_path_var").empty();
  adb_status_label_->setText(set ? "已设置模拟器" : "未设置模拟器");
  adb_status_label_->setStyleSheet(set ? "color: green;" : "color: red;");
}

// Returns true when the notice was not showing before, so a caller can tell the first notice from
// a repeated one. A second call with a newer version returns false but still updates the text.
bool ConfigPanelApp::show_update_notice(const std::string& latest_version) {
  // Asked before the loop shows the widgets. isHidden looks at the label's own state; isVisible
  // would also be false whenever the whole window is hidden.
  const bool was_hidden = update_text_->isHidden();
  for (QWidget* widget : std::initializer_list<QWidget*>{find_update_, update_text_, button_auto_download_,
                                                         button_manual_download_, update_sep_})
    widget->show();
  vars_["latest_version"].Set(latest_version);
  return was_hidden;
}

// build_update_row gives this button no click action, unlike the manual one next to it; through
// this accessor a caller can connect one.
QPushButton* ConfigPanelApp::button_auto_download() { return button_auto_download_; }

}  // namespace tarnell::panel

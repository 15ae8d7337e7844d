/*
 * Turns the program's arguments into a CommandLine, or into a text and an exit status to end with.
 * Nothing is printed and the process is not ended here; the outcome carries both decisions back to
 * the caller. The checks run in a fixed order: unknown options, stray arguments, help, then the
 * day count, and the first that applies decides the result. The options are filled in after all of
 * them have passed.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarnell::app {

namespace {
// The command line is read before the application object exists, so Qt does
// not know the program's name yet.
QString UsageOf(const QCommandLineParser& parser, const QStringList& arguments) {
  QString text = parser.helpText();
  // Swaps the one word after "Usage: " for the file name of the first argument, so
  // "/opt/bin/tarnell" shows as "tarnell". An empty list has no first element to read, so the text
  // is then left as it is.
  if (!arguments.isEmpty())
    text.replace(QRegularExpression("^Usage: \\S+"), "Usage: " + QFileInfo(arguments.first()).fileName());
  return text;
}
}  // namespace

ParseOutcome parse_args(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QString::fromUtf8("Tarnell命令行参数"));
  // "-headless" is one option, not the letters h, e, a...
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption headless(QStringList{"headless"}, QString::fromUtf8("以无头模式运行程序"));
  const QCommandLineOption config(QStringList{"config"},
                                  QString::fromUtf8("配置文件路径 (例如: c:/config.json)"), "CONFIG");
  const QCommandLineOption templates(QStringList{"templates"},
                                     QString::fromUtf8("只打开模板工具: 从模拟器画面截取模板, 测试匹配程度"));
  const QCommandLineOption check_templates(
      QStringList{"check-templates"},
      QString::fromUtf8(
          "检查模板: 列出程序用到的每个模板及其状态 (给出画面时还有最佳得分), 有模板缺失时以非零状态退出"));
  const QCommandLineOption detect(
      QStringList{"detect"},
      QString::fromUtf8(
          "检测模拟器: 列出找到的模拟器、adb端口、分辨率和游戏, 找到可用设备时以0退出, 否则以1退出"));
  const QCommandLineOption history(
      QStringList{"history"}, QString::fromUtf8("打印历史记录: 每天的圈数与用时, 以及最近的运行, 然后退出"));
  const QCommandLineOption days(QStringList{"days"},
                                QString::fromUtf8("与 --history 一起: 统计最近几天 (默认7)"), "N");
  const QCommandLineOption no_update_check(QStringList{"no-update-check"},
                                           QString::fromUtf8("不检查更新 (例如离线使用时)"));
  parser.addOption(headless);
  parser.addOption(config);
  parser.addOption(templates);
  parser.addOption(check_templates);
  parser.addOption(detect);
  parser.addOption(history);
  parser.addOption(days);
  parser.addOption(no_update_check);
  parser.addPositionalArgument(
      "FRAME.png", QString::fromUtf8("与 --check-templates 一起: 计算得分所用的画面截图"), "[FRAME.png]");

  // parse() reports an error through its return value, where process() would print the message and
  // end the program itself. For the same reason the help option has to be tested by hand further
  // down.
  if (!parser.parse(arguments))
    return {std::nullopt, 2, (parser.errorText() + "\n\n" + UsageOf(parser, arguments)).toStdString()};
  QStringList stray = parser.positionalArguments();
  std::optional<std::string> frame;
  // A picture is accepted only together with --check-templates, and only one. With
  // "--check-templates a.png b.png" the frame is a.png and b.png stays behind as stray, which ends
  // with status 2.
  if (parser.isSet(check_templates) && !stray.isEmpty()) frame = stray.takeFirst().toStdString();
  if (!stray.isEmpty())
    return {std::nullopt, 2,
            (QString::fromUtf8("未知参数: ") + stray.join(' ') + "\n\n" + UsageOf(parser, arguments))
                .toStdString()};
  // Comes after the stray check, so "--help foo" is an error, and before the day count, so "--help
  // --days 0" still prints the help.
  if (parser.isSet(help) || parser.isSet("help-all"))
    return {std::nullopt, 0, UsageOf(parser, arguments).toStdString()};
  // Stays true when --days is absent, as toInt is then not called and the default of 7 is taken
  // from CommandLine itself.
  bool days_read = true;
  const int day_count =
      parser.isSet(days) ? parser.value(days).toInt(&days_read) : CommandLine{}.history_days;
  // "--days abc" fails the conversion, "--days 0" is below 1, and "--days 30" without --history
  // would have no effect; all three are refused.
  if (!days_read || day_count < 1 || (parser.isSet(days) && !parser.isSet(history)))
    return {
        std::nullopt, 2,
        (QString::fromUtf8("--days 要与 --history 一起使用, 并给出一个正整数 (例如: --history --days 30)") +
         "\n\n" + UsageOf(parser, arguments))
            .toStdString()};

  // The modes are not checked against each other: --detect and --history together set both flags,
  // and the choice between them is left to the caller.
  CommandLine options;
  options.headless = parser.isSet(headless);
  if (parser.isSet(config)) options.config = parser.value(config).toStdString();
  options.templates = parser.isSet(templates);
  options.check_templates = parser.isSet(check_templates);
  options.frame = frame;
  options.detect = parser.isSet(detect);
  options.history = parser.isSet(history);
  options.history_days = day_count;
  options.no_update_check = parser.isSet(no_update_check);
  return {options, 0, ""};
}

}  // namespace tarnell::app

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
  parser.addOption(headless);
  parser.addOption(config);

  if (!parser.parse(arguments))
    return {std::nullopt, 2, (parser.errorText() + "\n\n" + UsageOf(parser, arguments)).toStdString()};
  if (!parser.positionalArguments().isEmpty())
    return {std::nullopt, 2,
            (QString::fromUtf8("未知参数: ") + parser.positionalArguments().join(' ') + "\n\n" +
             UsageOf(parser, arguments))
                .toStdString()};
  if (parser.isSet(help) || parser.isSet("help-all"))
    return {std::nullopt, 0, UsageOf(parser, arguments).toStdString()};

  CommandLine options;
  options.headless = parser.isSet(headless);
  if (parser.isSet(config)) options.config = parser.value(config).toStdString();
  return {options, 0, ""};
}

}  // namespace tarnell::app

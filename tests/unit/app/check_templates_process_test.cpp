// `tarnell --check-templates`, run as the user runs it: the built program, its
// resources beside it, a frame rendered by the simulated game.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include "common/png_codec.h"
#include "sim/sim_game.h"
#include "sim/virtual_clock.h"
#include "tests/support/program_copy.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/common/file_text.h"

using namespace tarnell::common;
using namespace tarnell::sim;
using namespace tarnell::tests;

namespace fs = std::filesystem;

namespace {
struct Outcome {
  int exit_status = -1;
  std::string out;
  std::string err;
};

Outcome RunProgram(const fs::path& program, const QStringList& arguments, const fs::path& working_folder) {
  QProcess process;
  process.setWorkingDirectory(QString::fromStdString(working_folder.string()));
  process.start(QString::fromStdString(program.string()), arguments);
  if (!process.waitForFinished(120000)) return {};
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

// The words of a name's row: name, state, score, position, threshold.
std::vector<std::string> RowOf(const std::string& table, const std::string& name) {
  for (const std::string& line : SplitLines(table)) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    if (!row.empty() && row.front() == name) return row;
  }
  return {};
}

}  // namespace

TEST(CheckTemplates, TheShippedSetOnARenderedTownScreen) {
  const TempFolder folder;
  fs::create_directories(folder / "work");
  {
    SimGame game(std::make_shared<VirtualClock>());
    ASSERT_TRUE(WritePng(folder / "town.png", game.Render()));
  }
  const Outcome run = RunProgram(
      TARNELL_PROGRAM, {"--check-templates", QString::fromStdString((folder / "town.png").string())},
      folder / "work");
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;

  const auto inn = RowOf(run.out, "Inn");
  ASSERT_EQ(inn.size(), 6u) << run.out;  // the position prints as "[x," "y]"
  EXPECT_EQ(inn[1], "存在");
  EXPECT_GE(std::stod(inn[2]), 0.8) << run.out;
  EXPECT_EQ(inn[5], "0.80");
  // One name of each source: a routine's step, a detector's table, the skill
  // table, the catalogue's Edge-of-Town steps and its spell sequence.
  for (const char* name : {"fordraig/TryPushingIt", "cursor_3", "spellskill/KANTIOS", "mossyCellar",
                           "spellskill/shrineWarden"}) {
    const auto row = RowOf(run.out, name);
    ASSERT_FALSE(row.empty()) << name << "\n" << run.out;
    EXPECT_EQ(row[1], "存在") << name;
  }
  // Written so in the routine, shipped in another letter case that other names
  // use as written: no rename is asked for.
  EXPECT_EQ(RowOf(run.out, "Fordraig/Leap").at(1), "大小写不同") << run.out;
  EXPECT_NE(run.out.find("大小写不同, 但程序也以文件现有的写法使用它 (括号中), 请勿改名: "),
            std::string::npos)
      << run.out;
  for (const char* shared :
       {"Fordraig/Leap (fordraig/", "ReturnText (returnText)", "returntotown (returntoTown)"})
    EXPECT_NE(run.out.find(shared), std::string::npos) << shared << "\n" << run.out;
  EXPECT_EQ(run.out.find("请按名称改正文件名"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(", 缺失0个,"), std::string::npos) << run.out;
  // A check leaves nothing behind: no logs, no settings.
  EXPECT_TRUE(fs::is_empty(folder / "work"));
}

TEST(CheckTemplates, AMissingTemplateFailsTheCheckAndIsNamed) {
  const std::string missing_line = "缺失 (请用模板工具截取, 存为 resources/images/<模板名>.png): ";
  const std::string other_case_line =
      "大小写不同 (程序仍能找到, 但复制到区分大小写的系统或压缩包时可能找不到, 请按名称改正文件名): ";
  const struct {
    const char* removed;  // from the copy's images
    const char* renamed;  // to the same name in lower case
    int exit_status;
  } cases[] = {
      {"Stay", nullptr, 1},
      {"spellskill/LAERLIK", "Inn", 1},
      {nullptr, "Inn", 0},  // the program still finds it: a warning only
  };
  for (const auto& c : cases) {
    const ProgramCopy copy(TARNELL_PROGRAM);
    if (c.removed) fs::remove(copy.images() / (std::string(c.removed) + ".png"));
    if (c.renamed) fs::rename(copy.images() / (std::string(c.renamed) + ".png"), copy.images() / "inn.png");
    const TempFolder work;
    const Outcome run = RunProgram(copy.program(), {"--check-templates"}, work.path());
    EXPECT_EQ(run.exit_status, c.exit_status) << run.out << run.err;
    const auto lines = SplitLines(run.out);
    ASSERT_FALSE(lines.empty());
    if (c.removed) {
      EXPECT_EQ(RowOf(run.out, c.removed).at(1), "缺失") << run.out;
      EXPECT_EQ(lines.back(), missing_line + c.removed) << run.out;
    } else {
      EXPECT_EQ(run.out.find(missing_line), std::string::npos) << run.out;
    }
    if (c.renamed) {
      EXPECT_EQ(RowOf(run.out, c.renamed).at(1), "大小写不同") << run.out;
      const auto listed = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with(other_case_line);
      });
      ASSERT_NE(listed, lines.end()) << run.out;
      EXPECT_NE((*listed + ",").find(" Inn,"), std::string::npos) << *listed;
    }
  }
}

// These files are "there" but break every check of a run that uses them.
TEST(CheckTemplates, AFileThatDoesNotDecodeFailsTheCheckAsUnreadable) {
  const ProgramCopy copy(TARNELL_PROGRAM);
  const std::string stay = ReadFileText(copy.images() / "Stay.png");
  fs::remove(copy.images() / "Stay.png");
  WriteFileText(copy.images() / "Stay.png", "");
  fs::remove(copy.images() / "Inn.png");
  WriteFileText(copy.images() / "Inn.png", stay.substr(0, stay.size() / 2));
  fs::remove(copy.images() / "chestFlag.png");
  WriteFileText(copy.images() / "chestFlag.png", "GIF89a not a png");
  const TempFolder work;
  const Outcome run = RunProgram(copy.program(), {"--check-templates"}, work.path());

  EXPECT_EQ(run.exit_status, 1) << run.out << run.err;
  for (const char* name : {"Stay", "Inn", "chestFlag"})
    EXPECT_EQ(RowOf(run.out, name).at(1), "无法读取") << name;
  EXPECT_NE(run.out.find(", 无法读取3个."), std::string::npos) << run.out;
  const std::string listed = "无法读取 (文件为空、不完整或不是PNG图片, 请用模板工具重新截取): ";
  const auto lines = SplitLines(run.out);
  ASSERT_FALSE(lines.empty());
  ASSERT_TRUE(lines.back().starts_with(listed)) << run.out;
  for (const char* name : {"Stay", "Inn", "chestFlag"})
    EXPECT_NE((lines.back() + ",").find(std::string(" ") + name + ","), std::string::npos) << lines.back();
}

TEST(CheckTemplates, AFrameThatIsNoPictureIsRefused) {
  const TempFolder folder;
  WriteFileText(folder / "frame.png", "not a picture");
  const Outcome run = RunProgram(TARNELL_PROGRAM, {"--check-templates", "frame.png"}, folder.path());
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.err.find("图片加载失败，路径可能不存在或图片损坏: frame.png"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--check-templates 的画面须是一张PNG截图"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

/*
 * Prints a table of the template images the program can ask for, with the state of the file behind
 * each name and, given a frame, its best score there. The names come from the quest catalogue, get
 * their state from CheckTemplateFiles and are grouped by that state while the rows are printed.
 * The totals, the closing lists and the exit status are all read from those groups. Names whose
 * file differs in letter case are split once more by ReliedOnBy, into files that can be renamed
 * and files that another name depends on.
 */
#include "app/check_templates.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/quest_catalogue.h"
#include "common/resource_path.h"
#include "common/utf8_path.h"
#include "engine/template_names.h"
#include "panel/template_tool_checks.h"
#include "vision/template_file.h"
#include "vision/template_match.h"
#include "vision/template_presence.h"

namespace tarnell::app {
using namespace tarnell::common;
using namespace tarnell::engine;
using namespace tarnell::vision;
using namespace tarnell::panel;

namespace fs = std::filesystem;

namespace {
std::string ScoreCells(const std::optional<TemplateScore>& score) {
  // The dash and the blank cell keep the heading's widths of 8 and 12, so a row without a score
  // still lines up.
  if (!score) return fmt::format("{:>8}  {:<12}", "-", "");
  return fmt::format("{:>8.4f}  {:<12}", score->score, ToString(score->centre));
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The folders and file name of a template, as written or as found on disk.
std::vector<std::string> Components(const fs::path& relative) {
  std::vector<std::string> parts;
  for (const fs::path& part : relative) parts.push_back(PathUtf8(part));
  // The last part loses its extension so that a name and a path on disk can be compared part by
  // part: "Dir/foo" gives {Dir, foo} and "dir/foo.png" gives {dir, foo}.
  if (!parts.empty()) parts.back() = PathUtf8(fs::path(parts.back()).replace_extension());
  return parts;
}

// A name, found as written, that relies on the letter case `name`'s file has
// on disk: renaming that file (or a folder on its way) to `name`'s case would
// lose it. The program writes some templates in two cases.
std::optional<std::string> ReliedOnBy(const std::string& name, const fs::path& images,
                                      const std::vector<std::string>& present) {
  const auto found = FindIgnoringCase(images, name + ".png");
  if (!found) return std::nullopt;
  const std::vector<std::string> asked = Components(fs::path(name));
  const std::vector<std::string> on_disk = Components(found->path.lexically_relative(images));
  for (const std::string& other : present) {
    const std::vector<std::string> parts = Components(fs::path(other));
    // Walks the three paths together while `other` stays on the path on disk. For the name "A/x"
    // stored as "a/x.png", the name "a/y" matches the disk at "a" where the asked name has "A", so
    // renaming the folder would lose it and "a/y" is returned. A name "b/y" leaves the path at its
    // first part and is passed over.
    for (std::size_t i = 0; i < std::min({asked.size(), on_disk.size(), parts.size()}); ++i) {
      if (parts[i] != on_disk[i]) break;
      if (asked[i] != on_disk[i]) return other;
    }
  }
  return std::nullopt;
}
}  // namespace

std::vector<TemplateFileState> CheckTemplateFiles(const std::vector<std::string>& names,
                                                  const fs::path& images) {
  std::vector<TemplateFileState> states;
  for (const std::string& name : names) states.push_back({name, PresenceOf(name, images)});
  return states;
}

int CheckTemplates(const std::optional<fs::path>& frame_file, std::ostream& out, std::ostream& err) {
  std::optional<cv::Mat> frame;
  if (frame_file) {
    frame = LoadImage(*frame_file);
    if (!frame) {
      // LoadImage has said why; this says what the check needs instead.
      err << "--check-templates 的画面须是一张PNG截图 (例如模板工具保存的画面).\n";
      // Ends before anything is written to `out`, so a bad frame leaves no half table behind.
      return 2;
    }
  }
  const fs::path images = ResourcePath("resources/images");
  const std::vector<std::string> names = TemplateNamesAskedFor(LoadQuestCatalogue());

  out << fmt::format("模板目录: {}\n", PathUtf8(images));
  if (frame_file) out << fmt::format("画面: {} ({} x {})\n", PathUtf8(*frame_file), frame->cols, frame->rows);
  out << fmt::format("{:<40}  {:<10}  {:>8}  {:<12}  {}\n", "模板", "状态", "得分", "位置", "阈值");
  // Filled row by row below. Indexing a state that no template had creates an empty list, which is
  // why the totals can read all four states without looking them up first.
  std::map<TemplatePresence, std::vector<std::string>> by_presence;
  for (const auto& [name, presence] : CheckTemplateFiles(names, images)) {
    by_presence[presence].push_back(name);
    std::optional<TemplateScore> score;
    // A file found under another letter case can still be scored. Missing and unreadable ones have
    // nothing to match, so their score and place stay blank.
    const bool usable = presence == TemplatePresence::Present || presence == TemplatePresence::OtherCase;
    if (frame && usable) {
      if (const auto file = TemplateFileIn(images, name)) score = ScoreTemplate(*frame, *file);
    }
    out << fmt::format("{:<40}  {:<10}  {}  {:.2f}\n", name, PresenceText(presence), ScoreCells(score),
                       TemplateThreshold(name));
  }

  // References into a std::map stay valid when other keys are added, so the later by_presence[...]
  // lookups cannot break these three.
  const auto& missing = by_presence[TemplatePresence::Missing];
  const auto& other_case = by_presence[TemplatePresence::OtherCase];
  const auto& unreadable = by_presence[TemplatePresence::Unreadable];
  out << fmt::format("共{}个模板: 存在{}个, 缺失{}个, 大小写不同{}个, 无法读取{}个.\n", names.size(),
                     by_presence[TemplatePresence::Present].size(), missing.size(), other_case.size(),
                     unreadable.size());
  std::vector<std::string> to_rename, shared;
  for (const std::string& name : other_case) {
    // Compared against the names present as written, since those are the ones a rename could lose.
    // The name found is shown in brackets after the one that must keep its file as it is.
    if (const auto other = ReliedOnBy(name, images, by_presence[TemplatePresence::Present]))
      shared.push_back(fmt::format("{} ({})", name, *other));
    else
      to_rename.push_back(name);
  }
  if (!to_rename.empty()) {
    out << fmt::format(
        "大小写不同 (程序仍能找到, 但复制到区分大小写的系统或压缩包时可能找不到, 请按名称改正文件名): {}\n",
        Joined(to_rename));
  }
  if (!shared.empty()) {
    out << fmt::format("大小写不同, 但程序也以文件现有的写法使用它 (括号中), 请勿改名: {}\n", Joined(shared));
  }
  if (!missing.empty())
    out << fmt::format("缺失 (请用模板工具截取, 存为 resources/images/<模板名>.png): {}\n", Joined(missing));
  if (!unreadable.empty()) {
    out << fmt::format("无法读取 (文件为空、不完整或不是PNG图片, 请用模板工具重新截取): {}\n",
                       Joined(unreadable));
  }
  // A difference in letter case alone still gives 0, because the program finds such files.
  return missing.empty() && unreadable.empty() ? 0 : 1;
}

}  // namespace tarnell::app

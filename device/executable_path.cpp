#include "device/executable_path.h"

#include <QDir>
#include <QString>
#include <filesystem>

#include "common/utf8_path.h"

namespace tarnell::device {
using namespace tarnell::common;

namespace {

QString Normal(const std::string& path, PathRule rule) {
  QString text = QString::fromStdString(path);
  if (rule == PathRule::Windows) text.replace('\\', '/');
  return QDir::cleanPath(text);
}

Qt::CaseSensitivity CaseOf(PathRule rule) {
  return rule == PathRule::Windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

}  // namespace

bool SamePath(const std::string& a, const std::string& b, PathRule rule) {
  if (a.empty() || b.empty()) return false;
  return Normal(a, rule).compare(Normal(b, rule), CaseOf(rule)) == 0;
}

bool PathInside(const std::string& path, const std::string& folder, PathRule rule) {
  if (path.empty() || folder.empty()) return false;
  return Normal(path, rule).startsWith(Normal(folder, rule) + "/", CaseOf(rule));
}

bool SameExecutable(const std::string& a, const std::string& b, PathRule rule) {
  if (SamePath(a, b, rule)) return true;
  if (rule != kSystemPathRule || a.empty() || b.empty()) return false;
  std::error_code ignored;
  return std::filesystem::equivalent(Utf8Path(a), Utf8Path(b), ignored);
}

std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

std::string FolderOf(const std::string& path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string::npos ? "" : path.substr(0, separator);
}

}  // namespace tarnell::device

#include "panel/open_url.h"

#include <QProcess>
#include <QStringList>

#ifdef _WIN32
// shellapi.h builds on the types of windows.h, which must come first
// (a block of its own, so that sorting keeps the order).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>
#endif

namespace tarnell::panel {

std::optional<BrowserCommand> BrowserCommandFor(const std::string& url) {
#if defined(_WIN32)
  (void)url;
  return std::nullopt;
#elif defined(__APPLE__)
  return BrowserCommand{"open", {url}};
#else
  return BrowserCommand{"xdg-open", {url}};
#endif
}

bool OpenInBrowser(const std::string& url) {
#ifdef _WIN32
  const std::wstring wide = QString::fromStdString(url).toStdWString();
  const auto result = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
#else
  const std::optional<BrowserCommand> command = BrowserCommandFor(url);
  QStringList arguments;
  for (const std::string& argument : command->arguments) arguments << QString::fromStdString(argument);
  // Arguments go straight to the program, never through a shell.
  return QProcess::startDetached(QString::fromStdString(command->program), arguments);
#endif
}

}  // namespace tarnell::panel

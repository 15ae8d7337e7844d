#include "device/shell_words.h"

#include <algorithm>

namespace tarnell::device {

std::string QuotePosix(const std::string& word) {
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '\\' || c == '"' || c == '$' || c == '`') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::optional<std::string> QuoteWindows(const std::string& word) {
  const bool unsafe = std::any_of(word.begin(), word.end(), [](char c) {
    return c == '"' || c == '%' || (static_cast<unsigned char>(c) < 0x20);
  });
  if (unsafe) return std::nullopt;
  return "\"" + word + "\"";
}

std::optional<std::string> QuoteForShell(const std::string& word) {
#ifdef _WIN32
  return QuoteWindows(word);
#else
  return QuotePosix(word);
#endif
}

std::optional<std::string> AdbPortText(const nlohmann::ordered_json& port) {
  long long value = 0;
  if (port.is_number_integer()) {
    value = port.get<long long>();
  } else if (port.is_string()) {
    const auto& text = port.get_ref<const std::string&>();
    // Five digits hold every valid port and keep stoll from overflowing. Leading zeros count:
    // 00080 passes and comes out as 80, while 005037 is refused.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    value = std::stoll(text);
  } else {
    return std::nullopt;
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return std::to_string(value);
}

}  // namespace tarnell::device

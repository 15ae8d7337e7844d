#pragma once
// JSON text read within limits, so that no file or answer can make the parse
// (or the recursive copies and dumps of its result) run out of stack or memory.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarnell::common {

struct JsonLimits {
  std::uintmax_t max_bytes;
  int max_depth = 64;  // nested arrays and objects; the top level is the first
};

// A settings file is a few kilobytes, the catalogue tens, a manifest one.
inline constexpr JsonLimits kSettingsJsonLimits{1u << 20};
inline constexpr JsonLimits kCatalogueJsonLimits{4u << 20};
inline constexpr JsonLimits kManifestJsonLimits{1u << 20};

// Why a text could not be used, naming its source and where the fault is:
// "无法解析 config.json: 第3行第5列不是有效的JSON".
class JsonTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses `text`; beyond either limit nothing is parsed. `source` names the
// text in the error (a file or a web address). Throws JsonTextError.
nlohmann::ordered_json ParseJsonText(std::string_view text, const JsonLimits& limits,
                                     const std::string& source);

}  // namespace tarnell::common

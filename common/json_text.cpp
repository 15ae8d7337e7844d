/*
 * Turns JSON text into an ordered document, refusing oversized or blank text before the parser
 * runs and excessive nesting while it runs. Refusals go through one helper that throws
 * JsonTextError with the source's name; for a syntax fault, the parser's byte count is first
 * turned into a line and column.
 */
#include "common/json_text.h"

#include <fmt/format.h>

#include <algorithm>

namespace tarnell::common {

namespace {
using Json = nlohmann::ordered_json;

// Thrown from the parser's callback: it ends the parse before the next level is built.
struct TooDeep {};

struct TextPlace {
  std::size_t line = 1;
  std::size_t column = 1;  // in characters, as an editor counts them
};

TextPlace PlaceOf(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  TextPlace place;
  place.line += static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so a three-byte Chinese character moves the
  // column by one.
  for (std::size_t i = line_start; i < offset; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++place.column;
  return place;
}

std::string FaultAt(std::string_view text, std::size_t byte) {
  // The parser counts from 1 the byte it stopped at; past the end the text broke off.
  if (byte > text.size()) {
    const TextPlace end = PlaceOf(text, text.size());
    return fmt::format("内容在第{}行第{}列意外结束", end.line, end.column);
  }
  const TextPlace place = PlaceOf(text, byte == 0 ? 0 : byte - 1);
  return fmt::format("第{}行第{}列不是有效的JSON", place.line, place.column);
}

[[noreturn]] void Fail(const std::string& source, const std::string& fault) {
  throw JsonTextError(fmt::format("无法解析 {}: {}", source, fault));
}
}  // namespace

Json ParseJsonText(std::string_view text, const JsonLimits& limits, const std::string& source) {
  if (text.size() > limits.max_bytes) Fail(source, fmt::format("超过大小上限{}字节", limits.max_bytes));
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) Fail(source, "内容为空");
  const Json::parser_callback_t within_depth = [&limits](int depth, Json::parse_event_t event, Json&) {
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    // The parser reports depth 0 for the outermost bracket, so a limit of 64 admits depths 0 to 63
    // and stops at the 65th level.
    if (opens && depth >= limits.max_depth) throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(text, within_depth);
  } catch (const TooDeep&) {
    Fail(source, fmt::format("嵌套超过{}层", limits.max_depth));
  } catch (const Json::parse_error& e) {
    Fail(source, FaultAt(text, e.byte));
  }
}

}  // namespace tarnell::common

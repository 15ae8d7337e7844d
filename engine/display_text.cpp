/*
 * Turns a JSON value into log text. A top-level string is returned bare, while everything else
 * goes through a recursive walk that quotes strings and descends into arrays and objects in their
 * stored order.
 */
#include "engine/display_text.h"

#include <fmt/format.h>

namespace tarnell::engine {

namespace {

std::string FloatText(double value) {
  std::string text = fmt::format("{}", value);
  // A whole value gets a decimal part, so 2 prints as 2.0; text such as 1e+20, inf or nan already
  // holds one of these characters and stays as it is.
  if (text.find_first_of(".eninf") == std::string::npos) text += ".0";
  return text;
}

// Inside a container a text is quoted, as a list of names prints.
std::string NestedText(const nlohmann::ordered_json& value) {
  using Type = nlohmann::ordered_json::value_t;
  switch (value.type()) {
    case Type::string:
      return "'" + value.get<std::string>() + "'";
    case Type::array: {
      std::string text = "[";
      for (std::size_t i = 0; i < value.size(); ++i) text += (i ? ", " : "") + NestedText(value[i]);
      return text + "]";
    }
    case Type::object: {
      std::string text = "{";
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        text += (first ? "'" : ", '") + key + "': " + NestedText(member);
        first = false;
      }
      return text + "}";
    }
    case Type::boolean:
      return value.get<bool>() ? "True" : "False";
    case Type::null:
      return "None";
    case Type::number_float:
      return FloatText(value.get<double>());
    default:
      return value.dump();
  }
}

}  // namespace

std::string DisplayText(const nlohmann::ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : NestedText(value);
}

}  // namespace tarnell::engine

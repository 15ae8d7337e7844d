#pragma once
// "Inn"_tpl: a template name written in code, which also enters the list of
// names the program can ask for. Every literal registers itself before main,
// so a name added at a call site reaches the template tool without a copy
// kept anywhere else.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace tarnell::common {

// A string literal as a template argument.
template <std::size_t N>
struct FixedString {
  char text[N]{};
  constexpr FixedString(const char (&literal)[N]) { std::copy_n(literal, N, text); }
};

// Called during static initialisation only; always true.
bool RegisterTemplateName(const char* name);
// Every name written as "..."_tpl in the linked program, sorted, each once.
std::vector<std::string> RegisteredTemplateNames();

template <FixedString Name>
struct RegisteredTemplate {
  static inline const bool registered = RegisterTemplateName(Name.text);
};

// Usable in constant expressions (tables of names): the registration is the
// dynamic initialisation of the member named here, which the mention alone
// makes part of the program.
template <FixedString Name>
constexpr const char* operator""_tpl() {
  static_cast<void>(&RegisteredTemplate<Name>::registered);
  return Name.text;
}

}  // namespace tarnell::common

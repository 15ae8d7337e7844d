#pragma once
// The template names the program can ask for, gathered from where the program
// keeps them: the names written in code ("..."_tpl), the skill tables, and the
// quest catalogue's targets, steps, dialog options, stop symbols and spell
// sequences. The template tool lists these; nothing here is a copy.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tarnell::engine {

// Every template name the program can ask for, sorted, each once. Catalogue
// members of the wrong kind add no names (loading that quest reports them).
std::vector<std::string> TemplateNamesAskedFor(const nlohmann::ordered_json& catalogue);

// The names one catalogue entry asks for (targets, Edge-of-Town steps, dialog
// options, stop symbols, spell sequences), sorted, each once.
std::vector<std::string> TemplateNamesOfQuest(const nlohmann::ordered_json& entry);

// The acceptance threshold the program's checks use for this template.
double TemplateThreshold(const std::string& name);

}  // namespace tarnell::engine

#pragma once
// Template names become paths under resources/images; no name may lead out of it.
#include <string>
#include <string_view>

namespace tarnell::common {

// True for a relative name of "/"-separated parts that are neither empty, "."
// nor "..", without "\\", ":" (a Windows drive or stream) or a NUL.
bool IsTemplateNameInside(std::string_view name);

// The name, or std::invalid_argument saying it leaves resources/images.
const std::string& CheckedTemplateName(const std::string& name);

}  // namespace tarnell::common

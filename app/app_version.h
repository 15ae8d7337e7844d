#pragma once

namespace tarnell::app {

// Handed to the panel (title, change-log check) and to the updater.
inline constexpr const char* kVersion = "1.7.13";

}  // namespace tarnell::app

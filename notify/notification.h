#pragma once
#include <string>

namespace tarnell::notify {

// One event a run tells its user of: a short title and the message.
struct Notification {
  std::string title;
  std::string message;
};

}  // namespace tarnell::notify

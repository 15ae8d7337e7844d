#pragma once
// One webhook POST, blocking the calling thread: it runs its own network
// manager in a local event loop (the process must have a QCoreApplication).
#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "notify/webhook_request.h"

namespace tarnell::notify {

// Absent when the server answered 2xx; otherwise what went wrong. The whole
// exchange ends after `limit` at the latest, and within 0.1 s of `cancel`
// becoming true. Only http and https addresses are sent to.
std::optional<std::string> PostWebhook(const std::string& url, const WebhookRequest& request,
                                       std::chrono::milliseconds limit, const std::atomic<bool>& cancel);

}  // namespace tarnell::notify

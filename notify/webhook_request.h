#pragma once
// What a webhook is sent: the body template filled in, and its content type.
#include <string>

#include "notify/notification.h"

namespace tarnell::notify {

struct WebhookRequest {
  std::string body;
  std::string content_type;
};

// {title} and {message} replaced. A template that is JSON once they are empty
// gets them escaped for a JSON string and goes as application/json; any other
// is plain text, sent as it reads.
WebhookRequest FillWebhookBody(const std::string& body_template, const Notification& notification);

// The address as the log may show it: scheme and host, never the path or
// query that carry a token.
std::string AddressForLog(const std::string& url);

}  // namespace tarnell::notify

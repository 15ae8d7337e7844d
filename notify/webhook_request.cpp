/*
 * Turns a notification into the body and content type of a POST, and shortens an address for the
 * log. One test of the template as JSON decides both the escaping and the content type, so the two
 * always agree.
 */
#include "notify/webhook_request.h"

#include <QUrl>
#include <nlohmann/json.hpp>

namespace tarnell::notify {

namespace {

// The text as the inside of a JSON string, without the quotes.
std::string JsonEscaped(const std::string& text) {
  // Bytes that are not valid UTF-8 become the replacement character; with the default handler dump
  // would throw.
  const std::string quoted =
      nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return quoted.substr(1, quoted.size() - 2);
}

std::string Filled(const std::string& body_template, const std::string& title, const std::string& message) {
  std::string body;
  // One pass over the template: inserted text is not scanned again, so a title that contains
  // "{message}" stays as it was written.
  for (std::size_t at = 0; at < body_template.size();) {
    if (body_template.compare(at, 7, "{title}") == 0) {
      body += title;
      at += 7;
    } else if (body_template.compare(at, 9, "{message}") == 0) {
      body += message;
      at += 9;
    } else {
      body += body_template[at++];
    }
  }
  return body;
}

// JSON with its placeholders as empty texts: "{title}: {message}" is not.
bool IsJsonTemplate(const std::string& body_template) {
  return nlohmann::json::accept(Filled(body_template, "", ""));
}

}  // namespace

WebhookRequest FillWebhookBody(const std::string& body_template, const Notification& notification) {
  if (IsJsonTemplate(body_template))
    return {Filled(body_template, JsonEscaped(notification.title), JsonEscaped(notification.message)),
            "application/json"};
  return {Filled(body_template, notification.title, notification.message), "text/plain; charset=utf-8"};
}

std::string AddressForLog(const std::string& url) {
  const QUrl address(QString::fromStdString(url));
  // The bad address itself is not echoed.
  if (!address.isValid() || address.host().isEmpty()) return "(无效地址)";
  return (address.scheme() + "://" + address.host()).toStdString();
}

}  // namespace tarnell::notify

// What a webhook is sent, and what of its address the log may show.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/farm_config.h"
#include "notify/webhook_request.h"

namespace tarnell::notify {
namespace {

struct BodyCase {
  const char* name;
  std::string body_template;
  std::string expected_body;
  std::string content_type;
};

class WebhookBody : public ::testing::TestWithParam<BodyCase> {};

const Notification kAwkward{"Tarnell: \"卡住了\"", "第1行\n第2行\\ {message} {title}"};

TEST_P(WebhookBody, FillsTheTemplateOnceAndEscapesForJson) {
  const WebhookRequest request = FillWebhookBody(GetParam().body_template, kAwkward);
  EXPECT_EQ(request.body, GetParam().expected_body);
  EXPECT_EQ(request.content_type, GetParam().content_type);
  if (request.content_type == "application/json") {
    EXPECT_TRUE(nlohmann::json::accept(request.body)) << request.body;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Templates, WebhookBody,
    ::testing::Values(BodyCase{"Plain", common::kPlainWebhookBody,
                               "Tarnell: \"卡住了\": 第1行\n第2行\\ {message} {title}",
                               "text/plain; charset=utf-8"},
                      BodyCase{"Content", common::kContentWebhookBody,
                               R"({"content": "Tarnell: \"卡住了\"\n第1行\n第2行\\ {message} {title}"})",
                               "application/json"},
                      BodyCase{"Text", common::kTextWebhookBody,
                               R"({"text": "Tarnell: \"卡住了\"\n第1行\n第2行\\ {message} {title}"})",
                               "application/json"},
                      BodyCase{"JsonAfterBlanks", "\n  [\"{title}\"]", "\n  [\"Tarnell: \\\"卡住了\\\"\"]",
                               "application/json"},
                      BodyCase{"NoPlaceholders", "ping", "ping", "text/plain; charset=utf-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebhookAddress, TheLogSeesSchemeAndHostOnly) {
  EXPECT_EQ(AddressForLog("https://hooks.example.com/services/T000/B000/s3cr3t?token=abc"),
            "https://hooks.example.com");
  EXPECT_EQ(AddressForLog("http://user:pass@127.0.0.1:8080/push/s3cr3t"), "http://127.0.0.1");
  EXPECT_EQ(AddressForLog("not an address"), "(无效地址)");
}

}  // namespace
}  // namespace tarnell::notify

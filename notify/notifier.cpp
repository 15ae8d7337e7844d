/*
 * Queues notifications and sends them one at a time from a worker thread. Post stores each event
 * with the webhook of that moment, Serve takes it out, and Send tries it until it succeeds, runs
 * out of attempts or the notifier closes. The mutex guards the queue, the target and the sending
 * flag; it is not held during a send.
 */
#include "notify/notifier.h"

#include <fmt/format.h>

#include "common/log.h"
#include "notify/webhook_post.h"
#include "notify/webhook_request.h"

namespace tarnell::notify {

// The thread starts while the members are being built, so thread_ must stay declared last.
Notifier::Notifier(SendPolicy policy) : policy_(policy), thread_([this] { Serve(); }) {}

Notifier::~Notifier() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

void Notifier::SetWebhook(WebhookTarget target) {
  std::lock_guard lock(mutex_);
  target_ = std::move(target);
}

void Notifier::Post(Notification notification, SendDone done) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= policy_.capacity) {
      LOG_DEBUG(fmt::format("通知队列已满, 丢弃最早的通知: {}", queue_.front().notification.title));
      queue_.pop_front();
    }
    queue_.push_back({std::move(notification), target_, std::move(done)});
  }
  changed_.notify_all();
}

void Notifier::Serve() {
  for (;;) {
    Item item;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      if (closing_) return;
      item = std::move(queue_.front());
      queue_.pop_front();
      // Set under the same lock as the removal, so Idle cannot see an empty queue before the send
      // is marked.
      sending_ = true;
    }
    const std::optional<std::string> failure = Send(item);
    // Runs without the lock, so the callback may call Post; Idle stays false until it returns.
    if (item.done) item.done(failure);
    std::lock_guard lock(mutex_);
    sending_ = false;
  }
}

bool Notifier::Idle() {
  std::lock_guard lock(mutex_);
  return queue_.empty() && !sending_;
}

std::optional<std::string> Notifier::Send(const Item& item) {
  if (item.target.url.empty()) return std::nullopt;
  const WebhookRequest request = FillWebhookBody(item.target.body_template, item.notification);
  std::optional<std::string> failure;
  // Two retries mean three attempts: with the default policy at most about 3 x 10 s plus 2 x 3 s,
  // 36 s.
  for (int attempt = 0; attempt <= policy_.retries; ++attempt) {
    if (attempt > 0 && !PauseBeforeRetry()) return "已取消";
    failure = PostWebhook(item.target.url, request, policy_.limit, closing_);
    if (!failure) {
      LOG_DEBUG(fmt::format("通知已发送到{}: {}", AddressForLog(item.target.url), item.notification.title));
      return std::nullopt;
    }
    if (closing_) return failure;
  }
  LOG_INFO(fmt::format("通知\"{}\"未能发送到{}, 已放弃: {}", item.notification.title,
                       AddressForLog(item.target.url), *failure));
  return failure;
}

bool Notifier::PauseBeforeRetry() {
  std::unique_lock lock(mutex_);
  // A Post also wakes this wait, but the predicate lets only closing cut the pause short.
  return !changed_.wait_for(lock, policy_.pause, [this] { return closing_.load(); });
}

}  // namespace tarnell::notify

#pragma once
// Sends notifications on a thread of its own, so that no run and no window
// ever waits for a push server: Post only queues. Each send has a hard limit,
// a failed one is tried again twice after a pause and then dropped with one
// log line; a full queue drops its oldest event.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "notify/notification.h"

namespace tarnell::notify {

struct WebhookTarget {
  std::string url;  // empty: no webhook
  std::string body_template;
};

struct SendPolicy {
  std::chrono::milliseconds limit{10000};
  int retries = 2;
  std::chrono::milliseconds pause{3000};
  std::size_t capacity = 50;
};

// How one event's sending ended: absent when it went out, else why not.
using SendDone = std::function<void(const std::optional<std::string>& failure)>;

class Notifier {
 public:
  explicit Notifier(SendPolicy policy = {});
  // Drops what is still queued and ends a send in progress within 0.1 s.
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // Events posted from now on go to this webhook.
  void SetWebhook(WebhookTarget target);
  // Never waits. `done` runs on the notifier's thread once the event is sent
  // or given up; an event with no webhook set is done at once, one dropped
  // from a full queue never.
  void Post(Notification notification, SendDone done = {});
  // True when nothing is queued and no send is under way.
  bool Idle();

 private:
  struct Item {
    Notification notification;
    WebhookTarget target;
    SendDone done;
  };
  void Serve();
  std::optional<std::string> Send(const Item& item);
  // Sleeps `pause` unless the notifier is being destroyed; false then.
  bool PauseBeforeRetry();

  const SendPolicy policy_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> queue_;
  bool sending_ = false;
  WebhookTarget target_;
  std::atomic<bool> closing_{false};
  std::thread thread_;
};

}  // namespace tarnell::notify

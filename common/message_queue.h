#pragma once
// The one channel into the UI thread: any thread posts, the controller takes
// one message per poll.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tarnell::common {

struct FarmConfig;

// Empty, a text (error messages, script paths), a byte count, a release
// manifest, or a run's settings record.
using MessageValue = std::variant<std::monostate, std::string, std::int64_t, nlohmann::ordered_json,
                                  std::shared_ptr<FarmConfig>>;

struct Message {
  std::string command;
  MessageValue value;
};

class MessageQueue {
 public:
  void Put(Message message) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(message));
  }
  void Put(std::string command, MessageValue value = {}) {
    Put(Message{std::move(command), std::move(value)});
  }
  // Never waits; absent when the queue is empty.
  std::optional<Message> TryTake() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    Message m = std::move(items_.front());
    items_.pop_front();
    return m;
  }
  std::size_t Size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<Message> items_;
};

}  // namespace tarnell::common

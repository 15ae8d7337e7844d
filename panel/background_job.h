#pragma once
// Work on a short-lived thread of its own whose result is handed to the UI
// thread. The thread is detached: a window closed meanwhile detaches its
// UiPost, and the late result is dropped instead of touching it.
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "common/log.h"
#include "panel/ui_post.h"

namespace tarnell::panel {

// A failure of `work` is logged at ERROR and `done` is not called.
template <typename Result>
void RunInBackground(std::shared_ptr<UiPost> post, std::function<Result()> work,
                     std::function<void(Result)> done) {
  std::thread([post = std::move(post), work = std::move(work), done = std::move(done)]() mutable {
    try {
      auto result = std::make_shared<Result>(work());
      post->Post([done = std::move(done), result] { done(std::move(*result)); });
    } catch (const std::exception& e) {
      LOG_ERROR(e.what());
    } catch (...) {
      LOG_ERROR("后台任务异常终止");
    }
  }).detach();
}

}  // namespace tarnell::panel

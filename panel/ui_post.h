#pragma once
// Hands work to the UI thread without waiting for it. Shared by whatever may
// outlive the panel (log outputs, a run's finishing callback): once detached,
// posted work is dropped instead of touching a destroyed widget.
#include <functional>
#include <mutex>

class QObject;

namespace tarnell::panel {

class UiPost {
 public:
  // `target` lives on the UI thread; work runs there, in posting order.
  explicit UiPost(QObject* target) : target_(target) {}

  // Any thread; returns at once. False once detached.
  bool Post(std::function<void()> work);
  // UI thread, before the target is destroyed.
  void Detach();

 private:
  std::mutex mutex_;
  QObject* target_;
};

}  // namespace tarnell::panel

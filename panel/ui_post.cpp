#include "panel/ui_post.h"

#include <QMetaObject>
#include <QObject>

namespace tarnell::panel {

bool UiPost::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (target_ == nullptr) return false;
  // Queued even on the UI thread itself, so records from all threads keep one order.
  QMetaObject::invokeMethod(target_, std::move(work), Qt::QueuedConnection);
  return true;
}

void UiPost::Detach() {
  std::lock_guard lock(mutex_);
  target_ = nullptr;
}

}  // namespace tarnell::panel

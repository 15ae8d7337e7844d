/*
 * Polls `alive` every 10 ms against a steady clock, so changes to the system time don't alter the
 * limits.
 */
#include "app/run_end_wait.h"

#include <fmt/format.h>

#include <thread>

#include "common/log.h"

namespace tarnell::app {

bool WaitForRunEnd(const std::function<bool()>& alive, const RunEndWait& limits) {
  const auto start = std::chrono::steady_clock::now();
  bool reported = false;
  while (alive()) {
    const auto waited = std::chrono::steady_clock::now() - start;
    // Checked only while the run is alive, so a run found ended counts as success even past the
    // limit.
    if (waited >= limits.give_up_after) {
      LOG_ERROR(fmt::format(fmt::runtime(limits.gave_up_text),
                            std::chrono::duration<double>(limits.give_up_after).count()));
      return false;
    }
    if (!reported && waited >= limits.report_after) {
      LOG_INFO(limits.waiting_text);
      reported = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace tarnell::app

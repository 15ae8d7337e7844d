#include "vision/task_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <opencv2/core/utility.hpp>
#include <thread>

namespace tarnell::vision {

namespace {
// The transforms come in at most eight parts at a time.
constexpr int kMaxThreads = 8;

// One caller's tasks; lives on its stack until every thread has left it.
struct Job {
  const std::function<void(int)>* task;
  int count;
  std::atomic<int> next{0};
  // Guarded by the pool's mutex:
  int unfinished;
  int attached = 0;  // pool threads working on it
  std::exception_ptr error;
};

class TaskPool {
 public:
  explicit TaskPool(int workers) {
    for (int i = 0; i < workers; ++i) std::thread([this] { Serve(); }).detach();
  }

  // False when another caller's job is running.
  bool TryRun(int n, const std::function<void(int)>& task) {
    std::unique_lock running(job_mutex_, std::try_to_lock);
    if (!running.owns_lock()) return false;
    Job job{&task, n, {}, n, 0, nullptr};
    {
      std::lock_guard lock(mutex_);
      current_ = &job;
      ++generation_;
    }
    wake_.notify_all();
    Work(job);
    {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [&] { return job.unfinished == 0 && job.attached == 0; });
      current_ = nullptr;
    }
    if (job.error) std::rethrow_exception(job.error);
    return true;
  }

 private:
  void Serve() {
    std::uint64_t seen = 0;
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
        job = current_;
        if (!job) continue;
        ++job->attached;
      }
      Work(*job);
      std::lock_guard lock(mutex_);
      if (--job->attached == 0 && job->unfinished == 0) done_.notify_all();
    }
  }

  // Takes tasks of `job` until none is left.
  void Work(Job& job) {
    int finished = 0;
    std::exception_ptr error;
    for (int i; (i = job.next.fetch_add(1)) < job.count;) {
      try {
        (*job.task)(i);
      } catch (...) {
        if (!error) error = std::current_exception();
      }
      ++finished;
    }
    if (finished == 0) return;
    std::lock_guard lock(mutex_);
    if (error && !job.error) job.error = error;
    job.unfinished -= finished;
    if (job.unfinished == 0 && job.attached == 0) done_.notify_all();
  }

  std::mutex job_mutex_;  // held by the caller whose job runs
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::uint64_t generation_ = 0;
  Job* current_ = nullptr;
};

TaskPool& Pool() {
  // Never destroyed: its threads wait on it until the process ends.
  // As many threads as OpenCV would use: it counts the cores this process
  // may run on (affinity, container limits) and follows cv::setNumThreads.
  static TaskPool& pool = *new TaskPool(std::clamp(cv::getNumThreads(), 1, kMaxThreads) - 1);
  return pool;
}
}  // namespace

void RunTasks(int n, const std::function<void(int)>& task) {
  if (n <= 0) return;
  if (n > 1 && Pool().TryRun(n, task)) return;
  for (int i = 0; i < n; ++i) task(i);
}

}  // namespace tarnell::vision

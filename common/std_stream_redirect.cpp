/*
 * Puts the write ends of two pipes in place of descriptors 1 and 2 and turns what arrives at the
 * read ends into log records, with one thread per pipe. Redirecting and restoring share one state
 * under its mutex, and a failure on the second stream undoes the first. Restoring puts the saved
 * descriptor back, which closes this process's write end; the reader then meets the end of the
 * file, flushes and finishes.
 */
#include "common/std_stream_redirect.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "common/log_output.h"
#include "common/logger_stream.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarnell::common {

namespace {

#ifdef _WIN32
int DupFd(int fd) { return _dup(fd); }
int Dup2Fd(int from, int to) {
  const int result = _dup2(from, to);
  // Code that writes through the Win32 handles must reach the pipe as well.
  if (result == 0 && (to == 1 || to == 2))
    SetStdHandle(to == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE,
                 reinterpret_cast<HANDLE>(_get_osfhandle(to)));
  return result;
}
bool MakePipe(int fds[2]) { return _pipe(fds, 65536, _O_BINARY | _O_NOINHERIT) == 0; }
long ReadFd(int fd, char* buffer, unsigned size) { return _read(fd, buffer, size); }
void WriteFd(int fd, const char* data, std::size_t size) { _write(fd, data, static_cast<unsigned>(size)); }
void CloseFd(int fd) { _close(fd); }
// The CRT buffers a line-buffered stream fully; unbuffered keeps lines prompt.
void MakeStdoutPrompt() { std::setvbuf(stdout, nullptr, _IONBF, 0); }
#else
int DupFd(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }
// dup2 gives the new descriptor on success where _dup2 gives 0, so the result is mapped to 0 for
// the shared callers.
int Dup2Fd(int from, int to) { return dup2(from, to) < 0 ? -1 : 0; }
// Close-on-exec keeps the raw pipe ends out of child processes. The copy that dup2 puts on 1 or 2
// lacks the flag, so children still write into the pipe.
bool MakePipe(int fds[2]) { return pipe2(fds, O_CLOEXEC) == 0; }
long ReadFd(int fd, char* buffer, unsigned size) {
  long n;
  do n = read(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  return n;
}
void WriteFd(int fd, const char* data, std::size_t size) {
  // write may take only a part: if 60 of 100 bytes went out, the next pass sends the other 40.
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}
void CloseFd(int fd) { close(fd); }
void MakeStdoutPrompt() { std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); }
#endif

// One redirected descriptor: its saved original and the thread draining the pipe.
struct Redirected {
  Redirected(int descriptor, LogLevel stream_level) : fd(descriptor), level(stream_level), own(descriptor) {}
  int fd;
  LogLevel level;
  // Read without the state's lock: the drain threads' error reports use it while
  // a restore waits for them.
  std::atomic<int> own;
  int saved = -1;
  std::thread reader;
  std::future<void> drained;
};

struct State {
  std::mutex mutex;
  bool active = false;
  Redirected out{1, LogLevel::Debug};
  Redirected err{2, LogLevel::Error};
};

State& TheState() {
  // Never deleted, so the exit handler and a detached reader cannot meet a destroyed state.
  static State* state = new State;
  return *state;
}

void Drain(int read_end, LogLevel level, std::promise<void> done) {
  LoggerStream stream(level);
  char buffer[4096];
  for (long n; (n = ReadFd(read_end, buffer, sizeof buffer)) > 0;) stream.Write(std::string_view(buffer, n));
  stream.Flush();
  CloseFd(read_end);
  // Signalled last: once the future is ready, the text is flushed and the read end closed, so a
  // join returns almost at once.
  done.set_value();
}

bool Redirect(Redirected& r) {
  int fds[2];
  if (!MakePipe(fds)) return false;
  // The original must be duplicated before Dup2Fd replaces it, or nothing could bring it back.
  r.saved = DupFd(r.fd);
  if (r.saved < 0 || Dup2Fd(fds[1], r.fd) != 0) {
    if (r.saved >= 0) CloseFd(r.saved);
    r.saved = -1;
    CloseFd(fds[0]);
    CloseFd(fds[1]);
    return false;
  }
  // r.fd is now the write end. This extra copy would keep the pipe open after a restore, and the
  // reader would never see its end.
  CloseFd(fds[1]);
  r.own = r.saved;
  std::promise<void> done;
  r.drained = done.get_future();
  r.reader = std::thread(Drain, fds[0], r.level, std::move(done));
  return true;
}

void Restore(Redirected& r) {
  if (r.saved < 0) return;
  Dup2Fd(r.saved, r.fd);
  // Switched back before the duplicate is closed, so later callers do not get a closed descriptor.
  r.own = r.fd;
  CloseFd(r.saved);
  r.saved = -1;
}

// A child process that inherited the pipe keeps it open; don't wait for it past the deadline.
void FinishDrain(Redirected& r, std::chrono::steady_clock::time_point deadline) {
  if (!r.reader.joinable()) return;
  // A detached reader touches nothing of r: it has its own stream, buffer and pipe end.
  if (r.drained.wait_until(deadline) == std::future_status::ready)
    r.reader.join();
  else
    r.reader.detach();
}

void FlushStdio() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
}
}  // namespace

void RedirectStandardStreams() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  if (state.active) return;
  // Text still buffered was written before the redirection and belongs to the old descriptors.
  FlushStdio();
  if (!Redirect(state.out)) return;
  if (!Redirect(state.err)) {
    Restore(state.out);
    FinishDrain(state.out, std::chrono::steady_clock::now() + std::chrono::seconds(2));
    return;
  }
  MakeStdoutPrompt();
  state.active = true;
  static std::once_flag at_exit;
  std::call_once(at_exit, [] { std::atexit(RestoreStandardStreams); });
}

void RestoreStandardStreams() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  if (!state.active) return;
  // Flushed while the pipes are still in place, so buffered text reaches the log.
  FlushStdio();
  Restore(state.out);
  Restore(state.err);
  // One deadline for both streams: the wait is two seconds in total, not two for each.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  FinishDrain(state.out, deadline);
  FinishDrain(state.err, deadline);
  state.active = false;
}

int OwnStdoutFd() { return TheState().out.own; }

int OwnStderrFd() { return TheState().err.own; }

void WriteToOwnStderr(const std::string& text) {
  const std::string line = text + "\n";
  WriteFd(OwnStderrFd(), line.data(), line.size());
}

}  // namespace tarnell::common

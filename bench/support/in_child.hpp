// Runs a measurement in a forked child process, so each run grows a heap of its own, and hands
// its trivially copyable figures back through a pipe.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <type_traits>

namespace orvane::bench {

// `measure` returns std::optional<T>; nothing when it or the child fails.
template <class T, class Measure>
std::optional<T> measure_in_child(Measure&& measure) {
  static_assert(std::is_trivially_copyable_v<T>);
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(fds[0]);
    const std::optional<T> figures = measure();
    const T out = figures.value_or(T{});
    (void)!::write(fds[1], &out, sizeof out);
    ::_exit(figures ? 0 : 1);
  }
  ::close(fds[1]);
  T out{};
  const bool got = ::read(fds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace orvane::bench

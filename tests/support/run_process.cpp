// Child processes for tests: fork, exec, pipes, optional pseudo-terminal, timeout.
#include "support/run_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

// Runs one child from a single thread: pipes and the optional terminal are opened first, then the
// child is forked, and one poll loop feeds its input and drains both outputs until they close or
// the deadline passes. Only then is the child reaped and its status translated. A setup step that
// fails returns early with the default status of -1.
extern char** environ;

namespace orvane::test {

namespace {

// Reads the current flags first so that they survive. Without O_NONBLOCK a large write could block
// the parent while the child itself waits for its output to be read.
void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::vector<std::string> child_environment(const ProcessOptions& options) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    // Splits at the first '=', so a value may contain more of them; an entry without one is
    // dropped.
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : options.env) {
    if (value) vars[name] = *value;
    else vars.erase(name);
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  ProcessResult result;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return result;
  int err_parent = -1, err_child = -1;
  if (options.stderr_on_terminal) {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    err_parent = posix_openpt(O_RDWR | O_NOCTTY);
    if (err_parent < 0 || grantpt(err_parent) != 0 || unlockpt(err_parent) != 0) return result;
    err_child = open(ptsname(err_parent), O_RDWR | O_NOCTTY);
    if (err_child < 0) return result;
  } else {
    if (pipe(err_pipe) != 0) return result;
    err_parent = err_pipe[0];
    err_child = err_pipe[1];
  }

  // The pointer arrays refer into env and argv, which must stay unchanged until execve. Building
  // them before fork leaves the child no memory to allocate.
  std::vector<std::string> env = child_environment(options);
  std::vector<char*> cargv, cenv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
  cenv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_child, 2);
    // The child must drop its copy of the stdin write end, or it would never see end of input.
    close(in_pipe[0]), close(in_pipe[1]), close(out_pipe[0]), close(out_pipe[1]);
    close(err_parent), close(err_child);
    // _exit skips the exit handlers and stream buffers copied from the parent. Status 126 means
    // the folder change failed, 127 that the program could not be started; execve does not search
    // PATH.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(cargv[0], cargv.data(), cenv.data());
    _exit(127);
  }
  // While the parent held these write ends, reading the outputs would never reach their end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_child);
  int in_fd = in_pipe[1];
  set_nonblocking(in_fd);
  set_nonblocking(out_pipe[0]);
  set_nonblocking(err_parent);

  std::size_t written = 0;
  if (options.stdin_text.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int out_fd = out_pipe[0];
  int err_fd = err_parent;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeout_seconds);
  char buf[65536];
  // Unsent input alone does not keep the loop going; only the two outputs do.
  while (out_fd >= 0 || err_fd >= 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3];
    int n = 0;
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    // The cast rounds down, so the added 1 keeps a remainder of 0.4 ms from becoming a zero wait
    // that spins.
    const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1;
    if (poll(fds, n, ms) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        const ssize_t w = write(in_fd, options.stdin_text.data() + written, options.stdin_text.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A full pipe keeps the rest for the next round; any other error counts the input as done,
        // so it is closed below.
        if (w < 0 && errno != EAGAIN) written = options.stdin_text.size();
        if (written >= options.stdin_text.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      const ssize_t r = read(fds[i].fd, buf, sizeof buf);
      if (r > 0) {
        (fds[i].fd == out_fd ? result.out : result.err).append(buf, static_cast<std::size_t>(r));
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        // A pseudo-terminal reports EIO once the child has closed it.
        close(fds[i].fd);
        (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
      }
    }
  }
  // Reached with open descriptors after a timeout or a failed poll, or when the child left input
  // unread.
  if (in_fd >= 0) close(in_fd);
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus)) result.status = 128 + WTERMSIG(wstatus);
  if (options.stderr_on_terminal) {
    // The terminal turns "\n" into "\r\n".
    std::string clean;
    // Drops every '\r', including those the child wrote itself.
    for (char c : result.err) {
      if (c != '\r') clean.push_back(c);
    }
    result.err = std::move(clean);
  }
  return result;
}

}  // namespace orvane::test

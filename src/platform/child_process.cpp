// Child processes through posix_spawn, which reports a failed start as an error.
#include "platform/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include <fmt/format.h>

// Runs one child from start to exit: builds its argument and environment arrays, queues the
// descriptor and folder changes, spawns it, reads its output if captured, then reaps it. Output is
// drained before the wait, because a child blocked on a full pipe would never exit. Pipes and
// spawn actions are released by destructors on every return path.
extern char** environ;

namespace orvane::platform {

namespace {

std::string os_error_text(int error) { return fmt::format("{} (os error {})", std::strerror(error), error); }

std::vector<std::string> child_environment_entries(const ChildCommand& command) {
  std::map<std::string, std::string> added;
  for (const auto& [name, value] : command.env) added[name] = value;
  std::vector<std::string> entries;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::size_t eq = entry.find('=');
    // An inherited entry whose name is overridden is left out, so the added value is the only one
    // under that name. Entries without "=" are passed on as they are.
    if (eq != std::string_view::npos && added.contains(std::string(entry.substr(0, eq)))) continue;
    entries.emplace_back(entry);
  }
  for (const auto& [name, value] : added) entries.push_back(name + "=" + value);
  return entries;
}

// Closes the descriptors it holds however the run ends.
struct PipeEnds {
  // Read and write end of the output pipe, then of the error pipe; -1 marks a slot with nothing to
  // close.
  int fds[4] = {-1, -1, -1, -1};
  ~PipeEnds() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void close_at(int i) {
    if (fds[i] >= 0) ::close(fds[i]);
    // Without this the destructor would close the number again, by then perhaps another file's.
    fds[i] = -1;
  }
};

struct SpawnActions {
  posix_spawn_file_actions_t actions;
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

// Reads both pipes until both are closed.
void drain_pipes(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a hangup may arrive alone, and the read then
      // returns 0 for end of file.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so the finished pipe no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

Result<ChildOutcome> run_child(const ChildCommand& command) {
  std::vector<std::string> argv_text;
  argv_text.reserve(command.args.size() + 1);
  argv_text.push_back(command.program);
  argv_text.insert(argv_text.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv;
  // Pointers are taken only once argv_text is complete, since a reallocation would leave them
  // dangling.
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = child_environment_entries(command);
  std::vector<char*> envp;
  for (std::string& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);

  SpawnActions spawn;
  PipeEnds pipes;
  const bool capture = command.output == ChildOutput::Capture;
  if (capture) {
    // Close-on-exec keeps the original pipe descriptors out of the child; the copies made by dup2
    // on 1 and 2 stay open.
    if (::pipe2(pipes.fds, O_CLOEXEC) != 0 || ::pipe2(pipes.fds + 2, O_CLOEXEC) != 0) {
      return fail(os_error_text(errno));
    }
    posix_spawn_file_actions_adddup2(&spawn.actions, pipes.fds[1], 1);
    posix_spawn_file_actions_adddup2(&spawn.actions, pipes.fds[3], 2);
  }
  posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
  if (!command.cwd.empty()) posix_spawn_file_actions_addchdir_np(&spawn.actions, command.cwd.c_str());

  pid_t pid = -1;
  const int started = ::posix_spawnp(&pid, command.program.c_str(), &spawn.actions, nullptr, argv.data(), envp.data());
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (started != 0) return fail(os_error_text(started));

  ChildOutcome outcome;
  if (capture) {
    // While this process holds a write end, the pipes never report end of file and drain_pipes
    // would not return.
    pipes.close_at(1);
    pipes.close_at(3);
    drain_pipes(pipes.fds[0], pipes.fds[2], outcome.out, outcome.err);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(os_error_text(errno));
  }
  // An exit with 3 gives 3; a child ended by signal 9 gives 137.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace orvane::platform

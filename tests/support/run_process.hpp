// Runs a program as a child process and captures its streams and status.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

struct ProcessResult {
  int status = -1;        // exit status, or 128 + signal number
  std::string out;        // standard output
  std::string err;        // standard error
  bool timed_out = false;
};

struct ProcessOptions {
  std::string stdin_text;
  // Variables to set (a value) or remove (nullopt) on top of the current environment.
  std::map<std::string, std::optional<std::string>> env;
  std::string cwd;        // empty: the current directory
  bool stderr_on_terminal = false;  // standard error is a pseudo-terminal
  double timeout_seconds = 30;
};

// `argv[0]` is the program path.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});

#ifdef ORVANE_LS_BINARY
// Runs the orvane_ls executable with `args` (program path added).
inline ProcessResult run_orvane_ls(std::vector<std::string> args, const ProcessOptions& options = {}) {
  args.insert(args.begin(), ORVANE_LS_BINARY);
  return run_process(args, options);
}
#endif

}  // namespace orvane::test

// Running a program as a child process by its argument list (never through a
// shell), with added environment variables, a working folder and empty input.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.hpp"

namespace orvane::platform {

enum class ChildOutput {
  // The child writes to this process's standard output and error.
  Inherit,
  // Both streams are read into the outcome, together, so a full pipe never blocks.
  Capture,
};

struct ChildCommand {
  // Looked up in PATH when it holds no "/".
  std::string program;
  std::vector<std::string> args;
  // Set on top of this process's environment (a name given twice: the last value).
  std::vector<std::pair<std::string, std::string>> env;
  // Empty: this process's working folder.
  std::filesystem::path cwd;
  ChildOutput output = ChildOutput::Inherit;
};

struct ChildOutcome {
  // The exit status, or 128 plus the number of the signal that ended the child.
  int status = 0;
  // Empty unless captured.
  std::string out;
  std::string err;

  bool succeeded() const { return status == 0; }
};

// Starts the command and waits for it. A child that cannot be started (no such
// program, a working folder that cannot be entered) is a failure carrying the
// system's text, as "<text> (os error <n>)"; any exit status is an outcome.
Result<ChildOutcome> run_child(const ChildCommand& command);

}  // namespace orvane::platform

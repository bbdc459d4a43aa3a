// Test helpers: a fresh sandbox, plug-in texts made of a run body, reading the environment's
// globals, a test-only native that throws, and the print records caught from the log.
#pragma once

#include <lua.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/plugins/sandbox/sandbox.hpp"

namespace orvane::server::plugins::testing {

std::unique_ptr<Sandbox> new_sandbox();

// The outcome of a load as one text: "loaded <code>", "not a plugin: <message>" or "failed: <text>".
std::string load_outcome_text(const LoadOutcome& outcome);

// A plug-in whose run executes `body` (with the argument `ctx`).
std::string plugin_with_run(std::string_view body);

// Loads `plugin_with_run(body)` and runs it once with an empty table; the run's failure text or
// "ok". A failed load gives "load " and its outcome text.
std::string run_body(Sandbox& sandbox, std::string_view body);

// The global `name` of the sandbox environment as the interpreter's tostring of a string or
// number; "<type>" for other values.
std::string env_global(Sandbox& sandbox, const char* name);

// Puts `crash()` into the environment: a native function that throws platform::InvariantError
// with the message "injected failure".
void add_crashing_native(Sandbox& sandbox);

// Every log record written since the last call of either taker: "[LEVEL  target] message".
std::vector<std::string> take_log_records();

// The print records logged since the last call (each line without its log prefix).
std::vector<std::string> take_print_records();

}  // namespace orvane::server::plugins::testing

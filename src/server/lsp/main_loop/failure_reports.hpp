// Guarded units of work and the internal-error reports they queue for the user.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/guard.hpp"
#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {

struct InternalErrorReport {
  std::string phase;
  std::optional<std::filesystem::path> file;
  std::string message;
};

// Logs the failure and queues its report (thread-safe).
void queue_internal_error(InternalErrorReport report);
std::vector<InternalErrorReport> take_internal_errors();

// Runs `work`; a broken invariant (any exception) becomes nothing plus a queued
// report, and quarantines the file.
template <class F>
auto guard_unit(ServerState& state, const std::optional<std::filesystem::path>& file, std::string_view phase,
                F&& work) {
  using T = std::invoke_result_t<F&&>;
  auto body = [&] {
    if constexpr (std::is_void_v<T>) {
      std::forward<F>(work)();
      return std::monostate{};
    } else {
      return std::forward<F>(work)();
    }
  };
  using V = std::invoke_result_t<decltype(body)&>;
  auto result = platform::run_guarded(phase, body);
  if (result) return std::optional<V>(std::move(result).value());
  if (file) state.quarantined.insert(file->string());
  queue_internal_error({std::string(phase), file, result.failure().describe()});
  return std::optional<V>();
}

struct Connection;
// Shows the reports queued since the last call in one `window/showMessage`.
void report_internal_errors(const Connection& connection, const std::vector<std::filesystem::path>& roots);

}  // namespace orvane::server::lsp

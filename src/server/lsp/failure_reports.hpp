// The user's side of failure isolation: the once-per-turn window that summarises the queue
// `run_isolated` fills, and the error reply of a request whose handler failed.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/channel.hpp"
#include "server/lsp/jsonrpc.hpp"
#include "workspace/failure_isolation.hpp"

namespace orvane::server::lsp {

// What the main loop remembers between turns.
struct InternalErrorReportState {
  std::set<std::pair<std::optional<std::filesystem::path>, workspace::IsolationPhase>> reported;
  int windows_shown = 0;
};

inline constexpr int kMaxInternalErrorWindows = 5;
inline constexpr std::string_view kIssueTrackerAddress = "the orvane_ls issue tracker";

// The window text for these reports (taken from the queue), or nothing when none is new
// or the window budget is spent. Updates `state`.
std::optional<std::string> compose_internal_error_message(std::vector<workspace::InternalErrorReport> reports,
                                                          std::span<const std::filesystem::path> roots,
                                                          InternalErrorReportState& state);

// Once per turn: takes the queue and shows at most one error window on `client`.
void report_internal_errors(const platform::Sender<Message>& client,
                            std::span<const std::filesystem::path> roots, InternalErrorReportState& state);

// The file a request's or notification's params are about: the "uri" of the first of
// "textDocument", "item", "data" that is an object with a string "uri".
std::optional<std::filesystem::path> request_file_path(const nlohmann::json& params);

// The error reply of a request whose handler failed: code -32803, "orvane_ls hit an
// internal error answering {method}[ for {file}]; see the language server's log".
Response internal_error_reply(RequestId id, std::string_view method,
                              const std::optional<std::filesystem::path>& file);

// "window/showMessage" with a message type (1 error, 2 warning, 3 info, 4 log).
Message show_message(int type, std::string text);

}  // namespace orvane::server::lsp

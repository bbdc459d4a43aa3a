// Method tables of the notification and request dispatchers.
#pragma once

#include <variant>

#include "server/lsp/handlers/request_params.hpp"
#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// didOpen, didChange, didClose, didSave and the workspace notifications.
void dispatch_notification(LoopContext& ctx, const std::string& method, const Json& params);

// A result, or an error reply (params that do not decode, a refused rename).
using RequestAnswer = std::variant<Json, RequestFailure>;
// Prepares the requested document, then answers from the method's row; throws on a broken
// invariant (the caller guards it). Unknown methods give std::nullopt.
std::optional<RequestAnswer> dispatch_request(LoopContext& ctx, const std::string& method, const Json& params);

// Re-reads the workspace files and configuration, then reports configuration problems.
void rescan_workspace_from_disk(LoopContext& ctx);

}  // namespace orvane::server::lsp

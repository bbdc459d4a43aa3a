// Method tables of the notification and request dispatchers.
#pragma once

#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// didOpen, didChange, didClose, didSave and the workspace notifications.
void dispatch_notification(LoopContext& ctx, const std::string& method, const Json& params);
// The result of a request; throws on a broken invariant (the caller guards it).
// Unknown methods give std::nullopt (answered "method not found").
std::optional<Json> dispatch_request(LoopContext& ctx, const std::string& method, const Json& params);

// Re-reads the workspace files and configuration, then reports configuration problems.
void rescan_workspace_from_disk(LoopContext& ctx);

}  // namespace orvane::server::lsp

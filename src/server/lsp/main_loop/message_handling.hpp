// Handling one client message, or every queued one, on the main loop's thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// Runs the notification dispatcher under the failure guard.
void handle_notification(LoopContext& ctx, const Notification& n);
// Over 100 whole milliseconds: logged at warn level, else at debug level.
bool request_time_is_slow(std::chrono::nanoseconds elapsed);
void log_request_time(const std::string& method, std::chrono::nanoseconds elapsed);
// Answers one request, exactly once, and logs its time; a failure answers -32803 and
// queues a report.
void answer_request(LoopContext& ctx, const Request& r);
// Completion and signature help need the newest text analysed before they are answered.
void analyze_for_interactive_requests(LoopContext& ctx, const std::vector<Request>& requests);
// `shutdown` (answered here) and `exit` end the loop at once; any other message is
// left to the caller.
std::optional<LoopEnd> loop_end_for(LoopContext& ctx, const Message& message);
// Handles every queued message without waiting: notifications first, then requests.
// Set when `shutdown` was answered or `exit` arrived (the requests taken so far stay
// unanswered).
std::optional<LoopEnd> drain_pending_messages(LoopContext& ctx);
// One request per raised flag, in the order code lens, semantic tokens, inlay hints, diagnostics.
void send_refresh_requests(LoopContext& ctx, bool code_lens, bool semantic_tokens, bool inlay_hints,
                           bool diagnostics);
void send_progress(LoopContext& ctx, const Json& token, Json value);

}  // namespace orvane::server::lsp

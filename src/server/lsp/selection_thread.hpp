// Routing of incoming messages and the thread that answers selection ranges.
#pragma once

#include <optional>
#include <string>

#include "platform/channel.hpp"
#include "platform/result.hpp"
#include "server/lsp/jsonrpc.hpp"

namespace orvane::server::lsp {

// Selection-range requests go to the thread; copies of didOpen, didChange and
// didClose too; everything else is returned for the main loop, and so is a
// selection-range request once the thread is gone (the loop answers it empty).
std::optional<Message> route_incoming_message(const platform::Sender<Message>& selection, Message message);

// Starts `lsp-selection`; returns the sending end of its channel, or a failure beginning
// "spawn selection range thread" when the system refuses the thread.
platform::Result<platform::Sender<Message>> spawn_selection_thread(platform::Sender<Message> client);

// Body of `lsp-in-pump`: receive, route, forward in arrival order.
void input_pump_main(platform::Receiver<Message> incoming, platform::Sender<Message> main_loop,
                     platform::Sender<Message> selection);

}  // namespace orvane::server::lsp

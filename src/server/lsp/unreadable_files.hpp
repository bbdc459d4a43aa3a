// The once-per-turn report that tells the user about each unreadable (file, error) once.
#pragma once

#include <filesystem>
#include <span>

#include "platform/channel.hpp"
#include "server/lsp/jsonrpc.hpp"
#include "workspace/unreadable_files.hpp"

namespace orvane::server::lsp {

// Forgets reported entries that no longer hold, logs and shows the new ones in one
// "window/showMessage" (type 2), and remembers them in `reported`.
void report_unreadable_files(const platform::Sender<Message>& client, const workspace::UnreadableMap& unreadable,
                             workspace::UnreadableMap& reported, std::span<const std::filesystem::path> roots);

}  // namespace orvane::server::lsp

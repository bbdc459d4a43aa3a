// The resident set of an in-process server once its loop is idle and the allocator has purged.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <thread>
#include <variant>

#include "platform/memory_hooks.hpp"
#include "server/lsp/jsonrpc.hpp"
#include "support/peak_rss.hpp"

namespace orvane::bench {

// One more request round trip (answered after everything queued before it), then a pause for
// the allocator's delayed purge; nothing when the server stops answering before `deadline`.
template <class Client>
std::optional<std::size_t> settled_rss_kib(Client& client, server::lsp::RequestId id,
                                           std::chrono::steady_clock::time_point deadline) {
  namespace lsp = server::lsp;
  client.sender.send(lsp::Request{id, "textDocument/diagnostic", lsp::Json::object()});
  while (true) {
    auto message = client.receiver.recv_until(deadline);
    if (!message) return std::nullopt;
    if (auto* response = std::get_if<lsp::Response>(&*message); response && response->id == id) break;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  if (const auto* hooks = platform::memory_hooks(); hooks && hooks->collect_memory) hooks->collect_memory();
  return rss_kib();
}

}  // namespace orvane::bench

// What every request handler is given: the open documents, the server state, the client's
// flags and the position encoding, for one request.
#pragma once

#include <unordered_map>

#include "server/lsp/client_flags.hpp"
#include "server/lsp/main_loop/loop_context.hpp"
#include "server/lsp/position_encoding.hpp"

namespace orvane::server::lsp {

using OpenDocuments = std::unordered_map<std::string, OpenDocument>;

struct RequestContext {
  // The loop itself, for the rows that still answer over it.
  LoopContext& loop;
  const OpenDocuments& open_documents;
  ServerState& state;
  const ClientFlags& flags;
  // Positions count UTF-8 bytes rather than UTF-16 units.
  bool utf8 = false;

  static RequestContext of(LoopContext& loop) {
    return RequestContext{loop, loop.open_documents, loop.state, loop.flags, utf8_positions()};
  }
};

}  // namespace orvane::server::lsp

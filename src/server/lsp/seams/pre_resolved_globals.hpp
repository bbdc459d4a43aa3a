// Placeholder of the game-API stub store until the store itself exists.
#pragma once

#include <memory>

namespace orvane::server::lsp {

// The analysed global symbol table; for now only its empty form exists.
struct PreResolvedGlobals {
  static std::shared_ptr<const PreResolvedGlobals> empty() {
    static const auto store = std::make_shared<const PreResolvedGlobals>();
    return store;
  }
};

}  // namespace orvane::server::lsp

// The one shared store that knows only `_G`.
#include "server/lsp/seams/pre_resolved_globals.hpp"

#include <memory>

namespace orvane::server::lsp {

StoreRef empty_store() {
  static const StoreRef store = std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty());
  return store;
}

}  // namespace orvane::server::lsp

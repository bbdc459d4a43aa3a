// The one shared store that knows only `_G`.
#include "workspace/globals/pre_resolved_globals.hpp"

#include <memory>

namespace orvane::workspace {

// Creates the `_G` store on the first call and shares it from then on. A store with editor state
// is instead a fresh copy, so the base and its other readers keep their own texts and
// configuration.
StoreRef empty_store() {
  static const StoreRef store = std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty());
  return store;
}

StoreRef store_with_editor_state(const PreResolvedGlobals& base, std::shared_ptr<const OpenTexts> open_texts,
                                 std::shared_ptr<const engine::config::ConfigSet> config) {
  auto layer = std::make_shared<PreResolvedGlobals>(base);
  layer->open_texts = std::move(open_texts);
  layer->config = std::move(config);
  return layer;
}

}  // namespace orvane::workspace

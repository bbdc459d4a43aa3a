// The analysed global symbol table as the server holds it: the engine's store, shared.
#pragma once

#include <memory>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/config/config_set.hpp"
#include "workspace/open_texts.hpp"

namespace orvane::workspace {

using PreResolvedGlobals = engine::analysis::model::PreResolvedGlobals;
using StoreRef = engine::analysis::model::StoreRef;

// The store that knows only `_G`; one instance for the whole process.
StoreRef empty_store();

// A store over `base` whose on-demand cross-file analyses read the editor's open texts and
// the configuration. Both are fixed here, before the store is shared with any reader.
StoreRef store_with_editor_state(const PreResolvedGlobals& base, std::shared_ptr<const OpenTexts> open_texts,
                                 std::shared_ptr<const engine::config::ConfigSet> config);

}  // namespace orvane::workspace

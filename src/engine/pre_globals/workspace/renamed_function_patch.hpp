// The workspace layer after a rename of one global function, derived from the layer before it
// rather than rebuilt: equal to what `build_on_stubs` gives for the renamed inputs.
#pragma once

#include <functional>
#include <optional>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals::workspace {

// `previous` with the function record `before` renamed to `after`'s name, or none when the
// rename is not one the layer alone can tell the outcome of. `others_mention` is the caller's
// test that some other workspace record, class, alias or event mentions either name
// (`global_mentions_any`); it runs on the pool beside the layer's copy, and true ends the patch.
// This checks the rest: both records are plain global functions equal but for the name (and so the
// ends of the name and the declaration, which the locations take from the new record), the old
// name is the record's own workspace function whose locations are the old record's, and
// neither name is a stub global, class or alias, or a name the layer keys anything else by.
// `previous` is only read.
std::optional<model::PreResolvedGlobals> rename_workspace_function(const model::PreResolvedGlobals& stub_store,
                                                                   const model::PreResolvedGlobals& previous,
                                                                   const annotations::ExternalGlobal& before,
                                                                   const annotations::ExternalGlobal& after,
                                                                   const std::function<bool()>& others_mention);

}  // namespace orvane::engine::pre_globals::workspace

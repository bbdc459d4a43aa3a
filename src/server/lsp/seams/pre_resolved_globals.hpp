// The analysed global symbol table as the server holds it: the engine's store, shared.
#pragma once

#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::server::lsp {

using PreResolvedGlobals = engine::analysis::model::PreResolvedGlobals;
using StoreRef = engine::analysis::model::StoreRef;

// The store that knows only `_G`; one instance for the whole process.
StoreRef empty_store();

}  // namespace orvane::server::lsp

// Call-valued fields of the stub build: a constructor entry assigned a call takes the type
// that the called stub function declares it returns, once every global is known.
#pragma once

#include "engine/pre_globals/stub_store_builder.hpp"

namespace orvane::engine::pre_globals {

// Consumes `pending_call_fields`; a field redefined since it was recorded, or whose call
// has no return type, keeps its value.
void settle_call_valued_fields(StubStoreBuilder& builder);

}  // namespace orvane::engine::pre_globals

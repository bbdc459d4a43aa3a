// The last touches before a stub store is embedded and written: untyped fields that hide
// a typed parent field stripped, the event figures logged, and the scan index built.
#pragma once

#include "engine/pre_globals/blob/precomputed_stubs.hpp"
#include "stub_gen/stub_pass.hpp"

namespace orvane::stub_gen {

// Strips the store's shadowing untyped fields (a summary line at info level, one line
// per (class, field) pair at debug level), logs the event types and events, and
// builds the scan index from the pass's globals and classes, which it consumes.
engine::pre_globals::blob::PrecomputedStubs finish_stub_bundle(StubPass&& pass);

}  // namespace orvane::stub_gen

// Overload inheritance of the stub build: a method that overrides an ancestor's method with
// the same parameters takes the overload signatures of the ancestor that replaced a field.
#pragma once

#include "engine/pre_globals/stub_store_builder.hpp"

namespace orvane::engine::pre_globals {

// Runs only when some function member replaced a field; changes functions copy-on-write.
void inherit_overloads(StubStoreBuilder& builder);

}  // namespace orvane::engine::pre_globals

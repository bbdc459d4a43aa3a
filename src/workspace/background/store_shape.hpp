// What must hold between two workspace layers for analyses made with one to be moved to the
// other: the same table lengths, and (checked in debug builds) the same names at the same ids.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "workspace/globals/pre_resolved_globals.hpp"

namespace orvane::workspace {

// Lengths of scopes, symbols, functions, exprs and tables, in that order.
using StoreShape = std::array<std::uint64_t, 5>;

StoreShape store_shape(const workspace::PreResolvedGlobals& store);

// "[a, b, c, d, e]".
std::string shape_text(const StoreShape& shape);

// A digest of the ids the store's names stand for: every class's table and every root-scope
// global's symbol, taken in name order so that it does not depend on hash order.
std::uint64_t store_id_digest(const workspace::PreResolvedGlobals& store);

// Equal shapes and, in debug builds, equal digests.
bool same_store_shape(const workspace::PreResolvedGlobals& refreshed, const workspace::PreResolvedGlobals& current);

}  // namespace orvane::workspace

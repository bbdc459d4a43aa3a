// The field reads, field calls and field writes of one variable.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "server/plugins/query/plugin_snapshot.hpp"

namespace orvane::server::plugins::query {

// The field accesses whose receiver is a plain reference to the symbol (v.f, and the
// callees of v.f() and v:m()), ascending.
std::span<const std::uint64_t> field_reads_of(const PluginSnapshot& snapshot, std::uint64_t symbol);
// The calls v.f(...) and v:m(...) of the symbol, ascending.
std::span<const std::uint64_t> method_calls_of(const PluginSnapshot& snapshot, std::uint64_t symbol);
// The field-write positions into the table of the symbol's first value (a constructor)
// and those rooted at any variable of its name, ascending, each once.
std::vector<std::uint64_t> field_writes_of(const PluginSnapshot& snapshot, std::uint64_t symbol);
// The writes of field_writes_of whose value is a function literal, in the same order.
std::vector<std::uint64_t> method_defs_of(const PluginSnapshot& snapshot, std::uint64_t symbol);
// Whether the write at `position` stores a function literal.
bool write_defines_function(const PluginSnapshot& snapshot, std::uint64_t position) noexcept;

}  // namespace orvane::server::plugins::query

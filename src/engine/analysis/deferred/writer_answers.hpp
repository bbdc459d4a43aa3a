// The answers other files give for a shared expression or global that several files write:
// the writer list of the store, asked through the keyed resolver and folded into one type.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/path_key.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred {

// The store's writer records as the keyed resolver takes them (paths in store order).
WriterEntry writer_entry_of(const std::vector<model::WriterEntry>& writers, bool restrict_to_root);
// The writer entry of a shared expression or global; none when the store lists no writers.
std::optional<WriterEntry> expr_writer_entry(const model::PreResolvedGlobals& index, model::ExprId expr);
std::optional<WriterEntry> symbol_writer_entry(const model::PreResolvedGlobals& index, model::SymbolIndex symbol);

// One informative type from the writers of (kind, id) other than `path` itself; none inside
// a deferred context, without an answer, or when the union says nothing or is a bare table.
std::optional<core::ValueType> deferred_writer_union(const model::StoreRef& index, const WriterEntry& entry,
                                                     std::uint32_t kind, std::uint64_t id, std::string_view path,
                                                     core::PathSet& dependencies);

// The writers' types of (kind, id) folded keeping nil (`union_writer_types`); asks also
// inside a deferred context and does not skip the reading file.
std::optional<core::ValueType> deferred_writer_type(const model::StoreRef& index, const WriterEntry& entry,
                                                    std::uint32_t kind, std::uint64_t id, std::string_view path,
                                                    core::PathSet& dependencies);

}  // namespace orvane::engine::analysis::deferred

// The public deferred resolvers: each picks a key, a question and a probe, runs the shared
// resolution body and turns its outcome into its own empty-or-value result.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids.hpp"
#include "core/path_key.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"

namespace orvane::engine::analysis::deferred {

// A call site in another file whose type a build asks for.
struct WriterSite {
  std::string path;
  std::uint32_t offset = 0;
  friend bool operator==(const WriterSite&, const WriterSite&) = default;
};

// The harvested signature of a shared function; none when the id has no deferred writer.
std::optional<HarvestedSignature> resolve_deferred_by_global_id(const model::StoreRef& index,
                                                                model::FunctionIndex function);
// The type another file gives a shared global.
std::optional<core::ValueType> resolve_deferred_by_global_name(const model::StoreRef& index,
                                                               model::SymbolIndex symbol);
// The type all sites agree on; no type when one differs, has none, or the list is empty.
std::optional<core::ValueType> resolve_deferred_for_build(const model::StoreRef& index,
                                                          std::span<const WriterSite> sites);
// The types stored for a call through a pair of names.
std::optional<std::vector<core::ValueType>> resolve_deferred_call(const model::StoreRef& index,
                                                                  std::string_view first, std::string_view second);
// One list of types per kept candidate; none when one candidate has nothing or stores a
// known function. Found candidates are added to `dependencies`.
std::optional<std::vector<std::vector<core::ValueType>>> resolve_deferred_by_key(
    const model::StoreRef& index, const WriterEntry& entry, std::uint32_t kind, std::uint64_t id,
    std::optional<std::string_view> root_file, std::optional<std::string_view> skip_file,
    core::PathSet& dependencies);
// The general type of a field of a named table.
std::optional<core::ValueType> resolve_deferred_by_name(const model::StoreRef& index, std::string_view table,
                                                        std::string_view field);
// What the other writers give a field; no answer inside a deferred context or when the
// current file is the table's only writer.
resolve::DeferredFieldType resolve_deferred_field_type(const model::StoreRef& index, std::string_view table,
                                                       std::string_view field, std::string_view current_file);
std::optional<core::ValueType> resolve_deferred_field_fallback(const model::StoreRef& index, std::string_view table,
                                                               std::string_view field,
                                                               std::string_view current_file);
std::optional<core::ValueType> resolve_deferred_member(const model::StoreRef& index, std::string_view table,
                                                       std::string_view field,
                                                       std::optional<std::string_view> current_file);

}  // namespace orvane::engine::analysis::deferred

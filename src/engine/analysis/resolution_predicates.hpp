// Small per-element predicates and maps that resolution applies to lists: a field's
// type before resolution, whether an assignment changes a stored fact entry, and the
// filters over function-return entries and over deferred shared tables.
#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/analysis_services.hpp"
#include "engine/analysis/model/scope_facts.hpp"

namespace orvane::engine::analysis {

// The field's recorded type; else what its value expression says without resolving
// it (a constant's type, a function or table literal's own type), else the memo's
// entry for the value; none when the memo knows nothing.
std::optional<core::ValueType> field_value_type(const AnalysisData& data, const FieldInfo& field,
                                                ResolvedTypes memo);

// Fact entries (kind and target) with their type, as assignment targets store them.
using FactEntryMap = std::unordered_map<model::FactKey, std::optional<core::ValueType>, model::FactKeyHash>;

// Whether storing `type` under `key` changes `stored`: no entry with the same kind
// and target, or one whose type differs (two absent types are equal).
bool fact_entry_changed(const model::FactKey& key, const std::optional<core::ValueType>& type,
                        const FactEntryMap& stored);

// Keeps a function-return candidate: never a shared expression; when the caller's
// key has an entry in its keyed map, not the constant nil either.
bool return_entry_filter(const AnalysisData& data, ExprId candidate, bool key_has_entry);

// Keeps a table in a field search: a table without cross-file field facts always;
// such a deferred table only when neither flag is set and this file's overlay copy
// of it has a field named `name`.
bool shared_name_filter(const AnalysisData& data, TableIndex candidate, bool settled_elsewhere, bool pending,
                        std::string_view name);

}  // namespace orvane::engine::analysis

// One-step fallbacks, filters and predicates of single callers (queries,
// resolution, narrowing): each returns a present input unchanged and otherwise
// tries one other source, or tests one thing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis {

// ---- fallbacks

// The variable's name when the key is a reference to a named symbol.
std::optional<std::string> bracket_key_name_or_variable(const AnalysisData& data, std::optional<std::string> name,
                                                        ExprId key);
// The first field of that name that find_field gives on the table's parents.
const FieldInfo* field_or_parent_field(const AnalysisData& data, const FieldInfo* found, TableIndex table,
                                       std::string_view name);
// The first entry of that name in the own field maps of the table's parents.
const FieldInfo* field_or_parent_own_field(const AnalysisData& data, const FieldInfo* found, TableIndex table,
                                           std::string_view name);
// The annotation of a parameter entry; an unannotated placeholder carries none.
std::optional<annotations::AnnotationType> annotation_or_param_annotation(
    std::optional<annotations::AnnotationType> input, const annotations::AnnotationType* entry);
// Any for a key listed in `keys` while `enabled`.
std::optional<core::ValueType> any_for_listed_key(std::optional<core::ValueType> input, bool enabled, ExprId key,
                                                  const IdSet<ExprId>& keys);
// A return slot's type: with `use_list`, the list's last type; without, for an empty
// list, the resolved type of the slot symbol's first version.
std::optional<core::ValueType> return_slot_fallback(const AnalysisData& data, std::optional<core::ValueType> input,
                                                    bool use_list, std::span<const core::ValueType> list,
                                                    FunctionIndex function, std::uint64_t slot);
// The bindings recorded for a call that a version of the referenced symbol (or of
// the symbols `aliases` lists for an own one) was assigned from, latest version
// first: calls of `callee` first, then any call.
std::optional<BindingMap> call_bindings_of_symbol(const AnalysisData& data, std::optional<BindingMap> input,
                                                  ExprId expr, ExprId callee,
                                                  const IdMap<SymbolIndex, std::vector<SymbolIndex>>* aliases);
// The entry under an offset key.
template <class T>
std::optional<T> value_or_offset_entry(std::optional<T> input, const OffsetMap<T>& map, std::uint32_t key) {
  if (input) return input;
  if (map.empty()) return std::nullopt;
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}
// " = " and the text of the value in effect for the symbol at the offset.
std::optional<std::string> value_text_suffix(const AnalysisData& data, std::optional<std::string> input,
                                             SymbolIndex symbol, TextSize offset);
// A copy of the type the file's function records give for the symbol.
std::optional<core::ValueType> type_or_function_list_type(const AnalysisData& data,
                                                          std::optional<core::ValueType> input, SymbolIndex symbol);
// The member owner type of an access node.
std::optional<core::ValueType> type_or_member_owner(const AnalysisData& data, std::optional<core::ValueType> input,
                                                    const syntax::SyntaxNode& node);
// A record without path takes the path of the table the expression displays as.
AccessPathRecord path_or_displayed_table_path(const AnalysisData& data, AccessPathRecord record, ExprId expr);

// ---- filters

// With `enabled`: drops a Table without id, and a union or intersection with a
// function-only member.
std::optional<core::ValueType> drop_unowned_type(std::optional<core::ValueType> type, bool enabled);
// Keeps the type when its table is exactly `wanted`.
std::optional<core::ValueType> keep_if_table(std::optional<core::ValueType> type, TableIndex wanted);

// ---- predicates and searches

bool string_methods_or_flag(const AnalysisData& data, bool flag, const core::ValueType& type);
bool member_owner_string_methods_or_flag(const AnalysisData& data, bool flag, const syntax::SyntaxNode& node);
bool table_has_function_literal_field(const AnalysisData& data, TableIndex table);

// The next field name of `table` (from the cursor in field order) that `other` lacks.
std::optional<std::string_view> next_field_missing_from(const AnalysisData& data, TableIndex table,
                                                        TableIndex other, std::size_t& cursor);
std::optional<std::string_view> next_field_missing_from(const AnalysisData& data, TableIndex table,
                                                        const StringSet& names, std::size_t& cursor);
// Calls fn(name, field) for every own field of `first`, then of `second`.
template <class F>
void for_each_field_of_two(const AnalysisData& data, TableIndex first, TableIndex second, F&& fn) {
  for (const auto& [name, field] : data.table(first).fields) fn(std::string_view(name), field);
  for (const auto& [name, field] : data.table(second).fields) fn(std::string_view(name), field);
}

// Every expression gives the reference path; `path_of(expr, depth)` computes one
// a step below `depth`, and a step past depth 32 gives none.
inline constexpr std::uint32_t MAX_PATH_DEPTH = 32;
template <class PathOf>
bool exprs_share_access_path(std::span<const ExprId> exprs, const AccessPathRecord& reference, std::uint32_t depth,
                             PathOf&& path_of) {
  if (depth + 1 > MAX_PATH_DEPTH) return exprs.empty();
  for (ExprId e : exprs) {
    const std::optional<AccessPathRecord> path = path_of(e, depth + 1);
    if (!path || *path != reference) return false;
  }
  return true;
}

// The name, when the node's displayed path has one segment and no non-constant bracket key.
std::optional<std::string> name_if_single_segment(std::optional<std::string> name, const syntax::SyntaxNode& node);

// The text holds "@diagnostic".
bool mentions_diagnostic_directive(std::string_view text);

}  // namespace orvane::engine::analysis

// Per-entry steps that the global scan, the store build, resolution, the rules and
// the hover run over their lists: scan stack pushes, argument paths, merges by
// name, parent ids, overload filtering, field lookups and picking a definition.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ids.hpp"
#include "core/overload.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/table_info.hpp"
#include "engine/annotations/external_global.hpp"
#include "platform/invariant.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// One item per child, pushed last to first so that popping visits them in source order.
template <class Item, class MakeItem>
void push_local_scan_children(std::span<const syntax::SyntaxNode> children, std::uint8_t flag,
                              std::vector<Item>& stack, MakeItem&& make_item) {
  stack.reserve(stack.size() + children.size());
  for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(make_item(*it, flag));
}

// The operations of the global scan the argument paths consult.
struct ArgumentPathScan {
  // Whether the scan takes a path (decided by its first segment; never an empty one).
  std::function<bool(std::span<const std::string>)> is_known_name;
  // The path with the add-on namespace variable written "__addon_ns__".
  std::function<std::vector<std::string>(std::vector<std::string>)> canonical_addon_ns_path;
  // Whether a name at this offset is a local the scan recorded.
  std::function<bool(syntax::TextSize)> is_local_reference;
};

// One optional path per argument node (none for a node that is no argument node).
std::vector<std::optional<std::vector<std::string>>> argument_known_path(
    std::vector<std::optional<syntax::SyntaxNode>> arguments, const ArgumentPathScan& scan);
// The same, and no path for a chain that starts at a local the scan recorded.
std::vector<std::optional<std::vector<std::string>>> argument_global_path(
    std::vector<std::optional<syntax::SyntaxNode>> arguments, const ArgumentPathScan& scan);

// Each name that `seen` lacks goes into `unseen`.
template <class Names, class SetA, class SetB>
void insert_unseen_names(Names names, const SetA& seen, SetB& unseen) {
  for (auto& name : names) {
    if (!seen.contains(name)) unseen.insert(std::move(name));
  }
}

// Pairs each entry of `first` with the entry of `second` of the same name (taken out of
// `second` by moving its last entry into the gap) and merges their values with
// `merge_values(a, b) -> optional<value>`. None when an entry has no partner or a value merge
// fails; entries `first` lacks stay in `second`. `Entry` is a (name, value) pair.
template <class Entry, class MergeValues>
std::optional<std::vector<Entry>> merge_entries_by_name(std::vector<Entry> first, std::vector<Entry>& second,
                                                        MergeValues&& merge_values) {
  std::vector<Entry> out;
  out.reserve(first.size());
  for (auto& entry : first) {
    auto found = std::find_if(second.begin(), second.end(), [&](const Entry& e) { return e.first == entry.first; });
    if (found == second.end()) return std::nullopt;
    Entry partner = std::move(*found);
    if (&*found != &second.back()) *found = std::move(second.back());
    second.pop_back();
    auto merged = merge_values(std::move(entry.second), std::move(partner.second));
    if (!merged) return std::nullopt;
    out.emplace_back(std::move(entry.first), std::move(*merged));
  }
  return out;
}

// The same step over the scan's records.
template <class Entry, class MergeValues>
std::optional<std::vector<Entry>> merge_records_by_name(std::vector<Entry> first, std::vector<Entry>& second,
                                                        MergeValues&& merge_values) {
  return merge_entries_by_name(std::move(first), second, std::forward<MergeValues>(merge_values));
}

// Parent ids of a class, taken from its LAST parent name to its first: the primary map, else
// the fallback; a name that is missing, or that the primary map gives the class's own id, is
// skipped. `lookup_*(name) -> optional<uint64_t>`.
template <class Primary, class Fallback>
std::vector<std::uint64_t> resolve_parent_ids(std::span<const std::string> parents, Primary&& primary,
                                              Fallback&& fallback, std::uint64_t own_id) {
  std::vector<std::uint64_t> out;
  out.reserve(parents.size());
  for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
    std::optional<std::uint64_t> id = primary(*it);
    if (!id) id = fallback(*it);
    if (!id || *id == own_id) continue;
    out.push_back(*id);
  }
  return out;
}

// The declaration start of every scanned method declaration.
std::vector<std::uint32_t> declaration_positions_of_kind(std::vector<annotations::ExternalGlobal> globals);

// A member of a class as the `missing-fields` rule lists it.
struct MemberEntry {
  std::string name;
  core::ValueType type;
  bool non_nil = false;
};

// Names of function members without `!` that the table literal does not define.
std::vector<std::string> missing_instance_methods(std::vector<MemberEntry> members, const model::TableInfo& literal);

// Drops the overloads whose string-literal parameter differs from a known literal argument;
// `literal_text(argument) -> const std::string*` (null when unknown).
template <class LiteralText>
std::vector<core::ResolvedOverload> filter_overloads_by_string_args(std::vector<core::ResolvedOverload> candidates,
                                                                    std::span<const core::ExprId> arguments,
                                                                    LiteralText&& literal_text) {
  std::erase_if(candidates, [&](const core::ResolvedOverload& c) {
    const std::size_t skip = !c.params.empty() && c.params.front().name == "self" ? 1 : 0;
    const std::size_t n = std::min(arguments.size(), c.params.size() - skip);
    for (std::size_t i = 0; i < n; ++i) {
      const std::string* known = literal_text(arguments[i]);
      const auto& declared = c.params[skip + i].typ;
      if (!known || !declared || !declared->is_string_literal()) continue;
      if (*declared->string_text() != *known) return true;
    }
    return false;
  });
  return candidates;
}

// The tables whose field `name` (found by `field(table, name) -> const FieldInfo*`) has a
// value the caller's map holds (`in_map(expr)`; an empty map holds nothing).
template <class Field, class InMap>
std::vector<core::TableIndex> tables_with_mapped_field(std::span<const core::TableIndex> tables,
                                                       std::string_view name, bool map_empty, Field&& field,
                                                       InMap&& in_map) {
  std::vector<core::TableIndex> out;
  if (map_empty) return out;
  for (core::TableIndex t : tables) {
    const model::FieldInfo* f = field(t, name);
    if (f && in_map(f->value_expr)) out.push_back(t);
  }
  return out;
}

// The names of each table's field-name set (`names(table) -> range of names`), in order,
// without those starting with "__".
template <class Names>
std::vector<std::string> public_field_names(std::span<const core::TableIndex> tables, Names&& names) {
  std::vector<std::string> out;
  for (core::TableIndex t : tables) {
    for (const auto& name : names(t)) {
      const std::string_view text(name);
      if (!text.starts_with("__")) out.emplace_back(text);
    }
  }
  return out;
}

// The first table with field `name` whose value and further values, kept by `accept`, are not
// all dropped: those ids.
template <class Accept>
std::optional<std::vector<core::ExprId>> first_matching_field_exprs(std::span<const model::TableInfo> tables,
                                                                    std::span<const std::uint32_t> indexes,
                                                                    std::string_view name, Accept&& accept) {
  for (std::uint32_t i : indexes) {
    const model::TableInfo& table = platform::checked_at(tables, i, "table index");
    if (table.fields.empty()) continue;
    const model::FieldInfo* f = table.fields.find(name);
    if (!f) continue;
    std::vector<core::ExprId> kept;
    if (accept(f->value_expr)) kept.push_back(f->value_expr);
    for (core::ExprId e : f->other_exprs)
      if (accept(e)) kept.push_back(e);
    if (!kept.empty()) return kept;
  }
  return std::nullopt;
}

// The candidate with the most recorded locations in its file; the earliest wins a tie.
// `path(candidate) -> const std::filesystem::path*` (null for the kind without a path).
template <class Candidate, class Location, class PathOf, class SamePath>
const Candidate& pick_best_definition(std::span<const Candidate> candidates, std::size_t best_score,
                                      std::span<const Location> locations, PathOf&& path_of, SamePath&& same_path) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    std::size_t score = 0;
    if (const auto* path = path_of(candidates[i])) {
      for (const auto& location : locations)
        if (same_path(location, *path)) ++score;
    }
    if (score > best_score) {
      best = i;
      best_score = score;
    }
  }
  return platform::checked_at(candidates, best, "definition candidate");
}

}  // namespace orvane::engine::analysis::ir

// Walks over the parent relation of tables.
#include "engine/analysis/table_hierarchy.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/analysis/name_set.hpp"
#include "engine/analysis/resolution_predicates.hpp"
#include "engine/analysis/type_helpers.hpp"
#include "engine/analysis/typed_fields_memo.hpp"
#include "engine/analysis/visit_set.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using core::ValueType;

namespace {

bool is_dunder(std::string_view name) { return name.size() >= 2 && name[0] == '_' && name[1] == '_'; }

}  // namespace

bool same_class(const AnalysisData& data, TableIndex a, TableIndex b) {
  if (a == b) return true;
  const std::optional<std::string>& na = data.table(a).name;
  if (!na) return false;
  const std::optional<std::string>& nb = data.table(b).name;
  return nb && *na == *nb;
}

namespace {

template <class Visited>
bool inherits(const AnalysisData& data, TableIndex a, TableIndex b, Visited& visited) {
  if (same_class(data, a, b)) return true;
  if (!first_visit(visited, a)) return false;
  for (TableIndex parent : data.table(a).parents) {
    if (platform::grow_stack([&] { return inherits(data, parent, b, visited); })) return true;
  }
  return false;
}

}  // namespace

bool table_inherits_from(const AnalysisData& data, TableIndex a, TableIndex b, IdSet<TableIndex>& visited) {
  return inherits(data, a, b, visited);
}

bool is_subclass_of(const AnalysisData& data, TableIndex a, TableIndex b) {
  VisitSet<TableIndex> visited;
  return inherits(data, a, b, visited);
}

std::optional<std::uint8_t> field_visibility_in_hierarchy(const AnalysisData& data, TableIndex table,
                                                          std::string_view name, IdSet<TableIndex>& visited) {
  if (!visited.insert(table).second) return std::nullopt;
  const TableInfo& info = data.table(table);
  if (!info.field_visibility.empty()) {
    if (const std::uint8_t* v = info.field_visibility.find(name)) return *v;
  }
  for (TableIndex parent : info.parents) {
    const std::optional<std::uint8_t> found =
        platform::grow_stack([&] { return field_visibility_in_hierarchy(data, parent, name, visited); });
    if (found) return found;
  }
  return std::nullopt;
}

std::uint8_t hover_field_type_of(const AnalysisData& data, TableIndex table, std::string_view name) {
  IdSet<TableIndex> visited;
  return field_visibility_in_hierarchy(data, table, name, visited).value_or(NO_MEMBER_MARK);
}

bool nav_field_type_of(const AnalysisData& data, TableIndex table, std::string_view name) {
  return hover_field_type_of(data, table, name) != NO_MEMBER_MARK;
}

namespace {

// Depth first with an explicit stack (the last parent taken next; `extends` before
// the parents when it is followed), each table once, until `hit` holds for one.
template <class Hit>
bool any_in_hierarchy(const AnalysisData& data, TableIndex table, bool follow_extends, Hit&& hit) {
  std::vector<TableIndex> stack{table};
  VisitSet<TableIndex> visited;
  while (!stack.empty()) {
    const TableIndex id = stack.back();
    stack.pop_back();
    if (!visited.insert(id)) continue;
    const TableInfo& info = data.table(id);
    if (hit(id, info)) return true;
    stack.insert(stack.end(), info.parents.begin(), info.parents.end());
    if (follow_extends && info.extends) stack.push_back(*info.extends);
  }
  return false;
}

}  // namespace

std::vector<TableIndex> ancestor_tables(const AnalysisData& data, TableIndex table) {
  std::vector<TableIndex> out;
  any_in_hierarchy(data, table, true, [&](TableIndex id, const TableInfo&) {
    out.push_back(id);
    return false;
  });
  return out;
}

bool has_field_in_hierarchy(const AnalysisData& data, TableIndex table, std::string_view name) {
  return any_in_hierarchy(data, table, false, [&](TableIndex, const TableInfo& info) {
    return info.fields.contains(name) || (info.extends && data.table(*info.extends).fields.contains(name));
  });
}

bool inject_field_check(const AnalysisData& data, TableIndex table, std::string_view name) {
  auto typed = [&](const TableInfo& info) {
    const FieldInfo* f = info.fields.find(name);
    return f && f->ty;
  };
  return any_in_hierarchy(data, table, false, [&](TableIndex, const TableInfo& info) {
    return typed(info) || (info.extends && typed(data.table(*info.extends)));
  });
}

bool access_allowed(const AnalysisData& data, std::uint8_t visibility, TableIndex member_table,
                    std::span<const std::optional<TableIndex>> accessors) {
  if (visibility == VISIBILITY_PUBLIC) return true;
  for (const std::optional<TableIndex>& accessor : accessors) {
    if (!accessor) continue;
    if (visibility == VISIBILITY_PRIVATE && same_class(data, *accessor, member_table)) return true;
    if (visibility == VISIBILITY_PROTECTED) {
      if (*accessor == member_table || is_subclass_of(data, *accessor, member_table)) return true;
    }
  }
  return false;
}

std::vector<std::string> class_field_names(const AnalysisData& data, TableIndex table) {
  std::vector<std::string> names;
  auto gather = [&](const FieldMap& fields) {
    for (const auto& [name, field] : fields)
      if (!is_dunder(name)) names.push_back(name);
  };
  any_in_hierarchy(data, table, false, [&](TableIndex id, const TableInfo& info) {
    gather(info.fields);
    // The fields this file added to a shared table count too.
    if (!data.field_overlay.empty()) {
      if (auto it = data.field_overlay.find(id); it != data.field_overlay.end()) gather(it->second);
    }
    return false;
  });
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::optional<ValueType> value_type_with_parent_fallback(const AnalysisData& data, TableIndex table) {
  const TableInfo& info = data.table(table);
  if (info.value_type) return info.value_type;
  for (TableIndex parent : info.parents) {
    const TableInfo& p = data.table(parent);
    if (p.value_type) return p.value_type;
  }
  return std::nullopt;
}

namespace {

// The field maps of the hierarchy in visiting order: parents, then extends, then the table's own.
void append_field_maps(const AnalysisData& data, TableIndex table, std::vector<const FieldMap*>& out,
                       IdSet<TableIndex>& visited) {
  if (!visited.insert(table).second) return;
  const TableInfo& info = data.table(table);
  for (TableIndex parent : info.parents) {
    platform::grow_stack([&] { append_field_maps(data, parent, out, visited); });
  }
  if (info.extends) {
    platform::grow_stack([&] { append_field_maps(data, *info.extends, out, visited); });
  }
  out.push_back(&info.fields);
}

// Byte equality of two names in word-sized loads, without a library call: a deep hierarchy
// compares every inherited name once per level, and names are short.
bool same_name(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* const x = a.data();
  const char* const y = b.data();
  const auto same = [&](std::size_t at, auto word) {
    decltype(word) u;
    decltype(word) v;
    std::memcpy(&u, x + at, sizeof u);
    std::memcpy(&v, y + at, sizeof v);
    return u == v;
  };
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (!same(i, std::uint64_t{})) return false;
    return same(n - 8, std::uint64_t{});
  }
  if (n >= 4) return same(0, std::uint32_t{}) && same(n - 4, std::uint32_t{});
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

// The names of `earlier`, in order, are the last names of `later`.
bool names_end(const FieldMap& later, const FieldMap& earlier) {
  auto theirs = later.begin() + static_cast<std::ptrdiff_t>(later.size() - earlier.size());
  for (auto mine = earlier.begin(); mine != earlier.end(); ++mine, ++theirs) {
    if (!same_name(mine->first, theirs->first)) return false;
  }
  return true;
}

}  // namespace

// Keeps the last typed field of each name, in the order of those last fields: what
// replacing an earlier field and moving it to the end gives. Walked from the end, so only
// the kept fields are typed and copied: class tables repeat their parents' fields, and a
// deep hierarchy repeats a name once per level. A child's copies of its parent's fields
// come last in its map, in the parent's order: when the parent's names are that tail and
// the walk already covered every one of them, nothing of the parent's can be kept, and
// it is passed over after comparing names alone.
void collect_typed_fields(const AnalysisData& data, ResolvedTypes resolved, TableIndex table,
                          std::vector<TypedField>& out, IdSet<TableIndex>& visited) {
  std::vector<const FieldMap*> maps;
  append_field_maps(data, table, maps, visited);
  NameSet seen;
  std::vector<TypedField> kept;
  // Room for every entry at once: a field moved on each growth is a string and a type.
  std::size_t most = out.size();
  for (const FieldMap* fields : maps) most += fields->size();
  kept.reserve(most);
  // The map walked last and how many of its last entries are covered: "__" names or
  // names already seen, which an earlier entry of the same name cannot change.
  const FieldMap* later = nullptr;
  std::size_t later_covered = 0;
  for (std::size_t m = maps.size(); m-- > 0;) {
    const FieldMap& fields = *maps[m];
    const std::size_t count = fields.size();
    if (count == 0) continue;
    if (later && count <= later_covered && names_end(*later, fields)) {
      later = &fields;
      later_covered = count;
      continue;
    }
    // The names seen are read by the maps walked later and by the merge with `out`: the
    // last map of a walk into an empty list (often the only one) keeps none.
    const bool names_read = m > 0 || !out.empty();
    std::size_t covered = 0;
    bool tail = true;
    for (std::size_t i = count; i-- > 0;) {
      const auto& [name, field] = fields.begin()[static_cast<std::ptrdiff_t>(i)];
      bool now_covered = true;
      if (!is_dunder(name) && !seen.contains(name)) {
        // An untyped field is left out and does not replace an earlier typed one.
        std::optional<ValueType> type = field_value_type(data, field, resolved);
        if (type) {
          if (names_read) seen.insert(name);
          kept.push_back(TypedField{std::string(name), std::move(*type), field.optional});
        } else {
          now_covered = false;
        }
      }
      if (tail && now_covered) {
        ++covered;
      } else {
        tail = false;
      }
    }
    later = &fields;
    later_covered = covered;
  }
  // Fields already in `out` come before the walk's.
  std::vector<bool> keep(out.size(), false);
  for (std::size_t i = out.size(); i-- > 0;) keep[i] = seen.insert(out[i].name);
  for (std::size_t i = out.size(); i-- > 0;)
    if (keep[i]) kept.push_back(std::move(out[i]));
  std::reverse(kept.begin(), kept.end());
  out = std::move(kept);
}

const std::vector<TypedField>& table_fields_in(const AnalysisData& data, ResolvedTypes resolved, TableIndex table,
                                               std::vector<TypedField>& own) {
  auto* const memo = TypedFieldsMemoScope::memo_for(data, resolved);
  if (memo) {
    if (const auto it = memo->find(table.value()); it != memo->end()) return it->second;
  }
  own.clear();
  IdSet<TableIndex> visited;
  collect_typed_fields(data, resolved, table, own, visited);
  if (!memo) return own;
  // The memo's list is collected in place: a kept list is never copied on its way in.
  return memo->emplace(table.value(), std::move(own)).first->second;
}

std::vector<TypedField> collect_table_fields(const AnalysisData& data, ResolvedTypes resolved, TableIndex table) {
  std::vector<TypedField> own;
  const std::vector<TypedField>& fields = table_fields_in(data, resolved, table, own);
  if (&fields == &own) return own;
  return fields;
}

std::vector<TypedField> class_typed_fields(const AnalysisData& data, TableIndex table) {
  return collect_table_fields(data, data.expr_type_memo, table);
}

}  // namespace orvane::engine::analysis

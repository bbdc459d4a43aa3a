// Walks over the parent relation of tables.
#include "engine/analysis/table_hierarchy.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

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

// Every field of the hierarchy in visiting order, repeats included, "__" names left out.
struct FieldEntry {
  std::string_view name;
  const FieldInfo* field;
};

void append_field_entries(const AnalysisData& data, TableIndex table, std::vector<FieldEntry>& out,
                          IdSet<TableIndex>& visited) {
  if (!visited.insert(table).second) return;
  const TableInfo& info = data.table(table);
  for (TableIndex parent : info.parents) {
    platform::grow_stack([&] { append_field_entries(data, parent, out, visited); });
  }
  if (info.extends) {
    platform::grow_stack([&] { append_field_entries(data, *info.extends, out, visited); });
  }
  for (const auto& [name, field] : info.fields) {
    if (is_dunder(name)) continue;
    out.push_back(FieldEntry{name, &field});
  }
}

}  // namespace

// Keeps the last typed field of each name, in the order of those last fields: what
// replacing an earlier field and moving it to the end gives. Walked from the end, so only
// the kept fields are typed and copied: class tables repeat their parents' fields, and a
// deep hierarchy repeats a name once per level.
void collect_typed_fields(const AnalysisData& data, ResolvedTypes resolved, TableIndex table,
                          std::vector<TypedField>& out, IdSet<TableIndex>& visited) {
  std::vector<FieldEntry> entries;
  append_field_entries(data, table, entries, visited);
  std::unordered_set<std::string_view> seen;
  std::vector<TypedField> kept;
  for (std::size_t i = entries.size(); i-- > 0;) {
    const FieldEntry& entry = entries[i];
    if (seen.contains(entry.name)) continue;
    // An untyped field is left out and does not replace an earlier typed one.
    std::optional<ValueType> type = field_value_type(data, *entry.field, resolved);
    if (!type) continue;
    seen.insert(entry.name);
    kept.push_back(TypedField{std::string(entry.name), std::move(*type), entry.field->optional});
  }
  // Fields already in `out` come before the walk's.
  std::vector<bool> keep(out.size(), false);
  for (std::size_t i = out.size(); i-- > 0;) keep[i] = seen.insert(out[i].name).second;
  for (std::size_t i = out.size(); i-- > 0;)
    if (keep[i]) kept.push_back(std::move(out[i]));
  std::reverse(kept.begin(), kept.end());
  out = std::move(kept);
}

std::vector<TypedField> collect_table_fields(const AnalysisData& data, ResolvedTypes resolved, TableIndex table) {
  auto* const memo = TypedFieldsMemoScope::memo_for(data, resolved);
  if (memo) {
    if (const auto it = memo->find(table.value()); it != memo->end()) return it->second;
  }
  std::vector<TypedField> out;
  IdSet<TableIndex> visited;
  collect_typed_fields(data, resolved, table, out, visited);
  if (memo) memo->emplace(table.value(), out);
  return out;
}

std::vector<TypedField> class_typed_fields(const AnalysisData& data, TableIndex table) {
  return collect_table_fields(data, data.expr_type_memo, table);
}

}  // namespace orvane::engine::analysis

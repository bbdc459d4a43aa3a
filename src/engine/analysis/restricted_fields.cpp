// The store's and the file's test for private or protected fields.
#include "engine/analysis/restricted_fields.hpp"

#include "engine/analysis/last_store_memo.hpp"

namespace orvane::engine::analysis {

namespace {

// Tells whether a file can meet a non-public field, asking the shared store first through a memo,
// then walking the file's overlays and own tables. Each step stops at the first hit.
bool any_restricted(const FieldMap& fields) {
  for (const auto& [name, field] : fields)
    if (field.visibility != VISIBILITY_PUBLIC) return true;
  return false;
}

bool store_has_restricted(const PreResolvedGlobals& store) {
  for (std::uint64_t i = 0; i < store.tables.len(); ++i)
    if (any_restricted(store.tables.get(i).fields)) return true;
  return false;
}

// Once per store: the files of a workspace share one.
bool store_answer(const StoreRef& store) {
  static LastStoreMemo<bool> memo;
  return memo.get(store, store_has_restricted);
}

}  // namespace

bool may_meet_restricted_field(const AnalysisData& data, std::size_t field_budget) {
  if (data.shared && store_answer(data.shared)) return true;
  std::size_t left = field_budget;
  const auto restricted = [&](const FieldMap& fields) {
    for (const auto& [name, field] : fields) {
      // The budget is tested before the field, and `left` runs on across all the maps. With a
      // budget of 2, two public fields pass and a third yields true unexamined, while exactly two
      // in total still yield false.
      if (left == 0 || field.visibility != VISIBILITY_PUBLIC) return true;
      --left;
    }
    return false;
  };
  for (const auto& [table, fields] : data.field_overlay)
    if (restricted(fields)) return true;
  for (const TableInfo& table : data.tables)
    if (restricted(table.fields)) return true;
  return false;
}

}  // namespace orvane::engine::analysis

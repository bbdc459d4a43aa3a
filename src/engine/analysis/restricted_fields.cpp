// The store's and the file's test for private or protected fields.
#include "engine/analysis/restricted_fields.hpp"

#include <memory>
#include <mutex>

namespace orvane::engine::analysis {

namespace {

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

// The answer for the last store asked: the files of a workspace share one store, whose
// tables do not change. A live weak reference cannot stand for a newer store at a reused
// address.
bool store_answer(const StoreRef& store) {
  static std::mutex guard;
  static std::weak_ptr<const PreResolvedGlobals> last;
  static const PreResolvedGlobals* last_address = nullptr;
  static bool last_answer = false;
  {
    std::lock_guard<std::mutex> lock(guard);
    if (last_address == store.get() && !last.expired() && !last.owner_before(store) && !store.owner_before(last))
      return last_answer;
  }
  const bool answer = store_has_restricted(*store);
  std::lock_guard<std::mutex> lock(guard);
  last = store;
  last_address = store.get();
  last_answer = answer;
  return answer;
}

}  // namespace

bool may_meet_restricted_field(const AnalysisData& data, std::size_t field_budget) {
  if (data.shared && store_answer(data.shared)) return true;
  std::size_t left = field_budget;
  const auto restricted = [&](const FieldMap& fields) {
    for (const auto& [name, field] : fields) {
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

// The restricted field names of the store, listed once per store, and of one file.
#include "engine/diagnostics/restricted_field_names.hpp"

#include <algorithm>
#include <mutex>

namespace orvane::engine::diagnostics {

namespace {

// A name `known` holds already is not added again.
void note_restricted_field_names(const analysis::FieldMap& fields, FieldNameFilter& out,
                                 const FieldNameFilter* known = nullptr) {
  for (const auto& [name, field] : fields)
    if (field.visibility != analysis::VISIBILITY_PUBLIC && !(known && known->contains(name))) out.add(name);
}

std::shared_ptr<const FieldNameFilter> list_store_restricted_names(const analysis::PreResolvedGlobals& store) {
  auto names = std::make_shared<FieldNameFilter>();
  for (std::uint64_t i = 0; i < store.tables.len(); ++i) note_restricted_field_names(store.tables.get(i).fields, *names);
  names->seal();
  return names;
}

// The list of the last store asked: the files of a workspace share one store, whose tables
// do not change. A live weak reference cannot stand for a newer store at a reused address.
std::shared_ptr<const FieldNameFilter> store_restricted_names(const analysis::StoreRef& store) {
  static std::mutex guard;
  static std::weak_ptr<const analysis::PreResolvedGlobals> last;
  static const analysis::PreResolvedGlobals* last_address = nullptr;
  static std::shared_ptr<const FieldNameFilter> last_names;
  {
    std::lock_guard<std::mutex> lock(guard);
    if (last_address == store.get() && !last.expired() && !last.owner_before(store) && !store.owner_before(last))
      return last_names;
  }
  std::shared_ptr<const FieldNameFilter> names = list_store_restricted_names(*store);
  std::lock_guard<std::mutex> lock(guard);
  last = store;
  last_address = store.get();
  last_names = names;
  return names;
}

}  // namespace

void FieldNameFilter::add(std::string_view name) {
  const std::uint32_t bit = bit_of(name);
  bits_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  names_.emplace_back(name);
}

void FieldNameFilter::seal() {
  std::sort(names_.begin(), names_.end());
  names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
}

bool FieldNameFilter::holds(std::string_view name) const noexcept {
  return std::binary_search(names_.begin(), names_.end(), name, std::less<>());
}

RestrictedFieldNames::RestrictedFieldNames(const analysis::AnalysisData& data) {
  if (data.shared) store_ = store_restricted_names(data.shared);
  // Class tables hold copies of their ancestors' fields: a store class's restricted names
  // are the store's already.
  const FieldNameFilter* const known = store_.get();
  for (const auto& [table, fields] : data.field_overlay) note_restricted_field_names(fields, own_, known);
  for (const analysis::TableInfo& table : data.tables) note_restricted_field_names(table.fields, own_, known);
  own_.seal();
}

}  // namespace orvane::engine::diagnostics

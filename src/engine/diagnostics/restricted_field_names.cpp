// The restricted field names of the store, listed once per store, and of one file.
#include "engine/diagnostics/restricted_field_names.hpp"

#include <algorithm>

#include "engine/analysis/last_store_memo.hpp"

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

// Listed once per store: the files of a workspace share one.
std::shared_ptr<const FieldNameFilter> store_restricted_names(const analysis::StoreRef& store) {
  static analysis::LastStoreMemo<std::shared_ptr<const FieldNameFilter>> memo;
  return memo.get(store, list_store_restricted_names);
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

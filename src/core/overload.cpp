// Resolved overload queries.
#include "core/overload.hpp"

#include <algorithm>

namespace orvane::core {

// Gives a return position its type, keeps overload lists free of duplicates and asks whether
// return-only overloads may yield nil there.
ValueType ResolvedOverload::return_type_at(std::size_t i) const {
  if (i < returns.size()) return returns[i];
  if (!returns.empty() && has_vararg_tail) return returns.back();
  return ValueType::nil();
}

void add_unique_overload(std::vector<ResolvedOverload>& overloads, ResolvedOverload overload) {
  if (std::find(overloads.begin(), overloads.end(), overload) != overloads.end()) return;
  overloads.push_back(std::move(overload));
}

bool return_only_overload_may_return_nil(const std::vector<ResolvedOverload>& overloads, std::size_t i) {
  for (const auto& o : overloads) {
    // Ordinary overloads never count here, so a list without return-only ones answers false.
    if (!o.is_return_only) continue;
    if (o.return_type_at(i).includes_nil()) return true;
  }
  return false;
}

}  // namespace orvane::core

// The name filter of the global-variable writers.
#include "stub_gen/globals_csv/unlisted_names.hpp"

#include <string>

namespace orvane::stub_gen {

bool is_unlisted_global_name(const NameSet& first, const NameSet& second, std::string_view name) {
  if (first.empty() && second.empty()) return true;
  const std::string key(name);
  return !first.contains(key) && !second.contains(key);
}

}  // namespace orvane::stub_gen

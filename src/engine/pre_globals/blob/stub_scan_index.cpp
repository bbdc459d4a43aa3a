// The stub scan index inside the main stub blob: its check and the class names the loader reads.
#include "engine/pre_globals/blob/stub_scan_index.hpp"

namespace orvane::engine::pre_globals::blob {

std::optional<std::string> validate(const StubScanIndex& index) {
  platform::Result<void> checked = index.validate();
  if (checked) return std::nullopt;
  return checked.failure().describe();
}

std::vector<std::string> stub_class_names(const StubScanIndex& index) {
  std::vector<std::string> names;
  names.reserve(index.classes.size());
  for (const annotations::StubClass& stub_class : index.classes) names.push_back(stub_class.name);
  return names;
}

}  // namespace orvane::engine::pre_globals::blob

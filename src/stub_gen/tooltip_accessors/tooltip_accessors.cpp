// The tooltip accessors; not filled in yet, so none is read and none is written.
#include "stub_gen/tooltip_accessors/tooltip_accessors.hpp"

namespace orvane::stub_gen {

TooltipAccessors read_tooltip_data_handler(const std::filesystem::path&, const ApiDocs&) { return {}; }

platform::Result<void> generate_tooltip_accessors(const std::filesystem::path&, const TooltipAccessors&,
                                                  const NameSet&) {
  return {};
}

}  // namespace orvane::stub_gen

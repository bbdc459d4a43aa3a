// The widget method scan; not filled in yet, so it lists nothing.
#include "stub_gen/wiki/widget_method_stubs.hpp"

namespace orvane::stub_gen {

std::vector<WidgetMethodStub> scan_widget_method_stubs(const std::vector<std::filesystem::path>&) { return {}; }

}  // namespace orvane::stub_gen

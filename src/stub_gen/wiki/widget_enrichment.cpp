// The widget enrichment; not filled in yet, so no file is touched.
#include "stub_gen/wiki/widget_enrichment.hpp"

namespace orvane::stub_gen {

void enrich_widget_methods(const std::vector<WidgetMethodStub>&, const TextMap&, const TextMap&) {}

}  // namespace orvane::stub_gen

// Parameter and return annotations of widget methods, taken from their wiki pages.
#pragma once

#include <vector>

#include "stub_gen/sources/wiki_pages.hpp"
#include "stub_gen/wiki/widget_method_stubs.hpp"

namespace orvane::stub_gen {

// Rewrites the methods' stub files in place.
void enrich_widget_methods(const std::vector<WidgetMethodStub>& methods, const TextMap& pages,
                           const TextMap& redirects);

}  // namespace orvane::stub_gen

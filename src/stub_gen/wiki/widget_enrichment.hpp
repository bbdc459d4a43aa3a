// Parameter and return annotations of widget methods, taken from their wiki pages.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "stub_gen/sources/wiki_pages.hpp"
#include "stub_gen/wiki/widget_method_stubs.hpp"

namespace orvane::stub_gen {

// The method's own page, else the page its name redirects to (one step), else nothing.
std::optional<std::string_view> lookup_widget_page(const TextMap& redirects, const TextMap& pages,
                                                   const WidgetMethodStub& method);

// Rewrites the methods' stub files in place: annotations for the unannotated
// methods, "?" on parameters the wiki calls optional, overloads that leave out
// an optional argument group. Each file is replaced whole; one whose recorded
// lines no longer fit is left as it is.
void enrich_widget_methods(const std::vector<WidgetMethodStub>& methods, const TextMap& pages,
                           const TextMap& redirects);

}  // namespace orvane::stub_gen

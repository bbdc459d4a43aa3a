// The game wiki's API function names, fetched on a thread of their own while the
// checkouts run.
#pragma once

#include <string>
#include <vector>

#include "platform/result.hpp"
#include "stub_gen/sources/http_settings.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

using WikiFunctionNames = std::vector<std::string>;

// A category past this many pages (five million members) is taken as a listing that never ends.
inline constexpr int WIKI_LISTING_MAX_PAGES = 10000;

// The function names of the wiki's four API-function categories, listed 500 a page
// through its query interface, sorted by bytes and each once; or the first failure,
// "{category}: {message}". A continuation token that a category has already used,
// or a category past WIKI_LISTING_MAX_PAGES pages, ends it with
// "{category}: listing does not end", without retries.
platform::Result<WikiFunctionNames> wiki_function_names(const StubSources& sources,
                                                        const HttpSettings& settings = default_http_settings());

}  // namespace orvane::stub_gen

// The game wiki's API function names, fetched on a thread of their own while the
// checkouts run.
#pragma once

#include <string>
#include <vector>

#include "platform/result.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

using WikiFunctionNames = std::vector<std::string>;

// The names of the wiki's API-function categories, or an error text. Until the
// wiki download is built it answers an empty list.
platform::Result<WikiFunctionNames> wiki_function_names(const StubSources& sources);

}  // namespace orvane::stub_gen

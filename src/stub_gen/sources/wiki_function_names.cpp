// The wiki function names (no download yet: an empty success).
#include "stub_gen/sources/wiki_function_names.hpp"

namespace orvane::stub_gen {

platform::Result<WikiFunctionNames> wiki_function_names(const StubSources&) { return WikiFunctionNames{}; }

}  // namespace orvane::stub_gen

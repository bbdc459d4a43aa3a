// Hand-written stubs of classic API functions whose wiki pages render badly.
#pragma once

#include <string>
#include <unordered_map>

namespace orvane::stub_gen {

// Function name (exact case) to its whole stub: the documentation link line, the
// annotation lines and the `function` line, joined by line feeds without a final one.
std::unordered_map<std::string, std::string> classic_stub_overrides();

}  // namespace orvane::stub_gen

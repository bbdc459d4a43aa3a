// The listing of the stub store's globals that `dump-stubs` prints: every named
// global with its type written for the documentation.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::doc {

// (name, type text) of every shared global named in `scope0_symbols` and in
// `framexml_scope0_symbols` (a name in both is listed twice), sorted by name and
// then by text in byte order. The text is that of the last version's resolved
// type, "?" when there is none.
std::vector<std::pair<std::string, std::string>> list_stub_globals(
    const engine::analysis::model::PreResolvedGlobals& store);

}  // namespace orvane::doc

// The class a root name stands for when an access is judged: the class bound to its
// symbol, else the class of that name declared in this file.
#pragma once

#include <optional>
#include <string_view>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::queries {

// The class table bound to `symbol` (a local a class declaration binds, `self` of a
// method on a class); else the table of the class declared under `name` in this file;
// none for a store class or a name that declares no class here.
std::optional<TableIndex> method_override_of(const AnalysisData& data, SymbolIndex symbol, std::string_view name);

}  // namespace orvane::engine::analysis::queries

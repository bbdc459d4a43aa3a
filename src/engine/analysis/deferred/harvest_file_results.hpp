// The harvest of a finished writer file: everything other files may ask of it, made
// self-contained, in one immutable record.
#pragma once

#include <string_view>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/deferred/deferred_records.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::deferred {

// Fills the keys the store lists for `path` (compared as paths): table fields with this file
// as the one ".lua" writer, function signatures, global types, call-site types, call returns
// and path writes. A listed key with nothing usable gets an empty entry. Changes nothing given.
FileHarvest harvest_file_results(const model::StoreRef& index, std::string_view path, const syntax::SyntaxTree& tree,
                                 const FileAnalysis& analysis);

}  // namespace orvane::engine::analysis::deferred

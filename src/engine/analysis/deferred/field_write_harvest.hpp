// What a writer file writes into shared tables, per (table name, field name), as
// self-contained types for the files that read those fields.
#pragma once

#include <string_view>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/deferred/deferred_records.hpp"

namespace orvane::engine::analysis::deferred {

// Fills `out` with the file's plain field writes, the fields of its shared tables, member
// writes (T.F.m = v), indexed writes (T.F[k] = v) and each written field's declared type.
void harvest_field_writes(const StoreRef& index, std::string_view path, const syntax::SyntaxTree& tree,
                          const FileAnalysis& analysis, FieldWriteHarvest& out);

}  // namespace orvane::engine::analysis::deferred

// The hovers of names that are no plain symbol reference: an accessor segment of a dotted
// path, a member name after "." or ":" (as in a definition), "...", and the name of a
// field a table constructor defines.
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/hover_result.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// "(accessor|private accessor|protected accessor) seg: table" for a path segment after the
// root that the table reached declares as an accessor.
std::optional<HoverResult> path_accessor_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                               TextSize offset, std::optional<TableIndex> display_table);

// A member name after "." or ":" whose receiver is not the global table. Once it applies it
// answers; `applies` tells the caller so ("?" when no type is found).
std::optional<HoverResult> member_name_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                             TextSize offset, bool& applies);

// "(param) ..." on a vararg parameter, "(varargs) ...: types" on a vararg value.
std::optional<HoverResult> vararg_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset);

// "(field) name: type" on the key of a table-constructor field.
std::optional<HoverResult> field_definition_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                  TextSize offset);

}  // namespace orvane::engine::analysis::queries

// The hover of a member name in an access (obj.name, obj:name, Module.name): its kind,
// qualified name, type or signature, documentation, and the other definitions of a
// method on a union receiver.
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/hover_result.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The first own field access, in id order, whose field name holds the offset.
std::optional<ExprId> first_field_access_at(const AnalysisData& data, TextSize offset);

// None when neither a type nor a declared field is found for the member.
std::optional<HoverResult> member_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                        const NameTarget& target, TextSize offset,
                                        std::optional<TableIndex> display_table);

// The documentation of the field of that name: the first of the table and its parents
// (depth first, each table once) that documents it.
std::optional<std::string> member_field_docs(const AnalysisData& data, TableIndex table, std::string_view name);

}  // namespace orvane::engine::analysis::queries

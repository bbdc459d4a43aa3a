// Field types at an offset: the field access whose name holds it, a field through table
// shapes, a field path narrowed by flow facts, and the tables a constructor key belongs to.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The display type of the first field access, in id order, whose field name holds the
// offset and whose type is known.
std::optional<core::ValueType> field_access_type_at(const FileAnalysis& analysis, TextSize offset);

// The type of `obj.name` for the field-name token `token`, through table shapes alone.
std::optional<core::ValueType> dot_field_shape_type(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                    std::uint32_t token);

// The type flow facts give the field path (`a.b.c`) a chain node spells, at the offset.
const core::ValueType* path_narrowed_type_of_node(const AnalysisData& analysis, const syntax::SyntaxNode& node,
                                                  TextSize offset);

// The type shown for `field` where the assignment whose field name holds the offset writes
// it: that value's display type, merged into the field's store class table. No type for a
// field assigned more than once, one that holds no store class, or no write at the offset.
std::optional<core::ValueType> field_value_type_at(const FileAnalysis& analysis, TextSize offset,
                                                   const model::FieldInfo& field);

// Every table sharing the member a constructor key names: the table it merged into, the
// linked tables that have the field, then the constructor's own table.
std::vector<TableIndex> tables_of_constructor_key(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                  std::uint32_t token);

// `parent` is a direct parent of `table`, or of the store class of the same name.
bool table_has_parent(const FileAnalysis& analysis, TableIndex parent, TableIndex table);

}  // namespace orvane::engine::analysis::queries

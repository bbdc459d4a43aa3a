// Fields of a created class seeded from the table constructor a class-creating call
// passes for the class's own generic parameter; nested constructors become tables.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/table_members.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::ir {

// The named keys of the constructor passed at the first position annotated exactly
// with `defclass`; empty otherwise.
std::vector<annotations::TableKey> table_argument_field_names(std::string_view defclass,
                                                              std::span<const annotations::AnnotationType> annotations,
                                                              std::span<const syntax::AstExpr> arguments);

// Adds a field per key the map does not hold yet (the first of equal keys wins).
void seed_declared_fields(std::span<const annotations::TableKey> keys, model::FieldMap& fields, AnalysisContext& ctx,
                          const std::optional<core::ValueType>& default_type, bool protected_prefix);

// A table for a nested key tree (a later equal key replaces the earlier field).
TableIndex build_nested_field_table(std::span<const annotations::TableKey> keys, AnalysisContext& ctx,
                                    const std::optional<core::ValueType>& default_type, bool protected_prefix);

}  // namespace orvane::engine::analysis::ir

// Argument shapes before types settle: the element type of an array-like
// argument, the call signature of a callable one, the tables and key/value shapes
// a type stands for, and the pairwise union fold.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// None for an empty list; else each type joined to the result in turn.
std::optional<core::ValueType> fold_union(std::vector<core::ValueType> types);

// The resolved types, dropping any equal or structurally compatible to one kept.
std::vector<core::ValueType> resolve_distinct_expr_types(AnalysisContext& ctx, std::span<const ExprId> exprs);

std::optional<core::ValueType> element_type_of_expr(AnalysisContext& ctx, ExprId expr);

// The parameter types (absent when the callee annotates none) and the return type.
struct CallSignature {
  std::optional<std::vector<core::ValueType>> params;
  std::optional<core::ValueType> returns;
  friend bool operator==(const CallSignature&, const CallSignature&) = default;
};
CallSignature callable_signature_of_expr(AnalysisContext& ctx, ExprId expr);

std::optional<core::ValueType> symbol_first_version_type(AnalysisContext& ctx, SymbolIndex symbol);

// As the tables of a union, but an intersection with map tables gives only those.
std::vector<TableIndex> arg_table_ids_of_type(const AnalysisData& data, const core::ValueType& type);

struct KeyValuePair {
  core::ValueType key;
  core::ValueType value;
  friend bool operator==(const KeyValuePair&, const KeyValuePair&) = default;
};
// One pair per table shape with a value type inside the type (fallback: shapes of named fields).
std::vector<KeyValuePair> shape_key_value_pairs(const core::ValueType& type);

}  // namespace orvane::engine::analysis

// Small pure helpers over value types and table records that the queries share:
// the table behind a type, unconstrained and function-only types, the static type
// of an expression or field, and the analysis side of narrowing by type.
#pragma once

#include <optional>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// None for an empty list, the single member for one, else their normalised union.
std::optional<core::ValueType> union_of_narrowed_members(std::vector<core::ValueType> members);

// The id of a Table with an id, looking through Secret, CaseInsensitive and OpaqueAlias wrappers.
std::optional<TableIndex> type_table_id(const core::ValueType& type);

// A Table with an id, or the first such member of a Union.
std::optional<TableIndex> first_table_id_of_type(const core::ValueType& type);

// A function type (Function or FunctionSig), or a non-empty Union of only such.
bool is_function_only_type(const core::ValueType& type);

// Any, or a union or intersection with a member that contains Any.
bool is_anyish(const core::ValueType& type);

// True when the type is unconstrained: Any, Nil, a Table without id, a Table whose
// record carries nothing, a Union of such, or an Intersection with a member containing Any.
bool type_tables(const AnalysisData& data, const core::ValueType& type);

// For a Table with an id whose table and first parent both have a name: the first parent's Table.
std::optional<core::ValueType> table_type_of(const AnalysisData& data, const core::ValueType& type);

// The type an expression has without resolution: a constant's type, a function
// literal's Function, a table constructor's Table; else the resolved entry of an own id.
std::optional<core::ValueType> expr_static_type(const AnalysisData& data, ResolvedTypes resolved, ExprId expr);

// The analysis side of narrowing by type: a table's value-enumeration kind.
class AnalysisNarrowContext final : public core::NarrowContext {
 public:
  explicit AnalysisNarrowContext(const AnalysisData& data) : data_(data) {}
  std::uint8_t table_enum_kind(TableIndex table) const override;

 private:
  const AnalysisData& data_;
};

}  // namespace orvane::engine::analysis

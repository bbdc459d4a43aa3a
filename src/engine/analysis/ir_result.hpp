// What the IR build leaves for later readers (IrResult, kept by the file's
// result) and its own working state (IrState, dropped by into_result).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis {

using model::ExprId;
using model::ScopeIndex;
using model::SymbolIndex;
using model::TableIndex;
using model::TextSize;

// An assignment of a function value to a two-name field path (t.f = function ... end).
struct FieldAssignment {
  // Whether the root name resolves from the scope to a symbol, and which.
  std::optional<SymbolIndex> root_symbol;
  std::string root;
  std::string field;
  TableIndex table;
  ExprId value;
  ScopeIndex scope;
  std::uint32_t statement_index = 0;
  TextSize target_start = 0;
  TextSize target_end = 0;
  TextSize value_start = 0;
  TextSize value_end = 0;
  bool field_existed = false;
  bool existing_typed_while_unannotated = false;
  bool existing_optional = false;
  bool method_owner = false;
  bool in_function = false;
  std::uint8_t flag = 0;
  friend bool operator==(const FieldAssignment&, const FieldAssignment&) = default;
};

// One assignment to a table field, in statement order.
struct FieldWrite {
  std::string receiver;
  std::string field;
  TableIndex table;
  ScopeIndex scope;
  std::uint32_t seq = 0;
  model::TextRange target;
  friend bool operator==(const FieldWrite&, const FieldWrite&) = default;
};

// A condition the walk met (if, while, until): its kind word, scope, expression and range.
struct ConditionRecord {
  std::uint8_t kind = 0;
  ScopeIndex scope;
  ExprId expr;
  TextSize start = 0;
  TextSize end = 0;
  std::uint8_t flag_a = 0;
  std::uint8_t flag_b = 0;
  friend bool operator==(const ConditionRecord&, const ConditionRecord&) = default;
};

// A bound expression of a numeric for, with its range.
struct NumericForBound {
  ExprId expr;
  TextSize start = 0;
  TextSize end = 0;
  friend bool operator==(const NumericForBound&, const NumericForBound&) = default;
};

// A cast comment whose name resolves to no variable.
struct CastTarget {
  std::string name;
  TextSize start = 0;
  TextSize end = 0;
  ScopeIndex scope;
  friend bool operator==(const CastTarget&, const CastTarget&) = default;
};

struct IrResult {
  std::vector<FieldAssignment> field_assignments;
  std::vector<FieldWrite> field_writes;
  std::vector<ConditionRecord> conditions;
  std::vector<NumericForBound> numeric_for_bounds;
  std::vector<CastTarget> unresolved_cast_targets;
  // Scopes where the secret-context chain stops.
  model::IdSet<ScopeIndex> chain_stop_scopes;
};

struct IrState {};

}  // namespace orvane::engine::analysis

// Checks the type rules lean on once two types are broadly compatible: function
// values against function types, the fields a table literal adds beyond its class,
// and the declared types an expression carries.
#pragma once

#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// Parameters compared both ways, the first result one way.
bool function_signature_compatible(const AnalysisData& data, const core::ValueType& actual,
                                   const core::ValueType& expected);

// A field a table literal has and the class it was accepted for lacks.
struct InjectionCandidate {
  std::string name;
  TableIndex table;
  ScopeIndex scope;
  TextSize start = 0;
  TextSize end = 0;
  bool handled = false;
  friend bool operator==(const InjectionCandidate&, const InjectionCandidate&) = default;
};
// Appends one candidate per literal field the target class has no typed field for.
void check_value_against_type(const AnalysisData& data, std::vector<InjectionCandidate>& out,
                              const core::ValueType& actual, const core::ValueType& expected, TextSize start,
                              TextSize end);

// The declared types an expression carries through versions and view wrappers.
std::vector<core::ValueType> expr_declared_types(const AnalysisData& data, ExprId expr);

}  // namespace orvane::engine::analysis

// Checking annotation types against what the file and the store know: names that
// name nothing, malformed secret/params/returns forms and alias arguments outside
// their constraints; and the narrow lowering those constraint checks use.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/generics.hpp"
#include "engine/diagnostic_codes/diagnostic.hpp"

namespace orvane::engine::analysis {

// Appends one warning per problem, each with the range [start, end).
void report_annotation_problems(const AnalysisData& data, const annotations::AnnotationType& type,
                                std::span<const annotations::GenericDecl> generics, TextSize start, TextSize end,
                                std::vector<diagnostic_codes::Diagnostic>& out);

// Built-in names, literals, classes and aliases only; none for generic names and
// everything else.
std::optional<core::ValueType> constraint_type_of_annotation(const AnalysisData& data,
                                                             const annotations::AnnotationType& type,
                                                             std::span<const annotations::GenericDecl> generics);

}  // namespace orvane::engine::analysis

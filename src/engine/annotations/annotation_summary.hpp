// The annotation summary that a scanned global carries, and the type names it mentions.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::annotations {

struct SummaryOverload {
  std::vector<ParamDoc> params;
  std::vector<AnnotationType> returns;
  friend bool operator==(const SummaryOverload&, const SummaryOverload&) = default;
};

// What a global's doc comment declares about it, as the declaration scans store it.
struct AnnotationSummary {
  std::vector<ParamDoc> params;
  std::vector<AnnotationType> returns;
  std::vector<SummaryOverload> overloads;
  std::optional<AnnotationType> declared_type;
  friend bool operator==(const AnnotationSummary&, const AnnotationSummary&) = default;
};

// Parameter types, return types, each overload's parameter then return types, then the declared type.
void collect_type_names(const AnnotationSummary& summary, std::unordered_set<std::string>& out);

}  // namespace orvane::engine::annotations

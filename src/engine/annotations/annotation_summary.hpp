// The annotation summary that a scanned global carries, and the type names it mentions.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/type_queries.hpp"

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

namespace detail {
// The one rule behind both summaries (this one and a scanned global's): parameters are records
// with a `typ`, overloads records with `params` and `returns`.
template <class Params, class Overloads>
void collect_signature_type_names(const Params& params, const std::vector<AnnotationType>& returns,
                                  const Overloads& overloads, const AnnotationType* declared,
                                  std::unordered_set<std::string>& out) {
  for (const auto& p : params) collect_names(p.typ, out);
  for (const AnnotationType& r : returns) collect_names(r, out);
  for (const auto& o : overloads) {
    for (const auto& p : o.params) collect_names(p.typ, out);
    for (const AnnotationType& r : o.returns) collect_names(r, out);
  }
  if (declared) collect_names(*declared, out);
}
}  // namespace detail

}  // namespace orvane::engine::annotations

// The annotation summary that a scanned global carries, and the type names it mentions.
#include "engine/annotations/annotation_summary.hpp"

#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::annotations {

void collect_type_names(const AnnotationSummary& s, std::unordered_set<std::string>& out) {
  for (const ParamDoc& p : s.params) collect_names(p.typ, out);
  for (const AnnotationType& r : s.returns) collect_names(r, out);
  for (const SummaryOverload& o : s.overloads) {
    for (const ParamDoc& p : o.params) collect_names(p.typ, out);
    for (const AnnotationType& r : o.returns) collect_names(r, out);
  }
  if (s.declared_type) collect_names(*s.declared_type, out);
}

}  // namespace orvane::engine::annotations

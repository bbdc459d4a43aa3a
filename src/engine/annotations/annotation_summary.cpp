// The annotation summary that a scanned global carries, and the type names it mentions.
#include "engine/annotations/annotation_summary.hpp"

namespace orvane::engine::annotations {

void collect_type_names(const AnnotationSummary& s, std::unordered_set<std::string>& out) {
  detail::collect_signature_type_names(s.params, s.returns, s.overloads,
                                       s.declared_type ? &*s.declared_type : nullptr, out);
}

}  // namespace orvane::engine::annotations

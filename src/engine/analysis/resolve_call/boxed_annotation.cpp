// Reads the annotation an overload's box holds (core cannot name annotation types).
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve_call {

const AnnotationType* boxed_annotation(const core::AnnotationTypeBox& box) {
  if (!box.has_value()) return nullptr;
  const AnnotationType* annotation = box.get<AnnotationType>();
  // A box of another type is a broken writer, never a silent "no annotation".
  if (!annotation) platform::invariant_stop("an overload annotation box holds something other than an annotation");
  return annotation;
}

}  // namespace orvane::engine::analysis::resolve_call

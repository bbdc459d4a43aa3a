// The lowerings that the annotation language's record builders take as callbacks.
#include "engine/analysis/lowering_forms.hpp"

#include <optional>

#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

annotations::AnnotationLowering prescan_signature_lowering(AnalysisContext& ctx, GenericScope generics) {
  return [&ctx, generics](const annotations::AnnotationType& type) {
    // Function types nest through their return groups: each level is a recursive step.
    return platform::grow_stack([&] { return annotation_to_value_type(ctx, type, generics); });
  };
}

annotations::AnnotationLowering in_file_signature_lowering(AnalysisContext& ctx, GenericScope generics) {
  return [&ctx, generics](const annotations::AnnotationType& type) {
    return platform::grow_stack([&] { return lower_with_declared_shape(ctx, type, generics, true); });
  };
}

annotations::ClassLookup file_class_lookup(const AnalysisContext& ctx) {
  return [&ctx](std::string_view name) -> std::optional<TableIndex> {
    if (const TableIndex* id = ctx.classes.get(name)) return *id;
    return std::nullopt;
  };
}

annotations::GenericLowering parent_argument_lowering(const AnalysisContext& ctx) {
  return [&ctx](const annotations::AnnotationType& type, GenericScope generics) {
    return resolve_annotation_in_context(ctx, type, generics);
  };
}

}  // namespace orvane::engine::analysis

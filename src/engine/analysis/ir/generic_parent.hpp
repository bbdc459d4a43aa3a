// A created class whose parent is generic (`Base<P>`): the parent's parameters bound
// to the classes the call names, and the class's fields that mention them re-typed.
#pragma once

#include <optional>
#include <string>

#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::ir {

// Generic name to the table it is bound to.
using ClassBindings = StringMap<TableIndex>;

void instantiate_generic_parent(AnalysisContext& ctx, TableIndex created, const std::optional<std::string>& constraint,
                                TableIndex parent, const ClassBindings& inputs);

// The annotation with each bound name replaced by its class's name.
annotations::AnnotationType substitute_class_generics(const AnalysisData& data,
                                                      const annotations::AnnotationType& annotation,
                                                      const ClassBindings& bindings);

}  // namespace orvane::engine::analysis::ir

// Whether the type names inside an annotation are known: the test that keeps an
// annotation naming a missing type from being shown, and the one that lets generic
// arguments be written back.
#pragma once

#include <span>

#include "engine/analysis/analysis_data.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::queries {

// True when the annotation names a type that is neither built in, a generic parameter of
// the function, nor a class or alias of the file or the store.
bool annotation_has_unknown_name(const AnalysisData& data, const annotations::AnnotationType& annotation,
                                 std::span<const model::GenericParam> generics);

// True when every name the annotation's types are built from is a built-in type name or
// a class or alias of the file or the store. A plain lookup (the analysis is read-only):
// the name of a parameterised type and the inside of backtick, vararg, indexed-access,
// keyof and tuple forms are not tested.
bool annotation_names_resolve(const AnalysisData& data, const annotations::AnnotationType& annotation);

}  // namespace orvane::engine::analysis::queries

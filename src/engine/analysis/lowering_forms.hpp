// The lowerings that the annotation language's record builders take as callbacks, in the
// forms a file's analysis passes them. Each holds `ctx` and the scope by reference: both
// must outlive the callback.
#pragma once

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/annotation_lowering.hpp"
#include "engine/annotations/declaration_merge.hpp"
#include "engine/annotations/generic_parents.hpp"

namespace orvane::engine::analysis {

// Return groups of the prescan: annotation_to_value_type in the scope, as is.
annotations::AnnotationLowering prescan_signature_lowering(AnalysisContext& ctx, GenericScope generics);

// Return groups of a function's annotations in the IR build: the same lowering with
// `lowering_declared_shape` raised around each call and restored after it.
annotations::AnnotationLowering in_file_signature_lowering(AnalysisContext& ctx, GenericScope generics);

// Parent classes by name through the file's class map (its own names before the store's).
annotations::ClassLookup file_class_lookup(const AnalysisContext& ctx);

// Type arguments of parents: lowering's default path, which creates nothing.
annotations::GenericLowering parent_argument_lowering(const AnalysisContext& ctx);

}  // namespace orvane::engine::analysis

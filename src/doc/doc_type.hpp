// Types written as one line of text for the documentation pages and the stub
// listing: function types as fun(a: number):string, tables by name, as T[] or
// as table<K, V>, unions with nil as T?.
#pragma once

#include <span>
#include <string>

#include "core/value_type.hpp"
#include "engine/analysis/model/function.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::doc {

// The type's text; the function and table ids it follows point into `store` (a
// missing one is a broken invariant). A function or table met again inside its
// own text is written "function" or "table".
std::string render_doc_type(const core::ValueType& type, const engine::analysis::model::PreResolvedGlobals& store);

// A type variable as "<T>", or "<T:Constraint>" when `generics` constrains it; every other
// type as `render_doc_type` writes it.
std::string render_doc_type_with_generics(const core::ValueType& type,
                                          std::span<const engine::analysis::model::GenericParam> generics,
                                          const engine::analysis::model::PreResolvedGlobals& store);

// A captured type name as "<" + its inner annotation + ">"; any other annotation as written.
std::string render_doc_annotation(const engine::annotations::AnnotationType& annotation);

// Whether a parameter's annotation says more than nothing: the IR writes an empty name for an
// unannotated position, and "any" says no more than that.
bool annotation_names_a_type(const engine::annotations::AnnotationType& annotation);

// An optional parameter's resolved type without its nil: nil alone becomes the empty union.
core::ValueType without_nil_member(const core::ValueType& type);

}  // namespace orvane::doc

// Annotation types read off value syntax: table constructor shapes, their joins, field value literals.
#pragma once

#include <optional>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/self_bindings.hpp"
#include "engine/annotations/string_keys.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// The TableLiteral of a constructor's keyed fields with their declared or literal types, plus
// one synthetic "[any]" (unkeyed entries) or "[string]" (bracketed string keys) entry; none when
// the constructor has no keyed field. Constructors nested deeper than the annotation nesting
// limit read as `table`, so the type stays as shallow as a written one.
std::optional<AnnotationType> table_constructor_literal_type(const syntax::SyntaxNode& table_constructor);

// What two inferred types agree on: table literals key by key, equal types as they are, else `any`.
AnnotationType join_literal_types(AnnotationType first, AnnotationType second);

// Parameter name to its `---@param` type.
using ParamTypes = StringKeyMap<AnnotationType>;

// The annotation type of a value assigned to a field through a binding of `origin`; none where
// the value says nothing (a plain call, and for some origins `nil` or a function).
std::optional<AnnotationType> literal_annotation_type(const std::optional<syntax::AstExpr>& value,
                                                      const ParamTypes& param_types, BindingOrigin origin);

}  // namespace orvane::engine::annotations

// Value kinds of expressions by their syntax alone, and with the literal kinds of locals.
#pragma once

#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/scan_context.hpp"
#include "engine/annotations/scan_names.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

// Literals with their text, operators by what they evidently give, function expressions,
// constructors by their shape; Unknown for names, calls, `...` and the rest.
FieldValueKind value_kind_of_expression(const syntax::AstExpr& expr, const ValueKindContext& context);

// The same, except that a plain name takes the kind `local_kinds` holds for it and a
// constructor's fields are classified by this rule too.
FieldValueKind value_kind_with_locals(const syntax::AstExpr& expr, const NameMap<FieldValueKind>& local_kinds,
                                      const ValueKindContext& context);

}  // namespace orvane::engine::annotations

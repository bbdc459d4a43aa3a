// The records behind a function made from annotations: its scope and the symbols bound in it.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "core/value_type.hpp"
#include "engine/analysis/model/def_node.hpp"
#include "engine/analysis/model/function.hpp"
#include "engine/analysis/model/symbol_name.hpp"
#include "engine/annotations/declaration_merge.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals {

// A new function scope: its id and its record, which stays where it is while the list grows,
// so the caller binds its symbols without looking the scope up again.
struct FunctionScope {
  ScopeIndex id;
  model::Scope& record;
};

// A function scope: its parent is the root scope 0 that every file reads as its own. Its name
// map is sized for `symbol_count` names, so binding them does not grow it bucket array by array.
FunctionScope push_function_scope(Scopes& scopes, std::size_t symbol_count);

// A symbol of the scope with one version of `type` at `def`, bound in the scope under its name.
// `scope_record` is the scope's own record, taken once per function: an appended record stays
// where it is while the list grows. The type is taken by reference, so the caller's value moves
// once, into the version.
SymbolIndex push_scope_symbol(Symbols& symbols, model::Scope& scope_record, ScopeIndex scope, model::SymbolName name,
                              std::optional<core::ValueType>&& type, const model::DefNode& def);

// Return types from a tuple return form (a Tuple, or a union of Tuples): position by position
// the union of the tuples' types (`Any` where nothing converts), the position annotations and
// labels, `has_vararg_return`, and one return-only overload per tuple when there are several.
void apply_return_groups(model::Function& function, const annotations::AnnotationType& tuple_form,
                         const annotations::AnnotationLowering& lower);

// `type` or nil.
core::ValueType with_nil(core::ValueType type);

// The declared type of an optional parameter also admits nil. Inline: most parameters are not
// optional, and their type passes through without a call.
inline std::optional<core::ValueType> with_nil_if(std::optional<core::ValueType> type, bool optional) {
  if (type && optional) *type = with_nil(std::move(*type));
  return type;
}
// The same in place, for a caller that holds the type: no optional is moved in and out.
inline void add_nil_if(std::optional<core::ValueType>& type, bool optional) {
  if (type && optional) *type = with_nil(std::move(*type));
}

}  // namespace orvane::engine::pre_globals

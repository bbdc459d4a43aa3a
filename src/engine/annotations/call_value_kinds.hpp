// The FunctionCall kind of a call value: its callee path, string arguments and the globals its arguments name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/scan_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

using ArgumentPaths = std::vector<std::optional<std::vector<std::string>>>;

// Per argument (a method call's receiver first, as an empty entry) the global path it names;
// empty when no argument names one.
ArgumentPaths call_argument_paths(const syntax::SyntaxNode& call, const ScanContext& context);

// The kind of a call inside a function body: a callee that is a function-local call result
// bound once, or a plain file local, loses its path; one reassigned, or another function
// local, makes the kind Unknown.
FieldValueKind call_value_kind(const syntax::SyntaxNode& call, const CallValueContext& context);

}  // namespace orvane::engine::annotations

// The static name paths of `Var` operands, as the assignment-alias and equality
// patterns read them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::narrowing {

// The names of a `Var` whose every step is a name or a string-keyed bracket, root
// first; none for other expressions, a call in the prefix or another bracket key.
std::optional<std::vector<std::string>> static_var_path(const syntax::AstExpr& expr);

// The name of a `Var` that is one plain name.
std::optional<std::string> single_var_name(const syntax::AstExpr& expr);

}  // namespace orvane::engine::analysis::narrowing

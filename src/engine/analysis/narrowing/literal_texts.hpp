// The two readings of a string literal's text that narrowing uses.
#pragma once

#include <optional>
#include <string>

#include "syntax/ast.hpp"

namespace orvane::engine::analysis::narrowing::detail {

// A string literal's raw text without its leading and trailing quote characters;
// escapes are kept and a long-bracket string keeps its brackets.
std::optional<std::string> type_name_text(const syntax::AstExpr& operand);

}  // namespace orvane::engine::analysis::narrowing::detail

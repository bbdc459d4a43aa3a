// Guard facts a function's body proves about its parameters: a body that is one `return` of a
// test on them (`return type(x) == "string"`, `return t ~= nil and t.name ~= nil`).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/inferred_guard.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// The facts when the function returns a truthy and a falsy value; none when it proves nothing.
// With `method` set, `self` is the first parameter.
std::optional<core::InferredGuard> infer_function_guard(const syntax::SyntaxNode& definition, bool method);
// The same from the definition's body and parameter list, for a caller that has read them.
std::optional<core::InferredGuard> infer_function_guard(const std::optional<syntax::SyntaxNode>& body,
                                                        const std::optional<syntax::SyntaxNode>& parameter_list,
                                                        bool method);

// Appends what holds about the parameters when `expr` is truthy (`polarity` true) or falsy.
void collect_guard_facts(const syntax::AstExpr& expr, bool polarity, std::span<const std::string> params,
                         std::vector<core::GuardFact>& out);

// 0 always falsy, 1 always truthy, 2 not constant.
std::uint8_t constant_truthiness(const syntax::AstExpr& expr);

// Appends the fact about `subject` when its path starts at exactly one of the parameters.
void push_guard_fact(const syntax::SyntaxNode& subject, core::GuardCondition kind, std::span<const std::string> params,
                     std::vector<core::GuardFact>& out);

// `x` gives [x], `x.a.b` gives [x, a, b]; bracket accesses, calls and parentheses give none.
std::optional<std::vector<std::string>> guard_subject_path(const syntax::SyntaxNode& node);

// The Lua type name ("nil", "boolean", "number", "string", "table", "function", "thread",
// "userdata") a string literal operand spells, the second operand looked at first.
std::optional<std::string> literal_type_name(const syntax::AstExpr& first, const syntax::AstExpr& second);

}  // namespace orvane::engine::annotations

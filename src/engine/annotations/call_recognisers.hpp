// Call shapes the declaration scans name values by: string arguments, calls inside callees, `F("x"):m()`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// A text with every leading and trailing `'` and `"` removed (long brackets kept).
std::string_view trim_quotes(std::string_view text);

// The first argument when it is a string literal whose unquoted text is not empty.
std::optional<std::string> first_string_argument(const syntax::SyntaxNode& call);

// The first call inside the callee of a call (`Lib("x")` in `Lib("x"):New()`), argument lists left out.
std::optional<syntax::SyntaxNode> call_in_callee(const syntax::SyntaxNode& call);

// (library name, method name) of `F("Name"):Method(...)`: a method call on a plain, call-free
// function call whose first argument is a string literal.
std::optional<std::pair<std::string, std::string>> scan_call_argument_value(const syntax::SyntaxNode& call);

// A chain of method calls each passing a non-empty string literal first, down to a receiver
// without a call: `obj:Get("a"):Sub("b")`.
bool is_string_method_chain(const syntax::SyntaxNode& call);

// The string first argument of the outermost method call of a chain, looking down through
// receivers that are calls: `F("Lib"):Get("Name")` gives "Name".
std::optional<std::string> method_chain_string_argument(const syntax::SyntaxNode& call);

}  // namespace orvane::engine::annotations

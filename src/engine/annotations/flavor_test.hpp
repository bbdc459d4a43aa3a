// Tests of the game's project identifier against the WOW_PROJECT_* constants, and the flavors they select.
#pragma once

#include <optional>
#include <string>

#include "core/flavor.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

// The flavors a condition asserts when true (`WOW_PROJECT_ID == WOW_PROJECT_CLASSIC` gives
// classic_era; `~=`, `not`, `or` and `and` combine), or none when it is no flavor test. A
// recognised set may be empty.
std::optional<core::FlavorSet> flavor_test_set(const syntax::AstExpr& expr);

// The name of a flavor constant: a plain name that begins with "WOW_PROJECT_" and is not
// "WOW_PROJECT_ID" itself; none otherwise.
std::optional<std::string> flavor_constant_name(const syntax::AstExpr& expr);

}  // namespace orvane::engine::annotations

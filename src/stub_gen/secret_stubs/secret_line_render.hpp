// The `---@secret-…` doc lines of one secret-value rule.
#pragma once

#include <string>
#include <vector>

#include "stub_gen/secret_stubs/secret_value_rules.hpp"

namespace orvane::stub_gen {

// The lines in their fixed tag order; a position past `params` falls back to the stored name.
std::vector<std::string> render_secret_annotations(const FunctionSecretRule& rule, const std::vector<std::string>& params);

// The subject, the bindings and "== value", joined with blanks.
std::string render_guard_rule(const SecretGuardRule& rule, const std::vector<std::string>& params);

std::string render_precondition_line(const SecretPreconditionRef& precondition);

}  // namespace orvane::stub_gen

// The hard-coded guard functions of secret values, checked against the documentation.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/secret_stubs/secret_analysis.hpp"
#include "stub_gen/secret_stubs/secret_value_rules.hpp"

namespace orvane::stub_gen {

enum class GuardTableKind { Predicate, Restriction, Precondition };

struct SecretGuardRow {
  std::string_view function;
  std::string_view guard_text;
  // Guard parameter to the parameters of the guarded functions.
  std::vector<std::pair<std::string_view, std::vector<std::string_view>>> bindings;
  std::optional<std::string_view> equals;
  // Restriction guards only: the name the guard is documented under.
  std::string_view documented_as;
};

std::span<const SecretGuardRow> predicate_guard_table();
std::span<const SecretGuardRow> restriction_guard_table();
std::span<const SecretGuardRow> precondition_guard_table();

// "Ns.Name", or the bare name without a namespace.
std::string api_function_key(const ApiFunction& function);

// The binding at its documented position; nothing, one warning and `failed` set when the
// guard function lacks the parameter.
std::optional<SecretGuardBinding> resolve_guard_binding(
    const std::pair<std::string_view, std::vector<std::string_view>>& binding, const ApiFunction& guard,
    std::string_view name, bool& failed);

// The row's rule, or nothing after one warning when the row does not fit the documentation.
std::optional<SecretGuardRule> build_guard_rule(const std::vector<ApiFunction>& functions, const PredicateTables& tables,
                                                const SecretGuardRow& row, std::string_view name, GuardTableKind kind);

}  // namespace orvane::stub_gen

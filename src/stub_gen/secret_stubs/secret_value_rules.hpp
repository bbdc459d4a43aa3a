// The secret-value rules: which documented functions, events and structure fields
// carry secret values, and under which predicates, guards and preconditions.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/secrets.hpp"
#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

struct SecretPredicateRef {
  std::string name;
  std::optional<std::string> doc;
  friend bool operator==(const SecretPredicateRef&, const SecretPredicateRef&) = default;
};

// One documented return value (or event payload field) and whether it is a secret scalar.
struct SecretReturnMark {
  std::string name;
  bool secret = false;
  friend bool operator==(const SecretReturnMark&, const SecretReturnMark&) = default;
};

struct SecretPreconditionRef {
  std::string name;
  std::optional<std::string> doc;
  std::optional<core::SecretFailure> failure;  // nothing: unspecified
  friend bool operator==(const SecretPreconditionRef&, const SecretPreconditionRef&) = default;
};

// The unit tokens for which a function's results are never secret.
struct UnitTokenExemption {
  std::string param;
  std::uint64_t index = 0;
  std::vector<std::string> tokens;
  friend bool operator==(const UnitTokenExemption&, const UnitTokenExemption&) = default;
};

// A guard parameter and the parameters of guarded functions it stands for. (The
// shared pieces already use the name GuardBinding for a one-to-one pair.)
struct SecretGuardBinding {
  std::string guard_param;
  std::uint64_t guard_index = 0;
  std::vector<std::string> callee_params;
  friend bool operator==(const SecretGuardBinding&, const SecretGuardBinding&) = default;
};

// `Fixed` when unset; otherwise the position of the argument that carries the restriction.
struct GuardTarget {
  std::optional<std::uint64_t> param;
  bool is_fixed() const { return !param.has_value(); }
  static GuardTarget fixed() { return {}; }
  static GuardTarget at_param(std::uint64_t index) { return GuardTarget{index}; }
  friend bool operator==(const GuardTarget&, const GuardTarget&) = default;
};

struct SecretGuardRule {
  GuardTarget target;
  // What the guard tests: a predicate, a restriction, a precondition or a parameter name.
  std::string guard_text;
  std::vector<SecretGuardBinding> bindings;
  std::optional<std::string> equals;
  friend bool operator==(const SecretGuardRule&, const SecretGuardRule&) = default;
};

// The secret facts of one function, method or event.
struct FunctionSecretRule {
  std::optional<SecretGuardRule> clears;
  std::optional<SecretGuardRule> restriction_guard;
  std::optional<SecretGuardRule> satisfies;
  std::vector<SecretPredicateRef> when;
  std::vector<std::string> aspects;
  std::vector<SecretReturnMark> returns;
  std::vector<SecretPreconditionRef> preconditions;
  std::optional<UnitTokenExemption> unless;
  std::optional<core::SecretArgPolicy> args;  // nothing: no policy
  friend bool operator==(const FunctionSecretRule&, const FunctionSecretRule&) = default;
};

// True when the rule would write nothing: no predicate, aspect, precondition, policy,
// guard or secret return.
bool is_empty_rule(const FunctionSecretRule& rule);

struct SecretValueRules {
  // Name prefixes ending in "." whose functions all get the policy.
  std::vector<std::pair<std::string, core::SecretArgPolicy>> lua_prefix_policies;
  // Function key ("Ns.Name", "Name" or "Class:method") to its rule.
  std::map<std::string, FunctionSecretRule, std::less<>> functions;
  std::map<std::string, FunctionSecretRule, std::less<>> events;
  // Structure name to the names of its secret scalar fields.
  std::map<std::string, NameSet, std::less<>> structure_fields;
  // Structure name to the predicates (by name) under which its fields are secret.
  std::map<std::string, std::vector<SecretPredicateRef>, std::less<>> structure_conditions;
  // The documented functions and widget methods among `functions`.
  std::uint64_t documented_function_count = 0;
};

// Sets the one secret-value flag named exactly `key`; any other key changes nothing.
void set_secret_flag(ApiField& field, std::string_view key);

}  // namespace orvane::stub_gen

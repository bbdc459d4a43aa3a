// The secret facts of one documented function, widget method or event, and the
// structure marks its results leave behind.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/secrets.hpp"
#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/secret_stubs/secret_value_rules.hpp"

namespace orvane::stub_gen {

// The documentation's predicates, sorted into secret predicates, preconditions and the rest.
struct PredicateTables {
  std::map<std::string, std::optional<std::string>, std::less<>> secret_predicates;
  std::map<std::string, std::pair<std::optional<core::SecretFailure>, std::optional<std::string>>, std::less<>>
      precondition_table;
  std::set<std::string, std::less<>> other_predicate_names;
};

// The predicates under which a structure's fields are secret, or that they always are.
struct SecretStructureMark {
  std::vector<SecretPredicateRef> predicates;
  bool unconditional = false;
};

struct SecretAnalysisContext {
  const PredicateTables& tables;
  const std::set<std::string, std::less<>>& structure_names;
  const NameSet& annotated_classes;
  std::map<std::string, SecretStructureMark, std::less<>>& secret_structures;
};

struct UnitExemptRow {
  std::string_view predicate;
  std::vector<std::string_view> tokens;
};
// Unit predicates and the tokens for which their results are never secret.
std::span<const UnitExemptRow> unit_exempt_tokens();

// Nothing when `key` is no secret predicate; otherwise the predicate's documentation, if any.
std::optional<std::optional<std::string>> classify_predicate_key(const PredicateTables& tables, std::string_view key);

bool is_table_like_field(const ApiField& field, const std::set<std::string, std::less<>>& structure_names,
                         const NameSet& annotated_classes);

std::optional<SecretPreconditionRef> precondition_ref_for_key(const PredicateTables& tables, std::string_view key);

UnitTokenExemption build_unit_exemption(const std::vector<ApiField>& arguments, std::size_t index,
                                        std::vector<std::string> tokens);

// `marker` is "SecretReturns" for functions and methods, "SecretPayloads" for events;
// widget methods pass `may_return_secret` false. The guard fields stay empty.
FunctionSecretRule analyze_function_secrets(const ApiSecretInfo& secret, const std::vector<ApiField>& arguments,
                                            const std::vector<ApiField>& returns, std::string_view marker,
                                            bool may_return_secret, SecretAnalysisContext& context);

}  // namespace orvane::stub_gen

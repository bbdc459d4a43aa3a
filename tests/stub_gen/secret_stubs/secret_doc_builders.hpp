// Small builders of hand-made API documentation records for the secret-value tests.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/secret_stubs/secret_value_rules.hpp"

namespace orvane::stub_gen::secret_test {

// A field with the secret flags named in `flags`.
inline ApiField field(std::string name, std::string type, std::initializer_list<const char*> flags = {},
                      std::optional<std::string> inner = std::nullopt) {
  ApiField f;
  f.Name = std::move(name);
  f.Type = std::move(type);
  f.InnerType = std::move(inner);
  // Flags pass through set_secret_flag, which ignores names it does not know, so a misspelt flag
  // gives a field without that flag and no error.
  for (const char* flag : flags) set_secret_flag(f, flag);
  return f;
}

inline ApiSecretInfo keys(std::initializer_list<const char*> flags, std::optional<std::string> secret_arguments = {}) {
  ApiSecretInfo info;
  // Unlike in field(), the names are kept as given and unchecked; the analysis sorts them later.
  // Aspects are not covered here, so a test sets them on the result.
  for (const char* flag : flags) info.flags.emplace_back(flag);
  info.SecretArguments = std::move(secret_arguments);
  return info;
}

inline ApiFunction function(std::optional<std::string> ns, std::string name, ApiSecretInfo secret,
                            std::vector<ApiField> arguments = {}, std::vector<ApiField> returns = {}) {
  ApiFunction f;
  f.Namespace = std::move(ns);
  f.Name = std::move(name);
  f.secret = std::move(secret);
  f.Arguments = std::move(arguments);
  f.Returns = std::move(returns);
  return f;
}

inline ApiPredicate predicate(std::string name, std::string type, std::optional<std::string> failure = {},
                              std::optional<std::string> doc = {}, bool from_predicates_file = true) {
  // The braces fill the members by position. Name and type share one C++ type, as do failure and
  // doc, so a swapped pair would still compile.
  return ApiPredicate{std::move(name), std::move(type), std::move(failure), std::move(doc), from_predicates_file};
}

}  // namespace orvane::stub_gen::secret_test

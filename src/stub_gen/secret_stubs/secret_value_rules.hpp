// The secret-value rules: which documented functions, events and structure fields
// carry secret values.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

// The secret facts of one function or event.
struct FunctionSecretRule {};

struct SecretValueRules {
  // Function key ("Ns.Name", "Name" or "Class:method") to its rule.
  std::map<std::string, FunctionSecretRule, std::less<>> functions;
  std::map<std::string, FunctionSecretRule, std::less<>> events;
  // Structure name to the names of its secret scalar fields.
  std::map<std::string, NameSet, std::less<>> structure_fields;
  // The documented functions and widget methods among `functions`.
  std::uint64_t documented_function_count = 0;
};

}  // namespace orvane::stub_gen

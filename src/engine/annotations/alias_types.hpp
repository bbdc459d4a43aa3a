// Built-in type names and the type that one alias declaration registers under its name.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/annotations/declarations.hpp"

namespace orvane::engine::annotations {

// `any`, `unknown`, `nil`, `boolean`, `bool`, `number`, `integer`, `string`, `table`, `function`, `fun`.
std::optional<core::ValueType> builtin_type_by_name(std::string_view name);

struct AliasRegistration {
  std::vector<std::string> values;  // string values, in order, no duplicates
  core::ValueType typ;
  bool extended = false;
};

// A literal lowered type extends what is registered under the name; anything else replaces it.
AliasRegistration register_alias_type(const AliasDeclaration& alias, const core::ValueType& lowered,
                                      const std::optional<core::ValueType>& existing,
                                      const std::optional<std::vector<std::string>>& existing_values);

}  // namespace orvane::engine::annotations

// The emptiness of a secret-value rule and the setter of a field's secret flags.
#include "stub_gen/secret_stubs/secret_value_rules.hpp"

#include <algorithm>

namespace orvane::stub_gen {

bool is_empty_rule(const FunctionSecretRule& rule) {
  const bool any_secret_return =
      std::any_of(rule.returns.begin(), rule.returns.end(), [](const SecretReturnMark& mark) { return mark.secret; });
  return rule.when.empty() && rule.aspects.empty() && rule.preconditions.empty() && !rule.args && !any_secret_return &&
         !rule.clears && !rule.restriction_guard && !rule.satisfies;
}

void set_secret_flag(ApiField& field, std::string_view key) {
  if (key == "NeverSecret") {
    field.NeverSecret = true;
  } else if (key == "ConditionalSecret") {
    field.ConditionalSecret = true;
  } else if (key == "SecretValue") {
    field.SecretValue = true;
  } else if (key == "NeverSecretContents") {
    field.NeverSecretContents = true;
  } else if (key == "ConditionalSecretContents") {
    field.ConditionalSecretContents = true;
  }
}

}  // namespace orvane::stub_gen

// The secret-value rule collection; not filled in yet, so it finds no rule.
#include "stub_gen/secret_stubs/rule_collection.hpp"

namespace orvane::stub_gen {

SecretValueRules collect_secret_value_rules(const ApiDocs&, const std::vector<ApiStructure>&, const NameSet&) {
  return {};
}

}  // namespace orvane::stub_gen

// The collection of the secret-value rules from the documentation and the wiki structures.
#pragma once

#include <vector>

#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/secret_stubs/secret_value_rules.hpp"

namespace orvane::stub_gen {

SecretValueRules collect_secret_value_rules(const ApiDocs& docs, const std::vector<ApiStructure>& wiki_structures,
                                            const NameSet& declared_classes);

}  // namespace orvane::stub_gen

// Small name routines that several stub generators share.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

// Every documented function as "Namespace.Name", or the bare name without a namespace.
NameSet documented_api_names(const ApiDocs& docs);

// Takes the subpage names ("X/Y": the first "/" neither first nor last) out of `names`
// and returns them as (text before the "/", whole name), in list order.
std::vector<std::pair<std::string, std::string>> split_wiki_subpage_names(std::vector<std::string>& names);

}  // namespace orvane::stub_gen

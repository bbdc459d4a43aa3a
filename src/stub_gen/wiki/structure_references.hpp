// The structure names that wiki pages transclude ("{{:Struct Name}}" or "{{:Structure Name}}").
#pragma once

#include <string>
#include <unordered_set>

#include "stub_gen/sources/wiki_pages.hpp"

namespace orvane::stub_gen {

std::unordered_set<std::string> wiki_structure_references(const TextMap& pages);

}  // namespace orvane::stub_gen

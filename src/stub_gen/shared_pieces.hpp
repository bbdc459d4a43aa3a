// Small name routines that several stub generators share.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/regex.hpp"
#include "stub_gen/blizzard/api_docs.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

inline constexpr std::string_view STUB_GEN_SECRET_STUBS_LOG_TARGET = "orvane_stub_gen::stub_gen::secret_stubs";

// Every documented function as "Namespace.Name", or the bare name without a namespace.
NameSet documented_api_names(const ApiDocs& docs);

// Takes the subpage names ("X/Y": the first "/" neither first nor last) out of `names`
// and returns them as (text before the "/", whole name), in list order.
std::vector<std::pair<std::string, std::string>> split_wiki_subpage_names(std::vector<std::string>& names);

// Appends "API {name}" and then "API:{name}" for each name.
void wiki_title_candidates(const std::vector<std::string>& names, std::vector<std::string>& titles);

// Each wiki type name trimmed and mapped to its Lua spelling.
std::vector<std::string> wiki_type_to_lua(const std::vector<std::string>& type_names);

// The comma-separated names, trimmed, without empty pieces and "...".
std::vector<std::string> split_parameter_list(std::string_view text);

// Group 1 of every match in each text into `names`; a match without group 1 is a broken invariant.
void collect_first_captures(const platform::Regex& pattern, const std::vector<std::string_view>& texts,
                            NameSet& names);
// The same, passing over matches in which group 1 took no part.
void collect_first_captures_lenient(const platform::Regex& pattern, const std::vector<std::string_view>& texts,
                                    NameSet& names);

// "---@secret-when {condition}" or "---@secret-when {condition} {argument}" per pair.
void secret_when_lines(const std::vector<std::pair<std::string, std::optional<std::string>>>& conditions,
                       std::vector<std::string>& lines);

struct GuardBinding {
  std::string parameter;
  std::string bound;
};

struct ResolvedGuardBinding {
  std::string parameter;
  std::size_t position = 0;
  std::string bound;
};

// Each binding with the 0-based position of its documented argument; nothing (and one
// warning) when a binding names no argument.
std::optional<std::vector<ResolvedGuardBinding>> resolve_guard_parameters(std::string_view guard_name,
                                                                          const std::vector<GuardBinding>& bindings,
                                                                          const std::vector<ApiField>& arguments);

// Each set as a list in byte order.
std::map<std::string, std::vector<std::string>> sort_set_values(const std::map<std::string, NameSet>& sets);
// Each set of pairs as a list ordered by the first name; equal first names keep the
// set's order, which is that of the second names.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> sort_set_values(
    const std::map<std::string, std::set<std::pair<std::string, std::string>>>& sets);

}  // namespace orvane::stub_gen

// Small name routines that several stub generators share.
#include "stub_gen/shared_pieces.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "platform/log.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

NameSet documented_api_names(const ApiDocs& docs) {
  NameSet names;
  for (const ApiFunction& function : docs.functions) {
    names.insert(function.Namespace ? fmt::format("{}.{}", *function.Namespace, function.Name) : function.Name);
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> split_wiki_subpage_names(std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> subpages;
  std::vector<std::string> kept;
  for (std::string& name : names) {
    std::size_t slash = name.find('/');
    if (slash != std::string::npos && slash != 0 && slash + 1 != name.size()) {
      std::string base = name.substr(0, slash);
      subpages.emplace_back(std::move(base), std::move(name));
    } else {
      kept.push_back(std::move(name));
    }
  }
  names = std::move(kept);
  return subpages;
}

void wiki_title_candidates(const std::vector<std::string>& names, std::vector<std::string>& titles) {
  for (const std::string& name : names) {
    titles.push_back("API " + name);
    titles.push_back("API:" + name);
  }
}

namespace {

std::string_view lua_spelling_of_wiki_type(std::string_view trimmed) {
  static constexpr std::pair<std::string_view, std::string_view> wiki_lua_types[] = {
      {"unk", "any"},        {"unknown", "any"},      {"bool", "boolean"},       {"Boolean", "boolean"},
      {"float", "number"},   {"Number", "number"},    {"Integer", "number"},     {"integer", "number"},
      {"fileID", "number"},  {"BigUInteger", "number"}, {"String", "string"},    {"WOWGUID", "string"},
      {"ClassFile", "string"}, {"Table", "table"},    {"Object", "table"},       {"Function", "function"},
      {"UnitId", "UnitToken"},
  };
  for (const auto& [wiki, lua] : wiki_lua_types) {
    if (wiki == trimmed) return lua;
  }
  return trimmed;
}

void collect_captures_into(const platform::Regex& pattern, const std::vector<std::string_view>& texts,
                           NameSet& names, bool lenient) {
  for (std::string_view text : texts) {
    if (lenient) {
      for (const platform::RegexMatch& match : pattern.find_all(text)) {
        if (auto group = match.group(1)) names.emplace(*group);
      }
    } else {
      insert_group_one_captures(pattern, text, names);
    }
  }
}

}  // namespace

std::vector<std::string> wiki_type_to_lua(const std::vector<std::string>& type_names) {
  std::vector<std::string> lua_types;
  lua_types.reserve(type_names.size());
  for (const std::string& name : type_names) {
    lua_types.emplace_back(lua_spelling_of_wiki_type(syntax::unicode::trim_white_space(name)));
  }
  return lua_types;
}

std::vector<std::string> split_parameter_list(std::string_view text) {
  std::vector<std::string> parameters;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    std::string_view piece =
        syntax::unicode::trim_white_space(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    if (!piece.empty() && piece != "...") parameters.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parameters;
}

void collect_first_captures(const platform::Regex& pattern, const std::vector<std::string_view>& texts,
                            NameSet& names) {
  collect_captures_into(pattern, texts, names, false);
}

void collect_first_captures_lenient(const platform::Regex& pattern, const std::vector<std::string_view>& texts,
                                    NameSet& names) {
  collect_captures_into(pattern, texts, names, true);
}

void secret_when_lines(const std::vector<std::pair<std::string, std::optional<std::string>>>& conditions,
                       std::vector<std::string>& lines) {
  for (const auto& [condition, argument] : conditions) {
    lines.push_back(argument ? fmt::format("---@secret-when {} {}", condition, *argument)
                             : fmt::format("---@secret-when {}", condition));
  }
}

std::optional<std::vector<ResolvedGuardBinding>> resolve_guard_parameters(std::string_view guard_name,
                                                                          const std::vector<GuardBinding>& bindings,
                                                                          const std::vector<ApiField>& arguments) {
  std::vector<ResolvedGuardBinding> resolved;
  for (const GuardBinding& binding : bindings) {
    auto found = std::find_if(arguments.begin(), arguments.end(),
                              [&](const ApiField& argument) { return argument.Name == binding.parameter; });
    if (found == arguments.end()) {
      platform::log_warn(STUB_GEN_SECRET_STUBS_LOG_TARGET, "  Secret values: guard {} has no parameter {}; skipped",
                         guard_name, binding.parameter);
      return std::nullopt;
    }
    resolved.push_back({binding.parameter, static_cast<std::size_t>(found - arguments.begin()), binding.bound});
  }
  return resolved;
}

std::map<std::string, std::vector<std::string>> sort_set_values(const std::map<std::string, NameSet>& sets) {
  std::map<std::string, std::vector<std::string>> sorted;
  for (const auto& [name, values] : sets) {
    std::vector<std::string> list(values.begin(), values.end());
    std::stable_sort(list.begin(), list.end());
    sorted.emplace(name, std::move(list));
  }
  return sorted;
}

std::map<std::string, std::vector<std::pair<std::string, std::string>>> sort_set_values(
    const std::map<std::string, std::set<std::pair<std::string, std::string>>>& sets) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> sorted;
  for (const auto& [name, values] : sets) {
    std::vector<std::pair<std::string, std::string>> list(values.begin(), values.end());
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    sorted.emplace(name, std::move(list));
  }
  return sorted;
}

}  // namespace orvane::stub_gen

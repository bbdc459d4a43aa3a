// The CVar alias of live CVars.lua, and the legacy LE_ constants of a LuaEnum.lua.
#include "stub_gen/sources/cvars_le.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

#include "platform/log.hpp"
#include "platform/regex.hpp"
#include "stub_gen/classic/doc_constants.hpp"
#include "stub_gen/sources/branch_resources.hpp"

namespace orvane::stub_gen {

namespace {

// A decimal that fits in 64 signed bits; anything longer is passed over.
std::optional<std::int64_t> le_decimal_value(std::string_view digits) {
  // from_chars takes a leading minus but stops at the first character it can't use, so the end
  // check makes "12x" yield nothing instead of 12.
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Where the body that starts at `body_start` closes, or npos when the text ends first.
std::size_t le_table_body_end(std::string_view text, std::size_t body_start) {
  // Depth starts at 1 because the opening brace lies before body_start. In "A = {1}, }" the first
  // closing brace brings depth from 2 back to 1 and the second one is returned.
  std::size_t depth = 1;
  for (std::size_t at = body_start; at < text.size(); ++at) {
    if (text[at] == '{') {
      ++depth;
    } else if (text[at] == '}') {
      if (depth == 1) return at;
      --depth;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string cvar_alias_stub_text(std::string_view cvars_lua) {
  // The pattern itself contains a parenthesis followed by a quote, which would end a plain raw
  // string early; hence the "re" delimiter.
  static const platform::Regex entry(R"re(\["(\w+)"\]\s*=)re");
  // The set sorts and drops duplicates, so the order in the Lua file has no effect. Its views
  // borrow from cvars_lua, which must outlive the loop below.
  std::set<std::string_view> names;
  for (const platform::RegexMatch& match : entry.find_all(cvars_lua)) names.insert(*match.group(1));
  std::string text = "---@meta _\n---@alias CVar string\n";
  for (std::string_view name : names) text.append("---|\"").append(name).append("\"\n");
  return text;
}

std::string fetch_cvars(const StubSources& sources, const BranchCommits& resource_commits,
                        const HttpSettings& settings) {
  platform::Result<std::string> file = resource_file_url(sources, resource_commits, "live", "CVars.lua", settings);
  if (!file.ok()) {
    platform::log_error(STUB_GEN_SOURCES_LOG_TARGET, "FAILED to fetch CVars.lua: {} — CVar alias will be empty",
                        file.failure().message);
    // An empty string marks the failed download; a file without any names still gives the two
    // header lines.
    return {};
  }
  std::string text = cvar_alias_stub_text(file.value());
  // The two header lines end in line feeds; every further one is a name.
  const std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) - 2;
  platform::log_info(STUB_GEN_SOURCES_LOG_TARGET, "  CVars: {} CVar names generated", count);
  return text;
}

LeConstants harvest_le_constants(std::string_view lua_enum_text) {
  // The leading tab keeps a table that starts its line unindented from matching, so the search
  // goes on to the tables inside it.
  static const platform::Regex table_start(R"(\t(\w+)\s*=\s*\{)");
  static const platform::Regex member(R"((\w+)\s*=\s*(-?\d+))");
  static const platform::Regex literal(R"((?m)^(LE_[A-Z][A-Z_0-9]*)\s*=\s*(-?\d+))");
  LeConstants values;
  std::size_t search = 0;
  while (search < lua_enum_text.size()) {
    const std::optional<platform::RegexMatch> table = table_start.find(lua_enum_text.substr(search));
    if (!table) break;
    // The match is a view into lua_enum_text, even when found in a substr, so the pointer
    // difference is an offset in the whole text and not in the searched tail.
    const std::size_t body_start =
        static_cast<std::size_t>(table->text.data() - lua_enum_text.data()) + table->text.size();
    if (body_start >= lua_enum_text.size()) break;
    const std::size_t body_end = le_table_body_end(lua_enum_text, body_start);
    // An unclosed or empty body has no members to take. Stepping one past its start moves the
    // search forward, so the loop ends and later tables are still found.
    if (body_end == std::string_view::npos || body_end == body_start) {
      search = body_start + 1;
      continue;
    }
    const std::string prefix = "LE_" + to_upper_snake_case(*table->group(1)) + "_";
    // The whole body is scanned, nested braces included, so a number in an inner table is stored
    // under the outer table's prefix. A later member with the same key replaces the earlier value.
    for (const platform::RegexMatch& match : member.find_all(lua_enum_text.substr(body_start, body_end - body_start))) {
      if (const auto value = le_decimal_value(*match.group(2))) {
        values.insert_or_assign(prefix + to_upper_snake_case(*match.group(1)), *value);
      }
    }
    search = body_end;
  }
  // This pass must come after the tables: insert_or_assign then lets a literal assignment replace
  // a value derived from a table. (?m) lets ^ match at every line start.
  for (const platform::RegexMatch& match : literal.find_all(lua_enum_text)) {
    if (const auto value = le_decimal_value(*match.group(2))) values.insert_or_assign(std::string(*match.group(1)), *value);
  }
  return values;
}

}  // namespace orvane::stub_gen

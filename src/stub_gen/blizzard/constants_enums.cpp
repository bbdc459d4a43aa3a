// The LuaEnum.lua constants, the sub-table reader and the enum and constant writers.
#include "stub_gen/blizzard/constants_enums.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "platform/log.hpp"
#include "stub_gen/blizzard/api_docs.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

// Reads the constant tables out of Lua source text by brace counting and regular expressions,
// without a full Lua parser, and writes constant and enumeration stubs. Brace matching finds the
// Constants block, the sub-table reader cuts it into named bodies, and the template in the header
// applies a field pattern and a value rule to each body. The resulting maps are ordered by name,
// which gives both writers a stable output order. The bodies are views, so the source text must
// outlive them.
std::optional<std::size_t> lua_table_closing_brace(std::string_view text, std::size_t body_start) {
  // The opening brace lies before body_start, hence one. For the body "A = {1}, }" the depth goes
  // to 2, 1 and 0, and the offset of the last brace is returned.
  long depth = 1;
  for (std::size_t i = body_start; i < text.size(); ++i) {
    if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}' && --depth == 0) {
      return i;
    }
  }
  return std::nullopt;
}

std::vector<LuaSubTableBody> lua_sub_table_bodies(std::string_view text) {
  static const platform::Regex sub_table_opening("\t(\\w+)\\s*=\\s*\\{");
  std::vector<LuaSubTableBody> bodies;
  std::size_t position = 0;
  while (position <= text.size()) {
    std::optional<platform::RegexMatch> match = sub_table_opening.find(text.substr(position));
    if (!match) break;
    // The search ran on a suffix of the text, so the match offset has to be moved back by
    // `position`.
    std::size_t body_start = position + match->offset + match->text.size();
    std::optional<std::size_t> close = lua_table_closing_brace(text, body_start);
    // An unclosed or empty table yields no entry. The scan resumes just inside it, so tables
    // nested in an unclosed one can still be found.
    if (!close || *close == body_start) {
      if (body_start >= text.size()) break;
      // Steps over one whole character, so that the next search does not start in the middle of a
      // UTF-8 sequence; the minimum of one guarantees progress.
      position = body_start + std::max<std::size_t>(1, syntax::unicode::decode_utf8_at(text, body_start).length);
      continue;
    }
    bodies.push_back({std::string(match->group(1).value_or("")), text.substr(body_start, *close - body_start)});
    // Continuing at the closing brace skips the body, so tables nested in a reported one are not
    // reported themselves.
    position = *close;
  }
  return bodies;
}

std::optional<std::int64_t> lua_integer_value(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // std::from_chars takes a minus sign but no plus sign, so "+5" is parsed as "5". Keeping the
  // minus in the parsed text lets the lowest 64-bit value through, whose magnitude alone would
  // overflow.
  std::string signed_digits = (negative ? "-" : "") + std::string(digits);
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(signed_digits.data(), signed_digits.data() + signed_digits.size(), value);
  // Digits beyond the 64-bit range set the error code and give nothing instead of a clipped value.
  if (error != std::errc() || end != signed_digits.data() + signed_digits.size()) return std::nullopt;
  return value;
}

std::string lua_constant_type(std::string_view text) {
  std::string_view trimmed = syntax::unicode::trim_white_space(text);
  if (trimmed == "true" || trimmed == "false") return "boolean";
  if (trimmed.starts_with('"')) return "string";
  // Everything that is neither a boolean nor double-quoted ends up here, including names and
  // expressions.
  return "number";
}

ConstantTables parse_lua_enum_constants(std::string_view lua_enum_text) {
  // The leading newline ties the match to the start of a line, so an indented table or a longer
  // name ending in "Constants" is not taken.
  constexpr std::string_view opening = "\nConstants = {";
  std::size_t at = lua_enum_text.find(opening);
  if (at == std::string_view::npos) {
    platform::log_warn(STUB_GEN_BLIZZARD_LOG_TARGET, "No Constants block found in LuaEnum.lua");
    return {};
  }
  std::size_t block_start = at + opening.size();
  std::optional<std::size_t> close = lua_table_closing_brace(lua_enum_text, block_start);
  // An empty block is handled like an unclosed one: a warning and an empty result.
  if (!close || *close == block_start) {
    platform::log_warn(STUB_GEN_BLIZZARD_LOG_TARGET, "Could not find closing brace for Constants block");
    return {};
  }
  // A field counts only if a comma follows its value, and the value ends at the first comma. For A
  // = "x,y", the captured text is "x with its opening quote, which is still enough to classify it
  // as a string.
  static const platform::Regex constant_field(R"re((\w+)\s*=\s*(.+?),)re");
  ConstantTables constants = parse_lua_sub_tables<std::string>(
      lua_enum_text.substr(block_start, *close - block_start), constant_field,
      [](std::string_view value) -> std::optional<std::string> { return lua_constant_type(value); });
  platform::log_info(STUB_GEN_BLIZZARD_LOG_TARGET, "  Constants: {} sub-tables", constants.size());
  return constants;
}

std::string write_constants_stub(const ConstantTables& constants) {
  // The map is already in byte order of the names.
  std::string out = "---@meta _\n\n---@class Constants\n";
  std::size_t fields = 0;
  // The first pass lists every sub-table as a field of Constants; the second pass below defines
  // the classes that these fields refer to.
  for (const auto& [name, members] : constants) out += fmt::format("---@field {} Constants.{}\n", name, name);
  out += "Constants = {}\n\n";
  for (const auto& [name, members] : constants) {
    out += fmt::format("---@class Constants.{}\n", name);
    for (const auto& [field, type] : members) out += fmt::format("---@field {} {}\n", field, type);
    out += "\n";
    fields += members.size();
  }
  platform::log_info(STUB_GEN_BLIZZARD_LOG_TARGET, "  Constants stubs: {} sub-tables, {} total fields",
                     constants.size(), fields);
  return out;
}

std::string write_blizzard_enums_stub(const EnumTables& enums, const NameSet& existing_names) {
  NameSet declared_elsewhere;
  for (const std::string& name : existing_names) {
    // Five is the length of "Enum.", so "Enum.Foo" is stored as "Foo" and can be compared with the
    // bare keys of `enums`.
    if (name.starts_with("Enum.")) declared_elsewhere.insert(name.substr(5));
  }
  std::string out = "---@meta _\nEnum = {}\n\n";
  std::vector<std::string_view> written;
  for (const auto& [name, members] : enums) {
    if (declared_elsewhere.contains(name)) continue;
    out += fmt::format("---@enum Enum.{}\nEnum.{} = {{", name, name);
    for (std::size_t i = 0; i < members.size(); ++i) {
      out += fmt::format("{}{} = {}", i == 0 ? "" : ", ", members[i].first, members[i].second);
    }
    out += "}\n\n";
    written.push_back(name);
  }
  out += "-- Bare name aliases for enum types\n";
  for (std::string_view name : written) {
    // The alias is left out when the bare name is already taken, while the enumeration itself was
    // still written above under its "Enum." name.
    if (!existing_names.contains(std::string(name))) out += fmt::format("---@alias {} Enum.{}\n", name, name);
  }
  out += "\n";
  platform::log_info(STUB_GEN_BLIZZARD_LOG_TARGET, "  BlizzardEnums: {} enum types generated", written.size());
  return out;
}

}  // namespace orvane::stub_gen

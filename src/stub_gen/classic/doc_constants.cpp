// The documentation and UI-code constant scans and the Enum categories of LuaEnum.lua.
#include "stub_gen/classic/doc_constants.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <tbb/parallel_for.h>

#include "platform/log.hpp"
#include "platform/regex.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/classic/flavor_map.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/lua_files.hpp"
#include "syntax/unicode.hpp"
#include "syntax/unicode_case.hpp"
#include "workspace/discovery/folder_listing.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

// Gathers constants, enumerations and global function names from Lua files by matching text
// patterns; the Lua is neither run nor parsed in full. Each of the two checkout scans lists its
// files, lets parallel workers fill one result slot per file, and then merges the slots in list
// order on the calling thread. That order settles duplicates, since a constant or enumeration from
// a later file replaces an earlier one. A file that cannot be opened or is not valid UTF-8 adds
// nothing and raises no error.
bool read_scanned_lua_text(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The text is already filled when the UTF-8 check fails, so a caller must test the result before
  // it uses the text.
  return !in.bad() && platform::is_valid_utf8(text);
}

bool scan_is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// An optional sign, digits with an optional fraction and exponent, or inf, infinity, nan.
bool is_decimal_float_text(std::string_view v) {
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) v.remove_prefix(1);
  if (ascii_equal_ignoring_case(v, "inf") || ascii_equal_ignoring_case(v, "infinity") ||
      ascii_equal_ignoring_case(v, "nan")) {
    return true;
  }
  std::size_t i = 0;
  std::size_t whole = 0;
  while (i < v.size() && scan_is_ascii_digit(v[i])) ++i, ++whole;
  std::size_t fraction = 0;
  if (i < v.size() && v[i] == '.') {
    ++i;
    while (i < v.size() && scan_is_ascii_digit(v[i])) ++i, ++fraction;
  }
  if (whole + fraction == 0) return false;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < v.size() && scan_is_ascii_digit(v[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  // Text left over makes the value no number: 10 -- ten stops after the two digits, and
  // framexml_value_kind then reports any.
  return i == v.size();
}

// Needs the 0x prefix, then lets from_chars read the rest: -0xFF loses its sign and prefix, and FF
// is read to its end. A bare 0x leaves nothing to read and fails, and so does a value that does
// not fit in 64 bits.
bool is_hex_number_text(std::string_view v) {
  bool hex_prefix = (v.size() > 1 && (v.starts_with("0x") || v.starts_with("0X"))) ||
                    (v.size() >= 3 && (v.starts_with("-0x") || v.starts_with("-0X")));
  if (!hex_prefix) return false;
  while (v.starts_with('-')) v.remove_prefix(1);
  while (v.starts_with("0x")) v.remove_prefix(2);
  while (v.starts_with("0X")) v.remove_prefix(2);
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty()) return false;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), value, 16);
  return error == std::errc() && end == v.data() + v.size();
}

// The kind of a global assignment's value, or nothing for a line that declares no constant.
std::optional<std::string> framexml_value_kind(std::string_view value) {
  std::string_view v = syntax::unicode::trim_white_space(value);
  if (v.empty() || v.starts_with("function") || v == "nil") return std::nullopt;
  if (v.starts_with('{')) return "table";
  if (v == "true" || v == "false") return "boolean";
  if (is_decimal_float_text(v)) return "number";
  if (is_hex_number_text(v)) return "number";
  // Only the two ends are compared, so a joined value such as "a" .. "b" also counts as string.
  // The length test keeps a lone quote from matching itself.
  if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.front() == v.back()) return "string";
  if (v.size() < 5) return "any";
  if (v.starts_with("Enum.")) return "number";
  return "any";
}

struct DocEnumerationFile {
  ScannedConstants constants;
  EnumTables enums;
};

// Compiled once per documentation parse and read by all workers. The entry pattern needs Name,
// Type and Value next to each other in that order; the member pattern may not cross a closing
// brace, so a name is not paired with the EnumValue of a later entry.
struct DocEnumerationPatterns {
  platform::Regex constant_entry{
      R"re(\{\s*Name\s*=\s*"(\w+)"\s*,\s*Type\s*=\s*"(\w+)"\s*,\s*Value\s*=\s*([^}]+?)\s*\})re"};
  platform::Regex constant_name{R"re(^[A-Z][A-Z_0-9]+$)re"};
  platform::Regex enumeration_name{R"re(Name\s*=\s*"(\w+)")re"};
  platform::Regex enumeration_member{R"re(\{\s*Name\s*=\s*"(\w+)"[^}]*EnumValue\s*=\s*(-?\d+))re"};
};

// Makes two passes over the text: one for constant entries, and one that finds each enumeration by
// its Type text and works outwards from there, back to its name and forward to its fields.
DocEnumerationFile parse_doc_enumeration_file(const DocEnumerationPatterns& patterns, const fs::path& path) {
  DocEnumerationFile result;
  std::string text;
  if (!read_scanned_lua_text(path, text)) return result;
  for (const platform::RegexMatch& match : patterns.constant_entry.find_all(text)) {
    std::string_view name = *match.group(1);
    if (!patterns.constant_name.find(name)) continue;
    std::string_view type = *match.group(2);
    if (type != "number" && type != "string" && type != "boolean") continue;
    // The capture runs up to the closing brace, so Value = 5, } yields 5 with its comma, which
    // must be cut off.
    std::string_view value = syntax::unicode::trim_white_space(*match.group(3));
    while (value.ends_with(',')) value.remove_suffix(1);
    result.constants.insert_or_assign(std::string(name), ScannedConstant{std::string(type), std::string(value)});
  }
  constexpr std::string_view enumeration_literal = "Type = \"Enumeration\"";
  std::string_view all(text);
  std::size_t search = 0;
  while (true) {
    std::size_t literal = all.find(enumeration_literal, search);
    if (literal == std::string_view::npos) break;
    // Moving on before the skips below keeps the loop from finding the same literal again.
    search = literal + enumeration_literal.size();
    // The name is expected before the Type text, so the last Name match in front of the literal is
    // taken as the enumeration's own.
    std::vector<platform::RegexMatch> names = patterns.enumeration_name.find_all(all.substr(0, literal));
    if (names.empty()) continue;
    std::size_t fields = all.find("Fields", search);
    if (fields == std::string_view::npos) continue;
    std::size_t block_start = fields + 6;
    // Counts braces from just after Fields: the list's opening brace makes the depth 1, each
    // member raises it to 2 and drops it back, and a closing brace met at depth 1 ends the list. A
    // list that is never closed is skipped.
    long depth = 0;
    std::size_t block_end = std::string_view::npos;
    for (std::size_t i = block_start; i < all.size(); ++i) {
      if (all[i] == '{') {
        ++depth;
      } else if (all[i] == '}') {
        if (depth == 1) {
          block_end = i + 1;
          break;
        }
        --depth;
      }
    }
    if (block_end == std::string_view::npos) continue;
    std::vector<std::pair<std::string, std::int64_t>> members;
    for (const platform::RegexMatch& member :
         patterns.enumeration_member.find_all(all.substr(block_start, block_end - block_start))) {
      if (auto value = lua_integer_value(*member.group(2))) members.emplace_back(std::string(*member.group(1)), *value);
    }
    // An enumeration with no readable member is left out and does not replace an earlier one of
    // the same name.
    if (!members.empty()) result.enums.insert_or_assign(std::string(*names.back().group(1)), std::move(members));
  }
  return result;
}

bool has_lua_extension_exactly(const fs::path& path) {
  std::string name = path.filename().string();
  std::size_t dot = name.rfind('.');
  return dot != std::string::npos && dot != 0 && name.compare(dot + 1, std::string::npos, "lua") == 0;
}

FrameXmlGlobals scan_framexml_globals_file(const platform::Regex& assignment, const platform::Regex& definition,
                                           const fs::path& path) {
  FrameXmlGlobals result;
  std::string text;
  if (!read_scanned_lua_text(path, text)) return result;
  for (std::string_view line : split_text_lines(text)) {
    // The assignment pattern needs a capital at the start of the line, so this cheap test spares
    // other lines the regex and loses no match.
    if (line.empty() || line.front() < 'A' || line.front() > 'Z') continue;
    std::optional<platform::RegexMatch> match = assignment.find(line);
    if (!match) continue;
    std::string_view value = syntax::unicode::trim_white_space(*match->group(2));
    while (value.ends_with(';')) value.remove_suffix(1);
    std::optional<std::string> kind = framexml_value_kind(value);
    if (!kind) continue;
    result.constants.insert_or_assign(std::string(*match->group(1)), ScannedConstant{std::move(*kind), std::string(value)});
  }
  for (const platform::RegexMatch& match : definition.find_all(text)) {
    if (match.group(1)->size() > 2) result.functions.emplace(*match.group(1));
  }
  return result;
}

}  // namespace

DocEnumerations parse_doc_enumerations(const fs::path& checkout) {
  DocEnumerations merged;
  fs::path folder = checkout / "Interface" / "AddOns" / "Blizzard_APIDocumentationGenerated";
  std::error_code error;
  if (!fs::is_directory(folder, error)) return merged;
  const DocEnumerationPatterns patterns;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : workspace::sorted_folder_entries(folder)) {
    if (has_lua_extension_exactly(entry.path())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  // The slots exist before the workers start and each worker writes only its own index, so no lock
  // is needed.
  std::vector<DocEnumerationFile> per_file(files.size());
  tbb::parallel_for(std::size_t{0}, files.size(),
                    [&](std::size_t i) { per_file[i] = parse_doc_enumeration_file(patterns, files[i]); });
  for (DocEnumerationFile& file : per_file) {
    for (auto& [name, constant] : file.constants) merged.constants.insert_or_assign(name, std::move(constant));
    for (auto& [name, members] : file.enums) merged.enums.insert_or_assign(name, std::move(members));
  }
  return merged;
}

FrameXmlGlobals scan_framexml_global_functions(const fs::path& checkout) {
  const platform::Regex assignment(R"re(^([A-Z][A-Z_0-9]+)\s*=\s*(.+)$)re");
  const platform::Regex definition(R"re((?m)^function\s+([A-Za-z_][A-Za-z0-9_]*)\s*\()re");
  FrameXmlGlobals merged;
  std::error_code error;
  if (!fs::is_directory(checkout / "Interface", error)) return merged;
  std::vector<fs::path> files;
  collect_lua_files(checkout / "Interface", files);
  std::vector<FrameXmlGlobals> per_file(files.size());
  tbb::parallel_for(std::size_t{0}, files.size(), [&](std::size_t i) {
    per_file[i] = scan_framexml_globals_file(assignment, definition, files[i]);
  });
  for (FrameXmlGlobals& file : per_file) {
    for (auto& [name, constant] : file.constants) merged.constants.insert_or_assign(name, std::move(constant));
    merged.functions.merge(file.functions);
  }
  return merged;
}

EnumTables parse_lua_enum_categories(std::string_view lua_enum_text) {
  const platform::Regex member(R"re((\w+)\s*=\s*(-?\d+))re");
  EnumTables enums = parse_lua_sub_tables<std::int64_t>(lua_enum_text, member, lua_integer_value);
  platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  LuaEnum.lua: {} Enum.* categories", enums.size());
  return enums;
}

NameSet collect_pattern_matches(const platform::Regex& pattern, const fs::path& path) {
  NameSet matches;
  std::string text;
  if (!read_scanned_lua_text(path, text)) return matches;
  for (const platform::RegexMatch& match : pattern.find_all(text)) matches.emplace(match.text);
  return matches;
}

std::string to_upper_snake_case(std::string_view name) {
  // Decoded first because the rule below looks one character back and one ahead, which must be
  // whole code points.
  std::vector<char32_t> chars;
  for (std::size_t i = 0; i < name.size();) {
    syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8_at(name, i);
    chars.push_back(decoded.code_point);
    // Moves at least one byte, so a decoded length of zero cannot loop forever.
    i += std::max<std::uint32_t>(1, decoded.length);
  }
  auto is_upper = [](char32_t c) { return syntax::unicode::is_uppercase(c); };
  auto is_lower = [](char32_t c) { return syntax::unicode::is_lowercase(c); };
  std::string out;
  for (std::size_t j = 0; j < chars.size(); ++j) {
    char32_t c = chars[j];
    if (j > 0 && is_upper(c)) {
      char32_t p = chars[j - 1];
      bool after_lower = is_lower(p) || (p >= U'0' && p <= U'9');
      bool before_lower = is_upper(p) && j + 1 < chars.size() && is_lower(chars[j + 1]);
      if (after_lower || before_lower) out += '_';
    }
    // Only a to z are raised, by 32 code points; other letters keep their case.
    syntax::unicode::append_utf8(out, c >= U'a' && c <= U'z' ? c - 32 : c);
  }
  return out;
}

}  // namespace orvane::stub_gen

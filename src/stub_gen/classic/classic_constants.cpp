// Classic-only constants, enumerations and LE_ constants.
#include "stub_gen/classic/classic_constants.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <system_error>

#include <tbb/parallel_for.h>

#include "platform/log.hpp"
#include "platform/regex.hpp"
#include "stub_gen/classic/flavor_map.hpp"
#include "stub_gen/classic/frame_fields.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/lua_files.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

// Builds the Lua text for constants, enumerations and LE_ names that retail or the existing stubs
// lack. The two append functions share no state except the line vector the caller passes, so the
// order of the calls is the order of the sections in the output. The first merges the classic
// roots, subtracts what retail has, and passes each remaining constant's raw text through the
// small text checks, which decide whether it can stand as a Lua value or must become nil. The
// second gathers names from a ready map and from a parallel scan of Lua files.
bool classic_is_digit(char c) { return c >= '0' && c <= '9'; }
bool classic_is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// Folds only the ASCII letters A to Z, so the result doesn't depend on the locale. The size test
// comes first because std::equal reads as many characters from b as a has.
bool classic_equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// A 64-bit float in the standard decimal syntax: sign, digits, fraction, exponent, or inf/infinity/nan.
bool classic_is_float_text(std::string_view v) {
  // One sign at most is dropped. A second one is neither a digit nor a point, so the digit count
  // stays zero and the text is refused.
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) v.remove_prefix(1);
  if (classic_equal_ignoring_case(v, "inf") || classic_equal_ignoring_case(v, "infinity") ||
      classic_equal_ignoring_case(v, "nan")) {
    return true;
  }
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < v.size() && classic_is_digit(v[i])) ++i, ++digits;
  if (i < v.size() && v[i] == '.') {
    ++i;
    while (i < v.size() && classic_is_digit(v[i])) ++i, ++digits;
  }
  // Digits on either side of the point are enough: "5." and ".5" pass, while "." and "e5" stop
  // here.
  if (digits == 0) return false;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < v.size() && classic_is_digit(v[i])) ++i, ++exponent;
    // An exponent mark needs digits after it, so "1e" and "1e+" are not numbers.
    if (exponent == 0) return false;
  }
  // The whole text must be used up. For "1.5f" the index stops at 3 while the size is 4, so the
  // answer is false.
  return i == v.size();
}

bool classic_is_number_text(std::string_view v) {
  if (v.starts_with('-')) v.remove_prefix(1);
  if (v.starts_with("0x") || v.starts_with("0X")) {
    const std::string_view hex = v.substr(2);
    // The prefix alone is refused explicitly, because all_of is true for an empty range and would
    // let "0x" through.
    return !hex.empty() && std::all_of(hex.begin(), hex.end(), [](char c) {
      return classic_is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
  }
  return !v.empty() && classic_is_float_text(v);
}

// The length test keeps a lone quote from serving as both opening and closing mark. Escapes aren't
// interpreted: a quote of the same kind inside the text, even after a backslash, makes it fail,
// whereas "it's" in double quotes passes.
bool classic_is_quoted_text(std::string_view v) {
  if (v.size() < 2 || (v.front() != '"' && v.front() != '\'') || v.back() != v.front()) return false;
  const std::string_view inner = v.substr(1, v.size() - 2);
  return inner.find('\n') == std::string_view::npos && inner.find(v.front()) == std::string_view::npos;
}

// Checks the parts between dots one by one, each needing a letter or underscore first.
// "Enum.Foo.Bar" passes; "a..b" and "a." fail on an empty part. With a trailing dot the start
// index equals the size, which substr still accepts.
bool classic_is_dotted_name(std::string_view v) {
  std::size_t at = 0;
  while (true) {
    const std::size_t dot = v.find('.', at);
    const std::string_view part = v.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
    if (part.empty() || !classic_is_name_start(part.front()) ||
        !std::all_of(part.begin(), part.end(), [](char c) { return classic_is_name_start(c) || classic_is_digit(c); })) {
      return false;
    }
    if (dot == std::string_view::npos) return true;
    at = dot + 1;
  }
}

bool classic_is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view classic_trim(std::string_view v) {
  while (!v.empty() && classic_is_blank(v.front())) v.remove_prefix(1);
  while (!v.empty() && classic_is_blank(v.back())) v.remove_suffix(1);
  return v;
}

}  // namespace

// Cleans the raw text in steps, then keeps it only if one of the checks accepts it. " 5 ; -- note"
// is cut to " 5 ; ", trimmed to "5 ;", loses the semicolon and is trimmed again to "5". The second
// trim is needed for the blank that stood before the semicolon. Calls, sums and other expressions
// end as "nil".
std::string classic_constant_value(std::string_view type, std::string_view value) {
  if (type == "table") return "nil";
  std::string_view v = value.substr(0, value.find("--"));
  v = classic_trim(v);
  while (v.ends_with(';')) v.remove_suffix(1);
  v = classic_trim(v);
  if (v.empty()) return "nil";
  if (classic_is_number_text(v) || v == "nil" || v == "true" || v == "false" || classic_is_quoted_text(v) ||
      classic_is_dotted_name(v)) {
    return std::string(v);
  }
  return "nil";
}

EnumTables append_classic_constant_sections(std::vector<std::string>& lines, const std::vector<fs::path>& classic_roots,
                                            const DocEnumerations& retail_docs,
                                            const ScannedConstants& retail_framexml_constants) {
  platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "Extracting classic-only constants and enums from wow-ui-source...");
  ScannedConstants constants;
  std::map<std::string, std::map<std::string, std::int64_t>, std::less<>> members;
  for (const fs::path& root : classic_roots) {
    DocEnumerations docs = parse_doc_enumerations(root);
    ScannedConstants lua_constants = scan_framexml_constants(root);
    // try_emplace keeps the first entry for a name, so earlier roots win over later ones, and
    // within one root the documentation wins over the Lua scan.
    for (auto& [name, constant] : docs.constants) constants.try_emplace(name, std::move(constant));
    for (auto& [name, constant] : lua_constants) constants.try_emplace(name, std::move(constant));
    for (const auto& [name, fields] : docs.enums) {
      auto& known = members[name];
      // Enumerations are merged member by member, not replaced whole. If the first root has X = 0
      // and the second has X = 1 and Y = 2, the result holds X = 0 and Y = 2.
      for (const auto& [member, value] : fields) known.try_emplace(member, value);
    }
  }
  EnumTables enums;
  // Walking the ordered maps gives members in name order, not value order, which keeps the output
  // independent of the order in the sources.
  for (const auto& [name, fields] : members) {
    auto& list = enums[name];
    for (const auto& [member, value] : fields) list.emplace_back(member, value);
  }

  NameSet retail_constants;
  for (const auto& [name, constant] : retail_docs.constants) retail_constants.insert(name);
  for (const auto& [name, constant] : retail_framexml_constants) retail_constants.insert(name);
  const auto classic_only = filter_out_known_names(constants, retail_constants);
  if (!classic_only.empty()) {
    lines.emplace_back("-- API constants missing from retail (auto-generated from Blizzard APIDocumentation + FrameXML)");
    lines.emplace_back();
    for (const auto& [name, constant] : classic_only) {
      lines.push_back("---@type " + constant.kind);
      lines.push_back(name + " = " + classic_constant_value(constant.kind, constant.value));
      lines.emplace_back();
    }
    platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Classic-only constants: {}", classic_only.size());
  }

  std::size_t enum_count = 0;
  for (const auto& [name, fields] : enums) {
    // An enumeration known to retail is skipped as a whole, even when its classic members differ.
    // It still stays in the returned tables.
    if (retail_docs.enums.contains(name)) continue;
    // The heading is written with the first enumeration that survives the filter, so an empty
    // section leaves no heading behind.
    if (enum_count++ == 0) {
      lines.emplace_back("-- Enumerations missing from retail (auto-generated from Blizzard APIDocumentation)");
      lines.emplace_back();
    }
    lines.push_back("---@class Enum." + name);
    std::string line = "Enum." + name + " = {";
    for (std::size_t i = 0; i < fields.size(); ++i) {
      line += fmt::format("{}{} = {}", i > 0 ? ", " : "", fields[i].first, fields[i].second);
    }
    lines.push_back(line + "}");
    lines.emplace_back();
  }
  if (enum_count > 0) platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Classic-only enums: {}", enum_count);
  return enums;
}

void append_le_constant_section(std::vector<std::string>& lines, const LeConstants& le_values,
                                const std::vector<fs::path>& all_roots, const NameSet& defined_names) {
  platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Combined LE_* map: {} candidate names from LuaEnum.lua",
                     le_values.size());
  NameSet names;
  for (const auto& [name, value] : le_values) names.insert(name);
  // Needs a capital letter and at least one more character after the prefix: "LE_AB" matches,
  // "LE_A" does not. Names from the map are taken without this test.
  const platform::Regex pattern{"LE_[A-Z][A-Z_0-9]+"};
  for (const fs::path& root : all_roots) {
    std::error_code error;
    // With the error_code overload a root without this directory is skipped instead of throwing.
    if (!fs::is_directory(root / "Interface", error)) continue;
    std::vector<fs::path> files;
    collect_lua_files(root / "Interface", files);
    // The vector gets its full size before the parallel loop and each task writes only the slot of
    // its own index, so no lock is needed. Merging waits until the loop has returned.
    std::vector<NameSet> per_file(files.size());
    tbb::parallel_for(std::size_t{0}, files.size(),
                      [&](std::size_t i) { per_file[i] = collect_pattern_matches(pattern, files[i]); });
    for (NameSet& found : per_file) names.merge(found);
  }
  platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Found {} unique LE_* names (LuaEnum.lua + FrameXML)", names.size());
  std::size_t total = 0;
  std::size_t with_values = 0;
  for (const std::string& name : names) {
    if (defined_names.contains(name)) continue;
    if (total++ == 0) {
      lines.emplace_back("-- LE_* legacy enum constants (derived from LuaEnum.lua + FrameXML source)");
      lines.emplace_back();
    }
    // A name seen only in the scanned Lua has no known value, so it is declared as a number and
    // set to nil.
    if (const auto value = le_values.find(name); value != le_values.end()) {
      lines.push_back(fmt::format("{} = {}", name, value->second));
      ++with_values;
    } else {
      lines.emplace_back("---@type number");
      lines.push_back(name + " = nil");
    }
    lines.emplace_back();
  }
  if (total == 0) return;
  platform::log_info(STUB_GEN_CLASSIC_LOG_TARGET, "  Emitted {} LE_* constants ({} with values, {} without)", total,
                     with_values, total - with_values);
}

}  // namespace orvane::stub_gen

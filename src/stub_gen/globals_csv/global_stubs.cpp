// The global strings, variables and colors stub texts.
#include "stub_gen/globals_csv/global_stubs.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "platform/log.hpp"
#include "stub_gen/globals_csv/csv_table.hpp"
#include "stub_gen/globals_csv/unlisted_names.hpp"
#include "stub_gen/stub_checks.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

std::string escape_lua_string(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (i + 1 < text.size() && (next == '\\' || next == '"' || next == 'n' || next == 'r' || next == 't')) {
          out.push_back('\\');
          out.push_back(next);
          ++i;
        } else {
          out += "\\\\";
        }
        break;
      }
      default: out.push_back(c);
    }
  }
  return out;
}

namespace {

// The generated files are no source of declared names for themselves.
const std::vector<std::string> GLOBAL_STUB_FILE_NAMES = {"GlobalStrings.lua", "GlobalVariables.lua",
                                                         "GlobalColors.lua"};

bool is_global_identifier(std::string_view name) {
  if (name.empty()) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name.front())) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// An optional sign and decimal digits within the signed 32-bit range.
std::optional<std::int32_t> parse_color_value(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative ? magnitude > 2147483648ULL : magnitude > 2147483647ULL) return std::nullopt;
  const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(value);
}

std::string normalise_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string color_code(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return fmt::format("|cff{:02x}{:02x}{:02x}", (bits >> 16) & 0xff, (bits >> 8) & 0xff, bits & 0xff);
}

void append_global_line(std::string& out, std::string_view line) {
  out += line;
  out.push_back('\n');
}

}  // namespace

platform::Result<GlobalStubTexts> generate_global_stubs(const NameSet& global_names,
                                                        const NumericConstants& numeric_constants,
                                                        const fs::path& combined_dir,
                                                        const std::vector<fs::path>& dedup_dirs,
                                                        const GlobalCsvData& csv) {
  platform::Result<CsvRows> string_rows =
      read_csv_columns(csv.global_strings_csv, "GlobalStrings", {"BaseTag", "TagText_lang"});
  if (!string_rows.ok()) return string_rows.failure();
  platform::Result<CsvRows> color_rows =
      read_csv_columns(csv.global_color_csv, "GlobalColor", {"LuaConstantName", "Color"});
  if (!color_rows.ok()) return color_rows.failure();

  std::map<std::string, std::string, std::less<>> strings;
  for (std::vector<std::string>& row : string_rows.value()) {
    if (!is_global_identifier(row[0])) continue;
    strings.insert_or_assign(std::move(row[0]), normalise_line_breaks(row[1]));
  }
  std::vector<std::pair<std::string, std::int32_t>> colors;
  for (std::vector<std::string>& row : color_rows.value()) {
    if (!is_global_identifier(row[0])) continue;
    if (const std::optional<std::int32_t> value = parse_color_value(row[1])) colors.emplace_back(std::move(row[0]), *value);
  }
  std::stable_sort(colors.begin(), colors.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  NameSet color_names;
  for (const auto& [name, value] : colors) {
    color_names.insert(name);
    color_names.insert(name + "_CODE");
  }

  NameSet declared = harvest_class_names(combined_dir, GLOBAL_STUB_FILE_NAMES, false);
  for (const fs::path& folder : dedup_dirs) declared.merge(harvest_class_names(folder, GLOBAL_STUB_FILE_NAMES, false));

  GlobalStubTexts texts;
  append_global_line(texts.global_strings, "---@meta _");
  append_global_line(texts.global_strings, fmt::format("-- WoW global string constants (auto-generated from {} build {})",
                                                       GAME_DATA_SERVICE_NAME, csv.build));
  append_global_line(texts.global_strings, "");
  std::size_t string_count = 0;
  for (const auto& [name, text] : strings) {
    if (declared.contains(name)) continue;
    append_global_line(texts.global_strings, fmt::format("{} = \"{}\"", name, escape_lua_string(text)));
    ++string_count;
  }

  append_global_line(texts.global_variables, "---@meta _");
  append_global_line(texts.global_variables, "-- WoW global variables (auto-generated from BlizzardInterfaceResources)");
  append_global_line(texts.global_variables, "");
  std::size_t variable_count = 0;
  for (const std::string& name : global_names) {
    if (!is_unlisted_global_name(declared, color_names, name) || strings.contains(name)) continue;
    if (const auto value = numeric_constants.find(name); value != numeric_constants.end()) {
      append_global_line(texts.global_variables, fmt::format("{} = {}", name, value->second));
    } else {
      append_global_line(texts.global_variables, "---@type any");
      append_global_line(texts.global_variables, name + " = nil");
    }
    ++variable_count;
  }

  append_global_line(texts.global_colors, "---@meta _");
  append_global_line(texts.global_colors, fmt::format("-- WoW global color constants (auto-generated from {} GlobalColor DB2)",
                                                      GAME_DATA_SERVICE_NAME));
  append_global_line(texts.global_colors, "");
  std::size_t emitted = 0;
  for (const auto& [name, value] : colors) {
    if (strings.contains(name)) continue;
    if (!declared.contains(name)) {
      append_global_line(texts.global_colors, "---@type colorRGBA");
      append_global_line(texts.global_colors, name + " = nil");
    }
    const std::string code_name = name + "_CODE";
    if (!declared.contains(code_name) && !strings.contains(code_name)) {
      append_global_line(texts.global_colors, "---@type string");
      append_global_line(texts.global_colors, fmt::format("{} = \"{}\"", code_name, color_code(value)));
    }
    ++emitted;
  }

  platform::log_info(STUB_GEN_GLOBALS_CSV_LOG_TARGET, "  GlobalColors: {} emitted ({} total in DB2)", emitted,
                     colors.size());
  platform::log_info(STUB_GEN_GLOBALS_CSV_LOG_TARGET, "  GlobalStrings: {} constants", string_count);
  platform::log_info(STUB_GEN_GLOBALS_CSV_LOG_TARGET, "  GlobalVariables: {} globals", variable_count);
  return texts;
}

}  // namespace orvane::stub_gen

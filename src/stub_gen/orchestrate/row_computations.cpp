// The converter-free computations of the data rows.
#include "stub_gen/orchestrate/row_computations.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <set>

namespace orvane::stub_gen {

namespace {

// Digits with one optional leading sign, wholly in range, in `base`.
std::optional<std::int64_t> parse_signed_digits(std::string_view text, int base) {
  // std::from_chars accepts a leading minus but no plus, so the plus is taken off by hand. The
  // second check keeps "+-5" from passing as -5, and a lone "+" is refused.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // Both tests are needed: the error covers text without digits and values beyond 64 bits, while
  // the end check refuses trailing text, such as "1.5", where parsing stops at the point.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Assigns over a name already present, so the order of the calls decides which source wins. A
// number that does not parse is skipped and leaves any earlier value standing.
void add_numeric_constants(const ScannedConstants& constants, NumericConstants& into) {
  for (const auto& [name, constant] : constants) {
    if (constant.kind != "number") continue;
    if (std::optional<std::int64_t> value = parse_numeric_constant(constant.value)) into[name] = *value;
  }
}

// A name that holds a parenthesis could begin a definition line that the name harvest reads otherwise.
bool overload_name_needs_full_search(std::string_view name) { return name.find('(') != std::string_view::npos; }

}  // namespace

// Only appends. Any entry in the run's failure list makes the run abort before the blobs are
// written, so a minimum set too high stops a regeneration. A count of 9 against a minimum of 10 is
// recorded.
void record_if_below_minimum(std::vector<std::string>& failures, std::string_view label, std::size_t count,
                             std::size_t minimum) {
  if (count < minimum) failures.push_back(fmt::format("{}: {} (expected ≥{})", label, count, minimum));
}

std::optional<std::int64_t> parse_numeric_constant(std::string_view text) {
  // Decimal goes first and cannot swallow hexadecimal: "0x10" stops at the x, is refused, and then
  // gives 16 below. "010" is decimal 10. The sign belongs after the prefix, so "-0x10" gives
  // nothing.
  if (std::optional<std::int64_t> decimal = parse_signed_digits(text, 10)) return decimal;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return parse_signed_digits(text.substr(2), 16);
  }
  return std::nullopt;
}

NumericConstants numeric_constants_of(const ScannedConstants& framexml_constants, const ScannedConstants& doc_constants) {
  NumericConstants out;
  add_numeric_constants(framexml_constants, out);
  add_numeric_constants(doc_constants, out);
  return out;
}

NameSet collect_declared_classes(const std::filesystem::path& folder, const std::vector<std::string>& skip,
                                 const platform::Regex& pattern) {
  NameSet names;
  for_each_lua_file_text(folder, skip, collect_single_regex_captures{pattern, names});
  return names;
}

// One compiled pattern and one set serve all folders, so a class declared in two of them appears
// once.
NameSet collect_known_classes(const std::vector<std::filesystem::path>& folders) {
  const platform::Regex pattern{KNOWN_CLASS_PATTERN};
  NameSet names;
  for (const std::filesystem::path& folder : folders) {
    for_each_lua_file_text(folder, {}, collect_single_regex_captures{pattern, names});
  }
  return names;
}

std::vector<std::string> wiki_title_list(const WikiTitleSources& sources) {
  std::vector<std::string> titles;
  std::set<std::string, std::less<>> seen;
  const auto add = [&](std::string title) {
    // The set takes a copy first and only then is the title moved into the list; the other order
    // would insert an emptied string.
    if (seen.insert(title).second) titles.push_back(std::move(title));
  };
  for (const std::string& name : sources.apis_to_generate) add(name);
  for (const std::string& name : sources.wiki_names) add(name);
  for (const auto& [base, page] : sources.alternate_version_pages) add(page);
  for (const std::string& page : sources.widget_page_names) add(page);
  // A widget method's page joins the two names with an underscore: "Frame" and "Show" give
  // "Frame_Show".
  for (const auto& [widget, method] : sources.widget_methods_to_generate) add(widget + "_" + method);
  for (const std::string& name : sources.retail_api_names) add(name);
  return titles;
}

std::vector<std::string> wiki_name_supplement(const NameSet& retail_api_names,
                                              const std::vector<std::string>& wiki_names) {
  // The views borrow from wiki_names, which outlives this local set.
  const std::set<std::string_view> known(wiki_names.begin(), wiki_names.end());
  std::vector<std::string> missing;
  // The set iterates in byte order already.
  for (const std::string& name : retail_api_names) {
    if (!known.contains(name)) missing.push_back(name);
  }
  return missing;
}

// try_emplace leaves a present value alone: with A=1 held, a branch with A=2 and B=3 adds only B.
// The order in which branches are merged therefore matters.
void merge_lua_enum_values(LeConstants& values, const LeConstants& branch) {
  for (const auto& [name, value] : branch) values.try_emplace(name, value);
}

// Example: an entry holding A=0 and B=1, merged with classic fields B=5, C=2 and C=2, keeps B=1,
// gains C twice and adds 2 to the count.
EnumTables merge_enum_tables(EnumTables lua_enum, EnumTables doc_enums, const EnumTables& classic_enums,
                             std::size_t& appended) {
  EnumTables combined = std::move(lua_enum);
  for (auto& [name, fields] : doc_enums) combined.insert_or_assign(name, std::move(fields));
  appended = 0;
  for (const auto& [name, classic_fields] : classic_enums) {
    const auto entry = combined.find(name);
    // A classic enumeration that neither other source has is dropped, not added.
    if (entry == combined.end()) continue;
    // The names held before this enumeration's merge: a classic name repeated is appended each time.
    std::set<std::string_view> held;
    for (const auto& field : entry->second) held.insert(field.first);
    // New fields are gathered apart because held views the names inside entry->second. Appending
    // there during the loop could reallocate the vector and leave those views dangling.
    std::vector<std::pair<std::string, std::int64_t>> kept;
    for (const auto& field : classic_fields) {
      if (!held.contains(field.first)) kept.push_back(field);
    }
    appended += kept.size();
    entry->second.insert(entry->second.end(), kept.begin(), kept.end());
  }
  return combined;
}

// Only names in the existing set are dropped; a name repeated within the list stays repeated.
std::vector<std::string> dedup_wiki_names(const std::vector<std::string>& names, const NameSet& existing) {
  std::vector<std::string> kept;
  kept.reserve(names.size());
  for (const std::string& name : names) {
    if (!existing.contains(name)) kept.push_back(name);
  }
  return kept;
}

void insert_overloads_in_generated(const WikiOverloads& overloads, std::string& wiki_globals,
                                   std::string& classic_globals, NameSet& handled) {
  for (const auto& [name, lines] : overloads) {
    // Both texts are tried for each name, without stopping at the first hit, so a function defined
    // in both gets its overloads in both.
    for (std::string* text : {&wiki_globals, &classic_globals}) {
      if (std::optional<std::string> inserted = insert_stub_overloads(*text, name, lines)) {
        *text = std::move(*inserted);
        handled.insert(name);
      }
    }
  }
}

bool insert_overloads_in_vendor_text(const WikiOverloads& overloads, std::string& text, NameSet& handled) {
  // Most vendor files define none of the names: read the file's definitions once
  // rather than search it once per name.
  const NameSet defined = defined_function_names(text);
  bool changed = false;
  for (const auto& [name, lines] : overloads) {
    // The harvest cuts a name at its first parenthesis, so a name that contains one would never be
    // found in the set and has to go to the full search.
    if (!defined.contains(name) && !overload_name_needs_full_search(name)) continue;
    std::optional<std::string> inserted = insert_stub_overloads(text, name, lines);
    if (!inserted) continue;
    // The insertion can succeed and return the same text. The name then still counts as handled,
    // but the file is not reported as changed.
    if (*inserted != text) changed = true;
    text = std::move(*inserted);
    handled.insert(name);
  }
  return changed;
}

std::vector<std::string> insert_overloads_in_blizzard_api(const WikiOverloads& overloads, std::string& text,
                                                          const NameSet& handled) {
  std::vector<std::string> undefined;
  // The map iterates in byte order of the names.
  for (const auto& [name, lines] : overloads) {
    if (std::optional<std::string> inserted = insert_stub_overloads(text, name, lines)) {
      text = std::move(*inserted);
    } else if (!handled.contains(name)) {
      undefined.push_back(name);
    }
  }
  return undefined;
}

NameSet defined_function_names(std::string_view text) {
  constexpr std::string_view lead = "function ";
  NameSet names;
  std::size_t at = 0;
  // The bound includes the text's size, which just reads one empty last line. A last line without
  // a line feed ends at the size, and the step past it ends the loop.
  while (at <= text.size()) {
    const std::size_t line_end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, line_end - at);
    // The word must open the line, so indented and "local function" definitions are not collected.
    // "function Foo.Bar(a)" yields "Foo.Bar"; a line without a parenthesis yields nothing.
    if (line.starts_with(lead)) {
      const std::size_t open = line.find('(', lead.size());
      if (open != std::string_view::npos) names.emplace(line.substr(lead.size(), open - lead.size()));
    }
    at = line_end + 1;
  }
  return names;
}

void sort_vendor_files(std::vector<std::filesystem::path>& files) { std::stable_sort(files.begin(), files.end()); }

}  // namespace orvane::stub_gen

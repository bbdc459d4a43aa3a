// The utility tables and mixins that the UI code defines functions on, merged over every branch
// with the reference checkout's mixin chains deciding what another branch's table inherits.
#include "stub_gen/framexml/utility_tables.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <tbb/parallel_for.h>

#include "platform/utf8.hpp"
#include "stub_gen/lua_files.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

// Capital first, then letters, digits (of any script) and "_".
bool is_mixin_parent_name(std::string_view piece) {
  // The first character must be an ASCII capital, while the later ones may be letters or digits of
  // any script. "FooMixin" passes; "Foo.Bar" fails at the dot, and so does a piece that holds a
  // call or a string.
  if (piece.empty() || piece.front() < 'A' || piece.front() > 'Z') return false;
  std::size_t at = 0;
  while (at < piece.size()) {
    const syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8(piece.substr(at));
    if (!decoded.valid) return false;
    const char32_t c = decoded.code_point;
    if (c != U'_' && !syntax::unicode::is_alphabetic(c) && !syntax::unicode::is_numeric(c)) return false;
    at += decoded.length;
  }
  return true;
}

// The pieces of `text` between commas, trimmed, empty ones left out.
std::vector<std::string_view> comma_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = text.find(',', from);
    // Without a further comma the piece runs to the end of the text. "a, , b," gives "a" and "b":
    // the blank piece and the empty one after the last comma are both dropped.
    const std::string_view piece =
        syntax::unicode::trim_white_space(text.substr(from, comma == std::string_view::npos ? comma : comma - from));
    if (!piece.empty()) pieces.push_back(piece);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return pieces;
}

// A group that took no part in the match reads as empty text.
std::string_view group_text(const platform::RegexMatch& match, std::size_t n) {
  return match.group(n).value_or(std::string_view{});
}

// Both function patterns put the table in group 1, the method in group 2 and the parameters in
// group 3, which lets one helper serve them both.
void add_utility_method(UtilityTable& table, const platform::RegexMatch& match, bool is_colon) {
  const std::string_view name = group_text(match, 2);
  if (is_colon) table.has_colon_methods = true;
  // Name and call style together identify a method, so `Foo.Bar` and `Foo:Bar` are both kept. For
  // a repeated definition the parameters of the first one stay.
  const bool listed = std::any_of(table.methods.begin(), table.methods.end(), [&](const UtilityMethod& method) {
    return method.is_colon == is_colon && method.name == name;
  });
  if (listed) return;
  UtilityMethod method{std::string(name), {}, is_colon};
  for (std::string_view piece : comma_pieces(group_text(match, 3))) method.params.emplace_back(piece);
  table.methods.push_back(std::move(method));
}

std::optional<std::string> read_utility_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !platform::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// Every name reachable from `table` through the reference mixin chains, the table itself left out.
bool inherits_method(const std::string& table, const std::string& method,
                     const std::unordered_map<std::string, std::vector<std::string>>& chains,
                     const std::unordered_map<std::string, std::unordered_set<std::string>>& method_names) {
  // Starting with the table itself as visited keeps its own methods from counting as inherited
  // and, with the check below, ends the walk when chains form a cycle.
  std::unordered_set<std::string> visited = {table};
  // The pointers refer to strings inside `chains`, which must not change during the walk.
  std::vector<const std::string*> pending;
  auto push_parents = [&](const std::string& name) {
    if (auto chain = chains.find(name); chain != chains.end()) {
      for (const std::string& parent : chain->second) pending.push_back(&parent);
    }
  };
  push_parents(table);
  while (!pending.empty()) {
    const std::string& ancestor = *pending.back();
    pending.pop_back();
    if (!visited.insert(ancestor).second) continue;
    // The match is by name alone, so an ancestor's `Foo.Bar` also covers a `Foo:Bar` of the table.
    if (auto names = method_names.find(ancestor); names != method_names.end() && names->second.contains(method)) {
      return true;
    }
    push_parents(ancestor);
  }
  return false;
}

}  // namespace

// Matches start at the beginning of a line, which leaves out indented and local functions.
// `Foo.Create = GenerateClosure(CreateAndInitFromMixin, BarMixin)` is a factory with field
// "Create" and mixin "BarMixin"; a further argument prevents the match. `Foo = CreateFromMixins(A,
// B)` and `Foo = Mixin({}, A, B)` both capture the parent list, which ends at the first ")" or
// "{".
UtilityPatterns compile_utility_patterns() {
  return UtilityPatterns{
      .dot_function = platform::Regex(R"re((?m)^function\s+([A-Z]\w+)\.(\w+)\s*\(([^)]*)\))re"),
      .colon_function = platform::Regex(R"re((?m)^function\s+([A-Z]\w+):(\w+)\s*\(([^)]*)\))re"),
      .factory = platform::Regex(
          R"re((?m)^([A-Z]\w+)\.(\w+)\s*=\s*GenerateClosure\s*\(\s*CreateAndInitFromMixin\s*,\s*([A-Z]\w+)\s*\))re"),
      .mixin = platform::Regex(
          R"re((?m)^([A-Z]\w+)\s*=\s*(?:CreateFromMixins\s*\(|Mixin\s*\(\s*\{\s*\}\s*,)([^){]*))re"),
  };
}

UtilityFileScan scan_utility_text(std::string_view text, const UtilityPatterns& patterns) {
  UtilityFileScan scan;
  for (const platform::RegexMatch& match : patterns.mixin.find_all(text)) {
    MixinDeclaration declaration{std::string(group_text(match, 1)), {}};
    for (std::string_view piece : comma_pieces(group_text(match, 2))) {
      if (is_mixin_parent_name(piece)) declaration.parents.emplace_back(piece);
    }
    // A declaration left without a usable parent adds nothing to a chain and is dropped.
    if (!declaration.parents.empty()) scan.mixins.push_back(std::move(declaration));
  }
  // Dot functions are collected before colon functions, so a table's methods are grouped by call
  // style and not in source order.
  for (const platform::RegexMatch& match : patterns.dot_function.find_all(text)) {
    add_utility_method(scan.tables[std::string(group_text(match, 1))], match, false);
  }
  for (const platform::RegexMatch& match : patterns.colon_function.find_all(text)) {
    add_utility_method(scan.tables[std::string(group_text(match, 1))], match, true);
  }
  for (const platform::RegexMatch& match : patterns.factory.find_all(text)) {
    UtilityTable& table = scan.tables[std::string(group_text(match, 1))];
    const std::string_view field = group_text(match, 2);
    // The field alone identifies a factory; a second assignment to it in the same text is ignored,
    // even with another mixin.
    const bool listed = std::any_of(table.factories.begin(), table.factories.end(),
                                    [&](const UtilityFactory& factory) { return factory.field == field; });
    if (!listed) table.factories.push_back(UtilityFactory{std::string(field), std::string(group_text(match, 3))});
  }
  return scan;
}

// A file that cannot be read gives an empty scan, so it adds nothing to the merge and does not
// stop it.
UtilityFileScan scan_utility_file(const fs::path& path, const UtilityPatterns& patterns) {
  const std::optional<std::string> text = read_utility_text(path);
  if (!text) return {};
  return scan_utility_text(*text, patterns);
}

UtilityTables scan_framexml_utilities(const std::vector<fs::path>& folders) {
  if (folders.empty()) return {};
  std::vector<fs::path> files;
  std::size_t reference_count = 0;
  for (std::size_t f = 0; f < folders.size(); ++f) {
    std::error_code error;
    if (fs::is_directory(folders[f] / "Interface", error)) collect_lua_files(folders[f] / "Interface", files);
    // Files of the first folder come first in the list, so an index below this count marks a
    // reference file. If that folder has no "Interface" directory the count is 0, the chains stay
    // empty and no method is treated as inherited.
    if (f == 0) reference_count = files.size();
  }
  if (files.empty()) return {};
  const UtilityPatterns patterns = compile_utility_patterns();
  std::vector<UtilityFileScan> per_file(files.size());
  // Each task writes only its own slot and shares the patterns read-only, so no lock is needed and
  // the results keep the file order however the tasks are scheduled.
  tbb::parallel_for(std::size_t{0}, files.size(),
                    [&](std::size_t i) { per_file[i] = scan_utility_file(files[i], patterns); });

  // Chains and method names must be complete before the merge starts: the merge asks about
  // ancestors from any reference file, and it moves the methods out of the scans.
  std::unordered_map<std::string, std::vector<std::string>> retail_chains;
  std::unordered_map<std::string, std::unordered_set<std::string>> retail_method_names;
  for (std::size_t i = 0; i < reference_count; ++i) {
    for (const MixinDeclaration& declaration : per_file[i].mixins) {
      std::vector<std::string>& chain = retail_chains[declaration.name];
      for (const std::string& parent : declaration.parents) {
        // Several files may declare the same mixin; their parents are joined in the order first
        // seen, without repeats.
        if (std::find(chain.begin(), chain.end(), parent) == chain.end()) chain.push_back(parent);
      }
    }
    for (const auto& [name, table] : per_file[i].tables) {
      auto& names = retail_method_names[name];
      for (const UtilityMethod& method : table.methods) names.insert(method.name);
    }
  }

  UtilityTables result;
  std::unordered_map<std::string, std::set<std::pair<std::string, bool>>> accepted_methods;
  std::unordered_map<std::string, std::unordered_set<std::string>> accepted_factories;
  // Reference files are merged first, so their parameters win over those of another branch for the
  // same method and call style.
  for (std::size_t i = 0; i < per_file.size(); ++i) {
    const bool reference = i < reference_count;
    for (auto& [name, table] : per_file[i].tables) {
      UtilityTable& merged = result[name];
      merged.has_colon_methods = merged.has_colon_methods || table.has_colon_methods;
      auto& methods_seen = accepted_methods[name];
      for (UtilityMethod& method : table.methods) {
        if (methods_seen.contains({method.name, method.is_colon})) continue;
        // Say the reference has `A = CreateFromMixins(B)` and defines `B:Show`. An `A:Show` found
        // only in another branch is then not listed on `A`; `A` gets the base `B` and inherits it.
        // Reference files keep their own overrides as methods.
        if (!reference && inherits_method(name, method.name, retail_chains, retail_method_names)) {
          // A found ancestor means that `name` has a chain, so the lookup adds no empty entry.
          if (merged.bases.empty()) merged.bases = retail_chains[name];
          continue;
        }
        // The name has to be recorded before the next line moves it away.
        methods_seen.insert({method.name, method.is_colon});
        merged.methods.push_back(std::move(method));
      }
      auto& factories_seen = accepted_factories[name];
      for (UtilityFactory& factory : table.factories) {
        // The insert copies the field name before the factory is moved, and it fails for a field
        // already taken from an earlier file.
        if (factories_seen.insert(factory.field).second) merged.factories.push_back(std::move(factory));
      }
    }
  }
  std::erase_if(result, [](const auto& entry) {
    const UtilityTable& table = entry.second;
    return table.methods.empty() && table.factories.empty() && table.bases.empty();
  });
  return result;
}

}  // namespace orvane::stub_gen

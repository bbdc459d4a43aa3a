// Links from a hover text to the declarations of the classes and aliases it names.
#include "engine/analysis/queries/hover_type_links.hpp"

#include <algorithm>
#include <array>

#include "core/path_key.hpp"
#include "engine/analysis/ir/scan_steps.hpp"
#include "engine/analysis/queries/hover_words.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Matched before the class and alias lookups, so a class that bears one of these names gets no
// link. The size must follow the list: a larger size would compile and leave empty entries, which
// match no word.
constexpr std::array<std::string_view, 13> kLinklessTypeNames = {
    "any",     "nil",     "self",     "table",   "number",   "string",       "thread",
    "boolean", "integer", "unknown",  "function", "userdata", "lightuserdata"};

// Asks the file's aliases, then its parameterized ones, then those of the shared store. The
// parameterized maps are searched with an owned string, hence the key.
bool link_has_alias(const FileAnalysis& file, std::string_view word) {
  const std::string key(word);
  if (file.aliases.get(word)) return true;
  if (file.parameterized_aliases.contains(key)) return true;
  return file.shared && file.shared->parameterized_aliases.contains(key);
}

// The declaration locations of the class's fields the store records, for scoring.
std::vector<core::ExternalLocation> class_field_sites(const FileAnalysis& file, TableIndex table) {
  // One entry per field, so a file that declares three fields of the class appears three times and
  // weighs three. Without a shared store the list is empty and no file scores.
  std::vector<core::ExternalLocation> sites;
  if (!file.shared) return sites;
  if (const auto* fields = file.shared->field_locations.get(table))
    for (const auto& [name, location] : *fields) sites.push_back(location);
  return sites;
}

// The first target in the current document, else the one in the file holding most of the
// class's field declarations (the earliest on ties).
DefinitionTarget best_class_target(const FileAnalysis& file, TableIndex table,
                                   const std::vector<DefinitionTarget>& targets) {
  // The list must not be empty, because front() is read here; hover_type_links checks that before
  // calling. A local target stands first in the lists it passes, so testing the front is enough to
  // prefer the current document.
  if (targets.size() == 1 || targets.front().as_local()) return targets.front();
  const std::vector<core::ExternalLocation> sites = class_field_sites(file, table);
  // Gives null for a local target, which has no path to score.
  const auto path_of = [](const DefinitionTarget& t) -> const core::PathText* {
    const DefinitionTarget::External* external = t.as_external();
    return external ? &external->location.path : nullptr;
  };
  const auto same_path = [](const core::ExternalLocation& site, const core::PathText& path) {
    return core::path_key_equal(site.path.view(), path.view());
  };
  // The score of the first target is the mark the others are measured against. With one field in
  // a.lua and three in b.lua, and targets in that order, it is 1 and b.lua is chosen with 3.
  std::size_t first_score = 0;
  if (const core::PathText* path = path_of(targets.front()))
    first_score = static_cast<std::size_t>(
        std::count_if(sites.begin(), sites.end(), [&](const core::ExternalLocation& s) { return same_path(s, *path); }));
  return ir::pick_best_definition(std::span<const DefinitionTarget>(targets), first_score,
                                  std::span<const core::ExternalLocation>(sites), path_of, same_path);
}

}  // namespace

// Puts the file's own binding first and the external locations after it, an order
// best_class_target relies on. A name bound nowhere gives an empty list.
std::vector<DefinitionTarget> definition_by_global_name(const FileAnalysis& file, std::string_view name) {
  std::vector<DefinitionTarget> targets;
  std::optional<TextSize> own_start;
  const model::SymbolMap& root = file.scope(ScopeIndex(0)).symbols;
  // A root binding that is itself a global symbol has no definition of its own in this file, so it
  // adds no local target.
  if (const auto bound = root.find(SymbolNameRef::name(name)); bound != root.end() && !bound->second.is_global()) {
    const std::vector<SymbolVersion>& versions = file.symbol(bound->second).versions;
    if (!versions.empty()) {
      targets.push_back(DefinitionTarget::local({versions.front().def.start, versions.front().def.end}));
      // Handed to append_external_locations below along with the external sites; it stays empty
      // when no local target was listed.
      own_start = versions.front().def.start;
    }
  }
  if (!file.shared) return targets;
  // Stays null when the store does not know the name. The workspace sites are still appended in
  // that case.
  const core::ExternalLocation* stored = nullptr;
  if (const auto global = file.shared->scope0_symbols.find(SymbolNameRef::name(name));
      global != file.shared->scope0_symbols.end())
    stored = file.shared->symbol_locations.get(global->second);
  for (DefinitionTarget& t : append_external_locations(stored, file.shared->global_sites(name), own_start))
    targets.push_back(std::move(t));
  return targets;
}

// The alias is asked only when no class declaration was found, so a name that is both leads to the
// class alone.
std::vector<DefinitionTarget> definition_by_class_name(const FileAnalysis& file, std::string_view name) {
  std::vector<DefinitionTarget> targets = class_definitions(file, name);
  if (targets.empty()) targets = alias_definitions(file, name);
  return targets;
}

// Takes each distinct word of the text once and looks for a class first, then an alias. A dotted
// name such as a.B is one word and is looked up whole.
std::vector<TypeLink> hover_type_links(const FileAnalysis& file, std::string_view text) {
  std::vector<TypeLink> links;
  const std::optional<std::string_view> own = hover_header_own_name(text);
  // These views point into `text`, which must stay alive during the call; the links themselves
  // hold copies of the names.
  std::vector<std::string_view> seen;
  for (const std::string_view word : hover_type_words(text)) {
    if (own && word == *own) continue;
    if (std::find(seen.begin(), seen.end(), word) != seen.end()) continue;
    // Remembered before any lookup, so a word that leads nowhere is not searched again when it
    // repeats.
    seen.push_back(word);
    if (std::find(kLinklessTypeNames.begin(), kLinklessTypeNames.end(), word) != kLinklessTypeNames.end()) continue;
    if (const TableIndex* table = file.classes.get(word)) {
      std::vector<DefinitionTarget> targets = definition_by_global_name(file, word);
      // A class declared by annotation alone has no global of its name: its declarations.
      if (targets.empty()) targets = class_definitions(file, word);
      if (!targets.empty()) links.push_back({best_class_target(file, *table, targets), std::string(word)});
      // A class word ends here even without targets, so it is never looked up as an alias.
      continue;
    }
    if (link_has_alias(file, word)) {
      const std::vector<DefinitionTarget> targets = definition_by_class_name(file, word);
      if (!targets.empty()) links.push_back({targets.front(), std::string(word)});
    }
  }
  return links;
}

}  // namespace orvane::engine::analysis::queries

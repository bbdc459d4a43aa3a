// Per-file settings queries over the loaded roots.
#include "engine/config/config_set.hpp"

#include <algorithm>

#include "engine/config/path_patterns.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::config {
namespace fs = std::filesystem;

namespace {

// The fallback stands in only for Unset; an explicit False is kept even when the fallback is true.
bool resolve(Tristate t, bool fallback) {
  if (t == Tristate::Unset) return fallback;
  return t == Tristate::True;
}

}  // namespace

// Rule A: the deepest containing root; equal depths go to the later entry.
const ConfigEntry* ConfigSet::answering_entry(const fs::path& path) const {
  const auto comps = path_components(path.native());
  const ConfigEntry* best = nullptr;
  std::size_t best_depth = 0;
  for (const auto& e : entries_) {
    const auto rc = path_components(e.root.native());
    // Whole components are compared, not characters: root /w/ab does not contain /w/abc/x.lua,
    // although the text is a prefix. A root also contains itself.
    if (rc.size() > comps.size() || !std::equal(rc.begin(), rc.end(), comps.begin())) continue;
    if (best == nullptr || rc.size() >= best_depth) {
      best = &e;
      best_depth = rc.size();
    }
  }
  return best;
}

// The deepest root decides even when it leaves the switch Unset. With /w set to False and /w/a
// Unset, a file in /w/a gets the fallback, not the False of /w.
bool ConfigSet::analysis_switch(const fs::path& path, Tristate RootSettings::*field, bool fallback) const {
  const ConfigEntry* e = answering_entry(path);
  return e ? resolve(e->settings.*field, fallback) : fallback;
}

// Rule B: the deepest containing root that sets the switch; equal depths go
// to the earlier entry.
bool ConfigSet::editor_switch(const fs::path& path, Tristate RootSettings::*field, bool fallback) const {
  const auto comps = path_components(path.native());
  const ConfigEntry* best = nullptr;
  std::size_t best_depth = 0;
  for (const auto& e : entries_) {
    // Roots without a value are dropped before depths are compared, so an enclosing root can
    // answer. With /w set to False and /w/a Unset, a file in /w/a gets False.
    if (e.settings.*field == Tristate::Unset) continue;
    const auto rc = path_components(e.root.native());
    if (rc.size() > comps.size() || !std::equal(rc.begin(), rc.end(), comps.begin())) continue;
    if (best == nullptr || rc.size() > best_depth) {
      best = &e;
      best_depth = rc.size();
    }
  }
  // The chosen root has the switch set, so the fallback matters only when no root was found.
  return best ? resolve(best->settings.*field, fallback) : fallback;
}

bool ConfigSet::framexml_for(const fs::path& p) const { return analysis_switch(p, &RootSettings::framexml, true); }
bool ConfigSet::allow_slash_commands_for(const fs::path& p) const {
  return analysis_switch(p, &RootSettings::allow_slash_commands, true);
}
bool ConfigSet::allow_binding_globals_for(const fs::path& p) const {
  return analysis_switch(p, &RootSettings::allow_binding_globals, true);
}
bool ConfigSet::backward_param_types_for(const fs::path& p) const {
  return analysis_switch(p, &RootSettings::backward_param_types, true);
}
bool ConfigSet::correlated_return_overloads_for(const fs::path& p) const {
  return analysis_switch(p, &RootSettings::correlated_return_overloads, true);
}
bool ConfigSet::implicit_protected_prefix_for(const fs::path& p) const {
  return analysis_switch(p, &RootSettings::implicit_protected_prefix, false);
}

bool ConfigSet::hint_enable_for(const fs::path& p) const { return editor_switch(p, &RootSettings::hint_enable, true); }
bool ConfigSet::hint_parameter_names_for(const fs::path& p) const {
  return editor_switch(p, &RootSettings::hint_parameter_names, true);
}
bool ConfigSet::hint_variable_types_for(const fs::path& p) const {
  return editor_switch(p, &RootSettings::hint_variable_types, true);
}
bool ConfigSet::hint_function_return_types_for(const fs::path& p) const {
  return editor_switch(p, &RootSettings::hint_function_return_types, false);
}
bool ConfigSet::hint_for_variable_types_for(const fs::path& p) const {
  return editor_switch(p, &RootSettings::hint_for_variable_types, true);
}
bool ConfigSet::hint_parameter_types_for(const fs::path& p) const {
  return editor_switch(p, &RootSettings::hint_parameter_types, false);
}
bool ConfigSet::hint_chained_return_types_for(const fs::path& p) const {
  return editor_switch(p, &RootSettings::hint_chained_return_types, false);
}
bool ConfigSet::completion_snippets_for(const fs::path& p) const {
  return editor_switch(p, &RootSettings::completion_snippets, true);
}
bool ConfigSet::completion_call_snippets_for(const fs::path& p) const {
  return editor_switch(p, &RootSettings::completion_call_snippets, true);
}
bool ConfigSet::auto_insert_end_for(const fs::path& p) const {
  return editor_switch(p, &RootSettings::auto_insert_end, true);
}

CodeLensSwitches ConfigSet::code_lens_for(const fs::path& p) const {
  // The enabling switch overrules the three others: when it is off, their own values are not
  // looked at. Otherwise each is looked up separately, so the answers may come from different
  // roots.
  if (!editor_switch(p, &RootSettings::code_lens_enable, true)) return CodeLensSwitches{false, false, false};
  return CodeLensSwitches{editor_switch(p, &RootSettings::code_lens_references, true),
                          editor_switch(p, &RootSettings::code_lens_implementations, true),
                          editor_switch(p, &RootSettings::code_lens_overrides, true)};
}

// Combines the root's configured flavors with those the TOC files list for this very file. Without
// a TOC record the configured set is returned as is, and an empty result can mean that nothing
// narrows the file.
core::FlavorSet ConfigSet::flavors_for(const fs::path& path) const {
  const ConfigEntry* e = answering_entry(path);
  const core::FlavorSet k = e ? e->settings.flavors : core::FlavorSet::none();
  if (toc_file_flavors_.empty()) return k;
  auto it = toc_file_flavors_.find(path);
  if (it == toc_file_flavors_.end()) return k;
  const core::FlavorSet t = it->second;
  // Configured flavors can only be narrowed by the TOC: {A, B} configured and {B, C} listed gives
  // {B}. Disjoint sets give an empty one.
  if (!k.empty()) return k & t;
  // From here on the root configures no flavors, so the add-on folder's set decides whether
  // forever counts. Only a folder that contains forever keeps it in the result; otherwise it is
  // removed from the file's listed flavors.
  const core::FlavorSet d = addon_folder_flavors_for(path);
  if (d.contains(core::FlavorSet::forever())) return d & t;
  const core::FlavorSet without_forever = t & ~core::FlavorSet::forever();
  // Listed for every flavor but forever: nothing to narrow.
  if (without_forever == core::FlavorSet(7)) return core::FlavorSet::none();
  return without_forever;
}

core::FlavorSet ConfigSet::addon_folder_flavors_for(const fs::path& path) const {
  if (addon_folder_flavors_.empty()) return core::FlavorSet::none();
  // Starts at the parent, so the path itself is never looked up as a folder. The nearest recorded
  // folder wins, and the walk ends when path_parent yields an empty path.
  for (fs::path folder = path_parent(path); !folder.empty(); folder = path_parent(folder)) {
    auto it = addon_folder_flavors_.find(folder);
    if (it != addon_folder_flavors_.end()) return it->second;
  }
  return core::FlavorSet::none();
}

GlobalNameSet ConfigSet::globals_for(const fs::path& path, GlobalNameSet RootSettings::*field) const {
  const ConfigEntry* e = answering_entry(path);
  // A copy, because the merges below must not write the shared names back into the entry. A path
  // outside all roots still gets the TOC, index and declared names.
  GlobalNameSet out = e ? e->settings.*field : GlobalNameSet{};
  out.merge(toc_globals_);
  out.merge(index_globals_);
  out.merge(declared_globals_);
  return out;
}

GlobalNameSet ConfigSet::read_globals_for(const fs::path& p) const { return globals_for(p, &RootSettings::read_globals); }
GlobalNameSet ConfigSet::write_globals_for(const fs::path& p) const {
  return globals_for(p, &RootSettings::write_globals);
}

// The order of the three steps matters: enabled codes are erased last, so a code that a root lists
// as both disabled and enabled ends up enabled. Enabling "unused-vararg" likewise removes it from
// the defaults. Outside all roots only the defaults apply.
std::set<std::string> ConfigSet::disabled_codes_for(const fs::path& path) const {
  std::set<std::string> out;
  for (auto c : DEFAULT_OFF_CODES) out.emplace(c);
  if (const ConfigEntry* e = answering_entry(path)) {
    out.insert(e->settings.disabled_codes.begin(), e->settings.disabled_codes.end());
    for (const auto& c : e->settings.enabled_codes) out.erase(c);
  }
  return out;
}

// Overrides come from the deepest root alone; those of enclosing roots are not merged in.
std::map<std::string, std::uint32_t> ConfigSet::severity_overrides_for(const fs::path& path) const {
  const ConfigEntry* e = answering_entry(path);
  return e ? e->settings.severity_overrides : std::map<std::string, std::uint32_t>{};
}

std::vector<fs::path> ConfigSet::plugins_for(const fs::path& path) const {
  const ConfigEntry* e = answering_entry(path);
  return e ? e->settings.plugin_paths : std::vector<fs::path>{};
}

// The checks run from strongest to weakest: a plugin file of the answering root is kept even if it
// lies under .github or matches an ignore pattern, and .github excludes before the patterns are
// consulted.
bool ConfigSet::is_excluded_path(const fs::path& path) const {
  const ConfigEntry* e = answering_entry(path);
  // With no root to measure from, only the last component is tested, so .github itself is excluded
  // here but a file inside it is not.
  if (e == nullptr) return path_final_component(path.native()) == ".github";
  for (const auto& plugin : e->settings.plugin_paths) {
    if (path_equal(path_join(e->root, plugin.native()), path)) return false;
  }
  // Both remaining tests use the path below the root, so a .github folder above the root does not
  // exclude the root's files.
  const fs::path relative = path_relative_to(e->root, path);
  for (auto c : path_components(relative.native()))
    if (c == ".github") return true;
  return path_matches_patterns(e->settings.ignore_patterns, relative);
}

bool ConfigSet::matches_library_patterns(const fs::path& path) const {
  for (const auto& e : entries_) {
    if (RootSettings::is_library_path(e.settings, path)) return true;
    // Containment is tested first because the patterns are matched against a path relative to this
    // root, which has meaning only for paths under it.
    if (!e.settings.library_inside.empty() && path_contains(e.root, path) &&
        path_matches_patterns(e.settings.library_inside, path_relative_to(e.root, path)))
      return true;
  }
  return false;
}

std::optional<fs::path> ConfigSet::root_for(const fs::path& path) const {
  const ConfigEntry* e = answering_entry(path);
  if (!e) return std::nullopt;
  return e->root;
}

std::optional<fs::path> ConfigSet::addon_root_for(const fs::path& path) const {
  const auto comps = path_components(path.native());
  const ConfigEntry* best = nullptr;
  std::size_t best_depth = 0;
  for (const auto& e : entries_) {
    // Roots not marked as add-on roots are skipped before the depth comparison, so an ordinary
    // root nested in an add-on does not hide it. With /w/A marked and /w/A/lib unmarked, a file in
    // /w/A/lib belongs to /w/A.
    if (!e.settings.addon_root) continue;
    const auto rc = path_components(e.root.native());
    if (rc.size() > comps.size() || !std::equal(rc.begin(), rc.end(), comps.begin())) continue;
    // On equal depth the later entry wins, as in answering_entry.
    if (best == nullptr || rc.size() >= best_depth) {
      best = &e;
      best_depth = rc.size();
    }
  }
  if (!best) return std::nullopt;
  return best->root;
}

namespace {

std::optional<std::string> final_component_text(const fs::path& p) {
  std::string_view name = path_final_component(p.native());
  if (name.empty()) return std::nullopt;
  // Names that are not valid UTF-8 have no text.
  for (std::size_t i = 0; i < name.size();) {
    auto d = syntax::unicode::decode_utf8_at(name, i);
    if (!d.valid) return std::nullopt;
    // Advances by the whole decoded sequence, so the next check begins on a character boundary and
    // not on a continuation byte.
    i += d.length;
  }
  return std::string(name);
}

}  // namespace

std::optional<std::string> ConfigSet::addon_name_for(const fs::path& path) const {
  // A configured add-on root outranks the folders known from TOC files. If its name has no valid
  // text the result is empty, and the folder search is not tried.
  if (auto root = addon_root_for(path)) return final_component_text(*root);
  // The outermost configured root bounds the upward search.
  const auto comps = path_components(path.native());
  const ConfigEntry* bound = nullptr;
  std::size_t bound_depth = 0;
  for (const auto& e : entries_) {
    const auto rc = path_components(e.root.native());
    if (rc.size() > comps.size() || !std::equal(rc.begin(), rc.end(), comps.begin())) continue;
    // Unlike the other searches, this one keeps the shallowest containing root, so nested roots do
    // not cut the walk short.
    if (bound == nullptr || rc.size() < bound_depth) {
      bound = &e;
      bound_depth = rc.size();
    }
  }
  for (fs::path folder = path_parent(path); !folder.empty(); folder = path_parent(folder)) {
    // The folder is tested before the bound, so the outermost root can itself be the add-on. With
    // bound /w and add-on folder /w/A, the path /w/A/sub/x.lua tries /w/A/sub, then /w/A, and
    // yields "A". Without a bound the walk continues to the top.
    if (addon_folders_.count(folder)) return final_component_text(folder);
    if (bound && path_equal(folder, bound->root)) return std::nullopt;
  }
  return std::nullopt;
}

// Paths come back as stored, in order of first appearance and without being joined to their root,
// so the same relative path in two roots is listed once.
std::vector<fs::path> ConfigSet::all_plugin_paths() const {
  std::vector<fs::path> out;
  PathSet seen;
  for (const auto& e : entries_)
    for (const auto& p : e.settings.plugin_paths)
      if (seen.insert(p).second) out.push_back(p);
  return out;
}

std::vector<fs::path> ConfigSet::absolute_library_paths() const {
  std::vector<fs::path> out;
  PathSet seen;
  for (const auto& e : entries_)
    for (const auto& text : e.settings.library_outside) {
      fs::path p(text);
      // The insertion copies the path, which leaves it intact for the move into the result.
      if (seen.insert(p).second) out.push_back(std::move(p));
    }
  return out;
}

std::vector<fs::path> ConfigSet::addon_roots() const {
  std::vector<fs::path> out;
  PathSet seen;
  for (const auto& e : entries_)
    if (e.settings.addon_root && seen.insert(e.root).second) out.push_back(e.root);
  return out;
}

void ConfigSet::replace_index_globals(std::vector<std::string> names) {
  index_globals_.clear();
  index_globals_.add_names(std::move(names));
}

void ConfigSet::replace_declared_globals(std::unordered_set<std::string> names) {
  declared_globals_.clear();
  for (auto it = names.begin(); it != names.end();) {
    // The iterator advances before the extraction, which would otherwise invalidate it. Extracting
    // the node makes its string writable, so the name can be moved instead of copied; set elements
    // reached through an iterator are const.
    auto node = names.extract(it++);
    // Wildcard names are kept apart from the exact ones, which go into a container searched by the
    // whole name.
    if (is_wildcard_name(node.value())) {
      declared_globals_.wildcards.push_back(std::move(node.value()));
    } else {
      declared_globals_.exact.insert(std::move(node.value()));
    }
  }
}

}  // namespace orvane::engine::config

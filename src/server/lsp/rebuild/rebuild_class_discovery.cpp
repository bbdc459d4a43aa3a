// Class discovery of one file in the incremental rebuild: substring gates keep the scans off
// files that cannot hold what they look for.
#include "server/lsp/rebuild/rebuild_class_discovery.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/scan_defclass.hpp"
#include "engine/annotations/self_fields.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "workspace/failure_isolation.hpp"
#include "workspace/rebuild/declaration_equivalence.hpp"
#include "workspace/scan/self_field_pairs.hpp"

namespace orvane::server::lsp {
namespace {

namespace ann = engine::annotations;

// Finds the classes, self fields and callback receivers of one file again and reports which of
// them changed. The three steps share a shape: a cheap gate on the text, a scan of the tree with
// the merged declarations as context, a comparison with the file's stored entry, then the store.
// The comparison has to come before the store, because storing moves the fresh list away and
// replaces the old one. Each step runs through guarded, and its bool ends up in
// ClassDiscoveryChanges.
template <class Names>
bool mentions_any(std::string_view text, const Names& names) {
  for (const auto& name : names) {
    // An empty name is found in every text and would open the gate for all files, so it is
    // skipped. The match is by plain substring: the name "Class" also matches "Classic", which
    // costs a needless scan but misses nothing.
    if (!std::string_view(name).empty() && text.find(name) != std::string_view::npos) return true;
  }
  return false;
}

// The pointers lead into state.merged_globals, so the result is good only until that list changes.
// merged_class_refs borrows from merged_classes in the same way.
std::vector<const ann::ExternalGlobal*> relevant_merged_globals(const ServerState& state) {
  std::vector<const ann::ExternalGlobal*> out;
  for (const auto& global : state.merged_globals) {
    if (global.is_relevant_to_index()) out.push_back(&global);
  }
  return out;
}

std::vector<const ann::ClassDeclaration*> merged_class_refs(const ServerState& state) {
  std::vector<const ann::ClassDeclaration*> out;
  out.reserve(state.merged_classes.size());
  for (const auto& c : state.merged_classes) out.push_back(&c);
  return out;
}

// No entry: changed exactly when the new list has records; an entry: unless equivalent.
template <class T>
bool list_changed(const workspace::PathTable<workspace::SharedList<T>>& table, const std::string& key, const std::vector<T>& fresh) {
  auto it = table.find(key);
  if (it == table.end()) return !fresh.empty();
  return !workspace::lists_equivalent(it->second.vector(), fresh);
}

// Field-by-field equality for the callback records.
template <class T>
bool records_changed(const workspace::PathTable<workspace::SharedList<T>>& table, const std::string& key, const std::vector<T>& fresh) {
  auto it = table.find(key);
  if (it == table.end()) return !fresh.empty();
  return it->second != fresh;
}

// Erasing instead of storing an empty list keeps "has an entry" equal to "has records".
// rebuild_callbacks relies on this when it tests the tables with contains.
template <class T>
void store_unless_empty(workspace::PathTable<workspace::SharedList<T>>& table, const std::string& key, std::vector<T> fresh) {
  if (fresh.empty()) {
    table.erase(key);
  } else {
    table[key] = std::move(fresh);
  }
}

// The view points into the caller's string, so callers keep the optional in a local that outlives
// the scan.
std::optional<std::string_view> addon_name_view(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  return std::string_view(*name);
}

bool rebuild_pattern_classes(ServerState& state, const ClassDiscoveryInput& input, const std::string& key) {
  const std::string_view text = input.tree.source();
  const bool class_pattern = state.class_pattern_scan_enabled && mentions_any(text, state.class_pattern_trigger_names);
  const bool built_name = state.built_name_scan_enabled && mentions_any(text, state.built_name_trigger_names);
  // With no trigger name in the text the old classes go without a scan, and the result is true
  // only if there were some. This comes before the syntax-error test, so it applies to broken
  // files as well.
  if (!class_pattern && !built_name) {
    auto it = state.pattern_classes_by_file.find(key);
    if (it == state.pattern_classes_by_file.end() || it->second.empty()) return false;
    it->second = std::vector<ann::ClassDeclaration>{};
    return true;
  }
  // A broken file would lose classes it still declares once repaired; keep what it had.
  if (input.has_syntax_errors && !input.declarations_changed) return false;

  auto globals = relevant_merged_globals(state);
  auto classes = merged_class_refs(state);
  std::vector<ann::ClassDeclaration> found;
  if (class_pattern) {
    auto addon = state.shared_config_set()->addon_name_for(input.path);
    found = ann::run_defclass_scan(input.tree, 0, ann::DefclassInput{globals, classes, state.stub_index},
                                   state.defclass_stub_half, input.implicit_protected_prefix, addon_name_view(addon));
  }
  if (built_name) {
    auto built = ann::scan_built_name(input.tree, 0, state.stub_index, globals, input.implicit_protected_prefix);
    // Built-name records follow the class-pattern ones; nothing here removes duplicates between
    // the two scans.
    found.insert(found.end(), std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
  }
  for (auto& record : found) {
    // Records with none of these three keep the origin their scan gave them.
    if (record.class_line || !record.member_ranges.empty() || !record.range_map.empty()) record.origin = input.path;
  }
  const bool changed = list_changed(state.pattern_classes_by_file, key, found);
  // Unlike the other tables, this one keeps an entry even when the list is empty.
  state.pattern_classes_by_file[key] = std::move(found);
  return changed;
}

bool rebuild_self_fields(ServerState& state, const ClassDiscoveryInput& input, const std::string& key) {
  const std::string_view text = input.tree.source();
  // "self.x = 1" passes this gate, while a file whose only use is "self:run()" does not. A syntax
  // error closes it too, so a broken file has its self-field entries removed here, whereas the
  // other two steps can keep theirs.
  const bool candidate = !input.has_syntax_errors && (text.find("self.") != std::string_view::npos ||
                                                      text.find("setmetatable") != std::string_view::npos);
  if (!candidate) {
    // Two separate statements, because joining the erases with || would skip the second whenever
    // the first removed something.
    const bool had = state.self_fields_by_file.erase(key) > 0;
    const bool had_globals = state.self_field_globals_by_file.erase(key) > 0;
    return had || had_globals;
  }
  // Built on first use and shared by later calls while the pointer is set. A change to the stub or
  // merged classes is seen here only once the pointer has been cleared.
  if (!state.self_field_classes) {
    state.self_field_classes = std::make_shared<const workspace::SelfFieldClasses>(
        workspace::collect_self_field_classes(state.stub_index.classes, merged_class_refs(state)));
  }
  const ann::ClassNameSet& known = state.self_field_classes->known;
  const ann::ClassFieldSet& pairs = state.self_field_classes->declared;
  if (known.empty()) return false;
  const bool prefix = input.implicit_protected_prefix;
  auto typed = ann::scan_workspace_typed_self_fields(input.tree, 0, known, prefix);
  auto funcall = ann::scan_workspace_funcall_self_fields(input.tree, 0, known, prefix, pairs, input.path, 0);
  auto bare = ann::scan_workspace_bare_self_fields(input.tree, 0, known, prefix, pairs);
  // funcall is passed without a move because it is needed twice: its entries join the file's
  // fields here, and the list itself is stored below as the file's self-field globals.
  auto fields = workspace::append_unseen_entries(std::move(typed), funcall, std::move(bare));
  const bool fields_changed = list_changed(state.self_fields_by_file, key, fields);
  const bool globals_changed = list_changed(state.self_field_globals_by_file, key, funcall);
  store_unless_empty(state.self_fields_by_file, key, std::move(fields));
  store_unless_empty(state.self_field_globals_by_file, key, std::move(funcall));
  return fields_changed || globals_changed;
}

bool rebuild_callbacks(ServerState& state, const ClassDiscoveryInput& input, const std::string& key) {
  // Returning here leaves the file's old callback entries in place, so a passing syntax error does
  // not lose them.
  if (input.has_syntax_errors || state.callback_function_names.empty()) return false;
  // Old entries make the scan run too, so a file that dropped its registrations loses them.
  if (!mentions_any(input.tree.source(), state.callback_function_names) &&
      !state.callback_registrations_by_file.contains(key) && !state.self_calls_by_file.contains(key)) {
    return false;
  }
  auto generators = ann::collect_event_generators(state.stub_index, relevant_merged_globals(state));
  auto addon = state.shared_config_set()->addon_name_for(input.path);
  auto scan = ann::scan_callback_receivers(input.tree, 0, generators, addon_name_view(addon));
  const bool registrations_changed = records_changed(state.callback_registrations_by_file, key, scan.registrations);
  const bool calls_changed = records_changed(state.self_calls_by_file, key, scan.event_tables);
  // Empty results erase the key and so close the gate above again. After a file loses its last
  // registration and event table, one rebuild scans and reports the change; the next returns
  // early.
  store_unless_empty(state.callback_registrations_by_file, key, std::move(scan.registrations));
  store_unless_empty(state.self_calls_by_file, key, std::move(scan.event_tables));
  return registrations_changed || calls_changed;
}

// A failed kind counts as unchanged; its table writes before the failure stay.
template <class F>
bool guarded(const ClassDiscoveryInput& input, F&& step) {
  auto result = workspace::run_isolated(workspace::IsolationPhase::scanning_declarations(), input.path, std::forward<F>(step));
  return result.value_or(false);
}

}  // namespace

// The steps run in this order, but the first does not feed the second: new pattern classes go into
// pattern_classes_by_file, while the self-field step reads merged_classes, which none of the steps
// updates.
ClassDiscoveryChanges rebuild_class_discovery(ServerState& state, const ClassDiscoveryInput& input) {
  const std::string key = input.path.string();
  ClassDiscoveryChanges out;
  out.pattern_classes = guarded(input, [&] { return rebuild_pattern_classes(state, input, key); });
  out.self_fields = guarded(input, [&] { return rebuild_self_fields(state, input, key); });
  out.callbacks = guarded(input, [&] { return rebuild_callbacks(state, input, key); });
  return out;
}

}  // namespace orvane::server::lsp

// The state's derived tables: the merged lists and trigger names, and the owned inputs of a
// workspace-globals build. Tables are walked in path order so equal tables give equal output.
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "workspace/scan/class_field_merges.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "workspace/globals/globals_inputs.hpp"

namespace orvane::server::lsp {
namespace {

namespace ann = engine::annotations;

// Derives the tables that scans and workspace-globals builds read from the per-file tables and the
// stub index. The refresh first joins the per-file lists, then walks stub and workspace globals
// together for trigger names, callback names and the union of annotation names. The snapshot for a
// globals build merges the classes and discovered self fields at once and hands over the other
// per-file tables as they are, and `collect_globals_inputs` turns such a snapshot into owned
// inputs. The refresh replaces its results as a whole, so it has to run again after the per-file
// tables change.
template <class T>
workspace::MergedList<T> merged(const workspace::PathTable<workspace::SharedList<T>>& table) {
  workspace::MergedList<T> out;
  for (const auto& [path, list] : table) out.append(list);
  return out;
}

// The pointers lead into the lists that `globals` holds, so they are valid only while it is
// neither changed nor destroyed.
std::vector<const ann::ExternalGlobal*> relevant_globals(const workspace::MergedList<ann::ExternalGlobal>& globals) {
  std::vector<const ann::ExternalGlobal*> out;
  for (const ann::ExternalGlobal& global : globals) {
    if (global.is_relevant_to_index()) out.push_back(&global);
  }
  return out;
}

// The root names whose mention in a changed file may change what the class-pattern scan
// (`class_roots`) and the built-name scan (`built_roots`) find.
struct TriggerWalk {
  // Ordered sets, so the trigger lists copied from them are sorted and free of duplicates.
  std::set<std::string> class_roots;
  std::set<std::string> built_roots;
  bool class_pattern_seen = false;
  bool built_name_seen = false;
  // Owners of built-name methods: a function returning one is a way to reach the builder.
  std::unordered_set<std::string> builder_owners;

  // Records one global. The seen flags are set even when no root name can be derived, so a scan
  // can be enabled with an empty trigger list.
  void visit(const ann::ExternalGlobal& global) {
    const std::optional<std::string> root = workspace::root_name_of_global(global);
    if (global.rare().defclass) {
      class_pattern_seen = true;
      if (root) class_roots.insert(*root);
    }
    if (global.rare().defclass_parent) {
      class_pattern_seen = true;
      if (root) class_roots.insert(*root);
    }
    if (!global.rare().built_name) return;
    built_name_seen = true;
    const auto kind = global.kind.kind();
    // Only kinds that belong to an owner count here; a plain function with a built name adds its
    // root but no owner.
    if (kind == ann::GlobalKindIndex::Method || kind == ann::GlobalKindIndex::Field ||
        kind == ann::GlobalKindIndex::Member) {
      builder_owners.insert(global.name);
    }
    if (root) built_roots.insert(*root);
  }

  // Needs `builder_owners` complete, so it runs after every `visit`. If a method with a built name
  // belongs to `Maker`, a function `GetMaker` whose first return is `Maker` adds `GetMaker` to the
  // built roots. Later returns are not looked at, and a first return without simple text adds
  // nothing.
  void visit_returns(std::string_view leaf, const std::vector<ann::AnnotationType>& returns) {
    if (returns.empty()) return;
    const std::string* first = returns.front().simple_text();
    if (first && builder_owners.contains(*first)) built_roots.emplace(leaf);
  }
};

}  // namespace

void ServerState::refresh_merged_tables() {
  merged_globals = merged(globals_by_file);
  merged_classes = merged(classes_by_file);
  // Made from the merged classes just replaced, so it is dropped here and made again on its next
  // use.
  self_field_classes.reset();
  // Points into `merged_globals`, which must therefore be assigned before this and left alone
  // until the end of the function.
  const std::vector<const ann::ExternalGlobal*> relevant = relevant_globals(merged_globals);

  TriggerWalk walk;
  for (const ann::ExternalGlobal& global : stub_index.annotated) walk.visit(global);
  for (const ann::ExternalGlobal* global : relevant) walk.visit(*global);
  // Without owners no return type can match, so the walk over all function returns is skipped.
  if (!walk.builder_owners.empty()) {
    for (const ann::StubReturnsView& view : stub_index.function_returns()) walk.visit_returns(view.leaf, *view.returns);
    auto workspace = ann::workspace_returns_without_built_name(relevant);
    while (auto record = workspace.next()) walk.visit_returns(record->leaf, *record->returns);
  }
  class_pattern_scan_enabled = walk.class_pattern_seen;
  built_name_scan_enabled = walk.built_name_seen;
  class_pattern_trigger_names.assign(walk.class_roots.begin(), walk.class_roots.end());
  built_name_trigger_names.assign(walk.built_roots.begin(), walk.built_roots.end());

  callback_function_names.clear();
  for (auto& [name, generator] : ann::collect_event_generators(stub_index, relevant)) {
    callback_function_names.insert(name);
  }

  index_names.clear();
  for (const auto& [path, names] : annotation_names_by_file) index_names.insert(names.begin(), names.end());
}

workspace::WorkspaceGlobalsInputs ServerState::collect_globals_inputs() const {
  return share_globals_inputs().take();
}

// Merges classes from four sources: Lua files, XML files, pattern scans and stubs. The class list
// is built afresh here, so the fields added to it below do not reach the state's tables.
workspace::WorkspaceGlobalsSnapshot ServerState::share_globals_inputs() const {
  workspace::WorkspaceGlobalsSnapshot snapshot;
  workspace::WorkspaceGlobalsInputs& in = snapshot.inputs;

  // Classes of XML files join the Lua class of their name, or stand alone when none has it.
  std::vector<ann::ClassDeclaration> lua_classes;
  std::vector<ann::ClassDeclaration> xml_classes;
  // Views of the names in `classes_by_file`, which outlives the merge: no name is copied.
  std::unordered_set<std::string_view> lua_names;
  // Sized once for every class the merge may append, so no growth moves the copies again.
  std::size_t class_count = 0;
  // An upper bound: it also counts the pattern classes and XML namesakes, which the merge may fold
  // into existing classes.
  for (const auto& [path, classes] : classes_by_file) class_count += classes.size();
  for (const auto& [path, classes] : pattern_classes_by_file) class_count += classes.size();
  lua_classes.reserve(class_count);
  lua_names.reserve(class_count);
  for (const auto& [path, classes] : classes_by_file) {
    if (workspace::has_xml_extension(path)) {
      xml_classes.insert(xml_classes.end(), classes.begin(), classes.end());
    } else {
      for (const ann::ClassDeclaration& klass : classes) lua_names.insert(klass.name);
      lua_classes.insert(lua_classes.end(), classes.begin(), classes.end());
    }
  }
  std::vector<ann::ClassDeclaration> xml_namesakes;
  // Runs after all files were read, since a Lua file later in the walk may still declare the name.
  // With a Lua `Panel`, an XML `Panel` becomes a namesake to merge, while an XML `Popup` without a
  // Lua class is moved in beside the Lua ones.
  for (ann::ClassDeclaration& klass : xml_classes) {
    (lua_names.contains(klass.name) ? xml_namesakes : lua_classes).push_back(std::move(klass));
  }
  // Pattern classes come before the XML namesakes. The namesakes' addresses are taken only once
  // that vector has stopped growing, as growth would leave them dangling.
  std::vector<const ann::ClassDeclaration*> further;
  for (const auto& [path, classes] : pattern_classes_by_file) {
    for (const ann::ClassDeclaration& klass : classes) further.push_back(&klass);
  }
  for (const ann::ClassDeclaration& klass : xml_namesakes) further.push_back(&klass);
  in.classes = workspace::merge_extra_classes(std::move(lua_classes), stub_index.classes, further);

  if (!self_fields_by_file.empty() || !self_field_globals_by_file.empty()) {
    // Holds pointers into `in.classes`, so that vector must not grow or shrink while fields are
    // added. For a repeated name the last class gets the fields.
    std::unordered_map<std::string, ann::ClassDeclaration*> by_name;
    for (ann::ClassDeclaration& klass : in.classes) by_name.insert_or_assign(klass.name, &klass);
    for (const auto& [path, fields] : self_fields_by_file) {
      const std::filesystem::path discovering(path);
      for (const ann::DiscoveredSelfField& field : fields) {
        // Fields whose class is not in the merged list are skipped.
        if (auto it = by_name.find(field.class_name); it != by_name.end()) {
          workspace::add_discovered_field(*it->second, field, discovering);
        }
      }
    }
  }

  snapshot.globals_by_file = globals_by_file;
  snapshot.self_field_globals_by_file = self_field_globals_by_file;
  snapshot.aliases_by_file = aliases_by_file;
  snapshot.events_by_file = events_by_file;
  snapshot.callback_registrations_by_file = callback_registrations_by_file;
  snapshot.self_calls_by_file = self_calls_by_file;
  // The stub index's callback arguments lead; `take` appends the workspace's.
  for (const ann::ExternalGlobal& global : stub_index.annotated) {
    if (global.rare().callback_event_arg) in.annotated_globals.push_back(global);
  }

  // Before any stubs are loaded the build reads an empty store instead of a null one.
  in.stub_store = stub_store ? stub_store : workspace::empty_store();
  in.config = shared_config_set();
  in.open_texts = open_texts;
  in.global_scan_texts_by_file = global_scan_texts_by_file;
  in.index_names = index_names;
  in.shared_texts_by_file = shared_texts_by_file;

  // The reference stays valid because `in.config` keeps the settings alive.
  const engine::config::ConfigSet& config_set = *in.config;
  if (!config_set.addon_roots().empty()) {
    workspace::AddonMaps maps;
    for (const auto& [path, globals] : globals_by_file) {
      // Files outside every addon root get no entry.
      if (auto root = config_set.addon_root_for(path)) maps.file_roots.emplace(path, root->string());
    }
    for (auto& [root, names] : config_set.names_by_addon_root(global_scan_texts_by_file)) {
      maps.root_classes.emplace(root.string(), std::move(names));
    }
    in.addon_maps = std::move(maps);
  }
  // False without a primary root; the settings are asked only when there is one.
  in.protected_prefix = primary_root && config_set.implicit_protected_prefix_for(*primary_root);
  return snapshot;
}

}  // namespace orvane::server::lsp

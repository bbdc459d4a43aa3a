// The workspace index build: per-file tables from a collection, then the per-file pass.
#include "workspace/scan/build_workspace_index.hpp"

#include <iterator>
#include <unordered_set>
#include <utility>

#include "workspace/scan/index_file_pass.hpp"
#include "workspace/scan/self_field_pairs.hpp"
#include "workspace/scan/workspace_collection.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::workspace {
namespace {

namespace annotations = engine::annotations;

template <class T>
void append(std::vector<T>& to, std::vector<T>&& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// Appends to a kept list, which then holds no spare capacity.
template <class T>
void append_kept(SharedList<T>& list, std::vector<T>&& from) {
  std::vector<T>& to = list.edit();
  append(to, std::move(from));
  to.shrink_to_fit();
}

void add_lua_records(WorkspaceFileScan& file, WorkspaceIndex& index) {
  const std::string key = file.path.string();
  FileDeclarationScan& scan = file.scan;
  index.globals_by_file.insert_or_assign(key, std::move(scan.globals.globals));
  index.classes_by_file.insert_or_assign(key, std::move(scan.annotations.classes));
  index.aliases_by_file.insert_or_assign(key, std::move(scan.annotations.aliases));
  if (!scan.annotations.events.empty()) index.events_by_file.insert_or_assign(key, std::move(scan.annotations.events));
  if (scan.globals.namespace_class) {
    index.global_scan_texts_by_file.insert_or_assign(key, std::move(*scan.globals.namespace_class));
  }
  if (!scan.annotations.callable_classes.empty()) {
    index.annotation_names_by_file.insert_or_assign(key, std::move(scan.annotations.callable_classes));
  }
  if (!scan.global_patterns.empty()) {
    scan.global_patterns.shrink_to_fit();
    index.global_patterns_by_file.insert_or_assign(key, std::move(scan.global_patterns));
  }
}

void add_xml_records(XmlFileScan& file, WorkspaceIndex& index) {
  const std::string key = file.path.string();
  XmlScanResult& result = file.result;
  if (!result.classes.empty()) append_kept(index.classes_by_file[key], std::move(result.classes));
  if (!result.extra_classes.empty()) append_kept(index.pattern_classes_by_file[key], std::move(result.extra_classes));
  if (!result.globals.empty()) append_kept(index.globals_by_file[key], std::move(result.globals));
  index.xml_mixin_names.insert(result.mixin_names.begin(), result.mixin_names.end());
}

void add_pass_results(const std::string& key, IndexFilePass&& pass, WorkspaceIndex& index) {
  if (pass.pattern_classes && !pass.pattern_classes->empty()) {
    index.pattern_classes_by_file.insert_or_assign(key, std::move(*pass.pattern_classes));
  }
  if (!pass.created_globals.empty()) {
    // Created globals lead: a later assignment of the same name refines what the call made.
    auto& globals = index.globals_by_file[key];
    append(pass.created_globals, std::move(globals.edit()));
    globals = std::move(pass.created_globals);
  }
  if (!pass.callback_registrations.empty()) {
    index.callback_registrations_by_file.insert_or_assign(key, std::move(pass.callback_registrations));
  }
  if (!pass.self_calls.empty()) index.self_calls_by_file.insert_or_assign(key, std::move(pass.self_calls));
  auto fields = append_unseen_entries(std::move(pass.typed_self_fields), pass.funcall_self_fields,
                                      std::move(pass.bare_self_fields));
  if (!fields.empty()) index.self_fields_by_file.insert_or_assign(key, std::move(fields));
  if (!pass.funcall_self_fields.empty()) {
    index.self_field_globals_by_file.insert_or_assign(key, std::move(pass.funcall_self_fields));
  }
}

}  // namespace

WorkspaceIndex build_workspace_index(WorkspaceCollection&& collection, const annotations::StubScanIndex& stub_index,
                                     const annotations::GlobalCreators& global_creators,
                                     const engine::config::ConfigSet& config) {
  WorkspaceIndex index;
  index.unreadable = std::move(collection.unreadable);
  for (auto& file : collection.lua_scans) add_lua_records(file, index);
  for (auto& file : collection.xml_scans) add_xml_records(file, index);

  std::vector<const annotations::ExternalGlobal*> globals;
  for (const auto& [path, list] : index.globals_by_file) {
    for (const auto& g : list) globals.push_back(&g);
  }
  std::vector<const annotations::ClassDeclaration*> classes;
  for (const auto& [path, list] : index.classes_by_file) {
    for (const auto& c : list) classes.push_back(&c);
  }
  const IndexPassInputs inputs = make_index_pass_inputs(stub_index, globals, classes, global_creators);
  // The views point into the tables, which the merge below changes.
  globals.clear();
  classes.clear();
  if (!inputs.any()) return index;

  auto passes = workspace::map_files(collection.lua_scans, [&](const WorkspaceFileScan& file) {
    return std::optional(std::pair(file.path.string(), index_file_pass(file, inputs, config)));
  });
  for (auto& [key, pass] : passes) add_pass_results(key, std::move(pass), index);
  return index;
}

WorkspaceIndex rescan_workspace_files(const std::vector<std::filesystem::path>& roots,
                                      engine::config::ConfigSet& config, const OpenTexts* open_texts,
                                      const annotations::StubScanIndex& stub_index,
                                      const annotations::GlobalCreators& global_creators) {
  WorkspaceIndex index =
      build_workspace_index(collect_workspace_files(roots, config, open_texts), stub_index, global_creators, config);
  // An empty result keeps the earlier patterns and names.
  if (auto patterns = collect_workspace_global_patterns(index.global_patterns_by_file); !patterns.empty()) {
    config.replace_index_globals(std::move(patterns));
  }
  if (!index.xml_mixin_names.empty()) {
    config.replace_declared_globals(std::unordered_set<std::string>(index.xml_mixin_names.begin(),
                                                                    index.xml_mixin_names.end()));
  }
  return index;
}

std::vector<std::string> collect_workspace_global_patterns(const PathTable<std::vector<std::string>>& patterns_by_file) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const auto& [path, patterns] : patterns_by_file) {
    for (const auto& pattern : patterns) {
      if (seen.insert(pattern).second) out.push_back(pattern);
    }
  }
  return out;
}

}  // namespace orvane::workspace

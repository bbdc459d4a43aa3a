// The per-file pass of the index build; every scan is guarded on its own, so one that fails
// costs only its own lists.
#include "workspace/scan/index_file_pass.hpp"

#include <iterator>

#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/scan_defclass.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "syntax/parser.hpp"
#include "workspace/failure_isolation.hpp"
#include "workspace/scan/self_field_pairs.hpp"

namespace orvane::workspace {

namespace annotations = engine::annotations;

// Prepares what the scans need from the whole workspace, then runs those scans on one file at a
// time. The inputs are made once and only read afterwards; they decide which scans run and hold
// the class names, fields and generators these look for. The file pass parses once, lets the scans
// share lists that are built on first need, and returns the findings unmerged. The inputs keep a
// pointer to the creators, so that table must outlive them.
IndexPassInputs make_index_pass_inputs(const annotations::StubScanIndex& stub_index,
                                       annotations::GlobalRefs workspace_globals,
                                       annotations::ClassRefs workspace_classes,
                                       const annotations::GlobalCreators& global_creators) {
  // The incremental rebuild scans with the globals relevant to the index; start-up must see
  // the same context or unchanged files would read as changed.
  std::vector<const annotations::ExternalGlobal*> relevant;
  for (const annotations::ExternalGlobal* g : workspace_globals) {
    if (g->is_relevant_to_index()) relevant.push_back(g);
  }

  IndexPassInputs inputs;
  inputs.global_creators = &global_creators;
  inputs.gates = class_discovery_gates(stub_index, relevant);
  // An index is built only when its gate is open. The file pass tests the same gates before it
  // uses one, so a closed gate's empty index is not read.
  if (inputs.gates.class_pattern_scan_enabled) {
    inputs.defclass = annotations::discover_defclass_classes(
        annotations::DefclassInput{relevant, workspace_classes, stub_index});
  }
  if (inputs.gates.built_name_scan_enabled) inputs.built_names = annotations::collect_built_names(stub_index, relevant);
  inputs.callback_generators = annotations::collect_event_generators(stub_index, relevant);

  // Names from the stubs and the workspace go into one set, so a class known to both counts once.
  // Without any names there is nothing to look up fields for, and the pairs are not collected.
  for (const auto& c : stub_index.classes) inputs.known_classes.insert(c.name);
  for (const annotations::ClassDeclaration* c : workspace_classes) inputs.known_classes.insert(c->name);
  if (!inputs.known_classes.empty()) {
    inputs.declared_fields = collect_file_name_pairs(stub_index.classes, workspace_classes);
  }
  return inputs;
}

IndexFilePass index_file_pass(const std::filesystem::path& path, std::string_view text, const IndexPassInputs& inputs,
                              const engine::config::ConfigSet& config) {
  IndexFilePass out;
  // With no scan to run, the parse is spared and the lists come back empty.
  if (!inputs.any()) return out;
  const syntax::SyntaxTree tree = syntax::parser::parse(text);
  const bool protected_prefix = config.implicit_protected_prefix_for(path);
  const auto phase = IsolationPhase::scanning_declarations();
  // Class discovery's event tables and the callback scan walk the same calls: with both, the
  // list is found once, by whichever scan comes first.
  std::optional<std::vector<std::uint32_t>> calls;
  // Gives null when the callback scan is off, since then no second reader would use the list. The
  // class scan below asks only if it has event generators.
  const auto shared_calls = [&]() -> const std::vector<std::uint32_t>* {
    if (!inputs.callbacks()) return nullptr;
    if (!calls) calls = annotations::calls_in_preorder(tree.root(), false);
    return &*calls;
  };
  // The class scans and the callback scan also share the file's statement list, and the two
  // class scans one set of built-name matches (each reads it only against its own keys).
  std::optional<std::vector<syntax::Statement>> statements;
  // The returned pointer stays good for the rest of the pass, because the list is set once and not
  // touched again.
  const auto shared_statements = [&]() -> const std::vector<syntax::Statement>* {
    if (!statements) {
      // Built aside and moved in when complete. If flattening throws under one scan's guard,
      // `statements` is still empty, and the next scan starts again instead of reading half a
      // list.
      std::vector<syntax::Statement> list;
      annotations::flatten_block_statements(list, tree.root());
      statements = std::move(list);
    }
    return &*statements;
  };
  std::optional<annotations::BuiltNameCalls> built_calls;
  const auto shared_built_calls = [&]() -> const annotations::BuiltNameCalls* {
    // With only one of the two class scans on there is nothing to share, so null is returned and
    // no matching is done ahead.
    if (!inputs.gates.class_pattern_scan_enabled || !inputs.gates.built_name_scan_enabled) return nullptr;
    if (!built_calls) built_calls = annotations::match_built_name_calls(*shared_statements(), inputs.built_names.name_param_by_path);
    return &*built_calls;
  };

  if (inputs.class_discovery()) {
    // Both class scans run under one guard and fill a local list, so a failure in the second also
    // drops what the first found; the scans further down still run.
    auto classes = run_isolated(phase, path, [&] {
      const std::optional<std::string> addon = config.addon_name_for(path);
      std::vector<annotations::ClassDeclaration> found;
      if (inputs.gates.class_pattern_scan_enabled) {
        found = annotations::scan_defclass(tree, 0, inputs.defclass, protected_prefix,
                                           addon ? std::optional<std::string_view>(*addon) : std::nullopt,
                                           inputs.defclass.event_generators.empty() ? nullptr : shared_calls(),
                                           shared_statements(), shared_built_calls());
      }
      if (inputs.gates.built_name_scan_enabled) {
        auto built = annotations::apply_built_names(tree, 0, inputs.built_names, protected_prefix,
                                                    shared_statements(), shared_built_calls());
        // Built-name records are appended without merging: a class found by both scans appears
        // twice, the pattern record first.
        found.insert(found.end(), std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
      }
      for (auto& c : found) {
        // A record gets the path only if it has a line or at least one member range in this file;
        // otherwise its origin is left as the scan set it.
        if (c.class_line || !c.member_ranges.empty()) c.origin = path;
      }
      return found;
    });
    if (classes) out.pattern_classes = std::move(*classes);
  }

  if (inputs.creators()) {
    auto created = run_isolated(phase, path, [&] {
      return annotations::scan_call_created_globals(tree, 0, *inputs.global_creators, path);
    });
    if (created) out.created_globals = std::move(*created);
  }

  if (inputs.callbacks()) {
    auto callbacks = run_isolated(phase, path, [&] {
      // The string must outlive the scan call, which receives only a view of it.
      const std::optional<std::string> addon = config.addon_name_for(path);
      return annotations::scan_callback_receivers(tree, 0, inputs.callback_generators,
                                                  addon ? std::optional<std::string_view>(*addon) : std::nullopt,
                                                  shared_calls(), shared_statements());
    });
    if (callbacks) {
      // Both lists come from one result, so a failed scan leaves both empty.
      out.callback_registrations = std::move(callbacks->registrations);
      out.self_calls = std::move(callbacks->event_tables);
    }
  }

  if (inputs.self_fields()) {
    run_isolated(phase, path, [&] {
      auto typed = annotations::scan_workspace_typed_self_fields(tree, 0, inputs.known_classes, protected_prefix);
      auto funcall = annotations::scan_workspace_funcall_self_fields(tree, 0, inputs.known_classes, protected_prefix,
                                                                     inputs.declared_fields, path, 0);
      auto bare = annotations::scan_workspace_bare_self_fields(tree, 0, inputs.known_classes, protected_prefix,
                                                               inputs.declared_fields);
      // The three lists are kept together or not at all.
      out.typed_self_fields = std::move(typed);
      // The lists stay apart and are not checked against one another here, so a field found by two
      // of the scans can stand in both lists.
      out.funcall_self_fields = std::move(funcall);
      out.bare_self_fields = std::move(bare);
    });
  }
  return out;
}

IndexFilePass index_file_pass(const WorkspaceFileScan& file, const IndexPassInputs& inputs,
                              const engine::config::ConfigSet& config) {
  // A record without text is handled as an empty file. The view points into the text that `file`
  // holds, so nothing is copied for the call.
  return index_file_pass(file.path, file.scan.text ? std::string_view(*file.scan.text) : std::string_view(), inputs,
                         config);
}

}  // namespace orvane::workspace

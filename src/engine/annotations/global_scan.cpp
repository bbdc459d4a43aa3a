// The global declaration scan: the entry, its fixed order of phases and the final assembly.
#include "engine/annotations/global_scan.hpp"

#include <utility>

#include "engine/annotations/scan_state.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {

namespace {

// Records owned by (or valued from) a class-holding local name the function whose call made it.
void stamp_constructor_names(ScanState& state) {
  if (state.class_constructor_names.empty()) return;
  for (ExternalGlobal& g : state.globals) {
    const core::BoxedOptional<std::string>& label = g.working().owner_label ? g.working().owner_label : g.working().value_source_label;
    if (!label) continue;
    if (const std::string* name = find_name(state.class_constructor_names, *label)) g.edit_working().constructor_name = *name;
  }
}

}  // namespace

GlobalScanResult scan_globals(const syntax::SyntaxTree& tree, std::uint32_t node,
                              const std::optional<std::filesystem::path>& path, bool /*ignored*/,
                              bool no_implicit_protected, const GlobalCreators& global_creators) {
  platform::invariant(node < tree.nodes().size(), "index out of bounds");
  const syntax::SyntaxNode root(&tree, node);
  if (root.kind() != syntax::SyntaxKind::Block) return {};

  ScanState state(tree, root, path, no_implicit_protected, global_creators);
  run_prepass(state);
  run_local_declaration_pass(state);
  run_alias_pass(state);
  run_file_level_facts(state);
  run_top_level_pass(state);
  copy_table_local_members(state);
  build_function_body_locals(state);
  run_nested_walk(state);
  run_template_records_pass(state);

  stamp_constructor_names(state);
  GlobalScanResult result;
  if (state.addon_ns_var) {
    if (const std::string* cls = find_name(state.local_classes, *state.addon_ns_var)) result.namespace_class = *cls;
  }
  result.globals = std::move(state.globals);
  // The passes assign whole groups of facts, blank ones included; a box left blank goes.
  static const RareGlobalFacts kBlank;
  static const WorkingGlobalFacts kBlankWorking;
  for (ExternalGlobal& g : result.globals) {
    if (g.rare_box.allocated() && g.rare() == kBlank) g.rare_box = core::ColdBox<RareGlobalFacts>{};
    if (g.working_box.allocated() && g.working() == kBlankWorking) g.working_box = core::ColdBox<WorkingGlobalFacts>{};
  }
  // The list is kept while the workspace is open; its growth slack would be a third of what it holds.
  result.globals.shrink_to_fit();
  return result;
}

std::vector<ExternalGlobal> run_scan_globals_default(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                     const std::optional<std::filesystem::path>& path) {
  static const GlobalCreators kNoCreators;
  return scan_globals(tree, node, path, false, true, kNoCreators).globals;
}

}  // namespace orvane::engine::annotations

// File-level facts of the global scan: return types, name sets, call locals, field assignments, local functions.
#include "engine/annotations/call_value_kinds.hpp"
#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/expression_value_kinds.hpp"
#include "engine/annotations/function_record.hpp"
#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "engine/annotations/value_recognisers.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

template <class Segment>
std::string joined(const std::vector<Segment>& path) {
  std::string out;
  for (const Segment& segment : path) {
    if (!out.empty()) out += '.';
    out += segment;
  }
  return out;
}

// `function a.b()` and `function a:b()` with a `---@return`: the dotted path to the first return type.
void declared_return_types(ScanState& state) {
  std::vector<std::string_view> path;
  for (const std::size_t i : state.function_statements) {
    const SyntaxNode node = state.file_statements[i].node();
    if (node.has_child_of_kind(SyntaxKind::LocalKeyword)) continue;
    auto name = node.first_var_child();
    if (!name) continue;
    const AnnotationBlock& block = state.annotation_block(node);
    if (block.return_types.empty()) continue;
    const AnnotationType& first = block.return_types.front();
    if (first.is_simple("")) continue;
    path.clear();
    static_path_views(*name, path);
    if (path.empty()) continue;
    state.function_return_types.insert_or_assign(joined(path), first);
  }
}

void file_level_name_sets(ScanState& state) {
  for (const std::size_t i : state.local_statements) {
    const StatementParts& parts = state.statement_parts[i];
    if (!parts.has_names) continue;
    const std::span<const std::string_view> names = state.local_names(i);
    if (!parts.has_values) {
      state.locals_without_value.insert(names.begin(), names.end());
      continue;
    }
    // `local pairs, ipairs = pairs, ipairs`: locals that only cache the global of their name.
    const std::span<const AstExpr> values = state.values(i).first(parts.leading_values);
    // The name test first: it turns nearly every value away at the value's kind.
    for (std::size_t k = 0; k < names.size() && k < values.size(); ++k) {
      auto n = plain_name_of_target(values[k].node());
      if (!n || *n != names[k] || !is_static_var_reference(values[k])) continue;
      if (!has_name(state.reassigned_names, names[k])) state.cached_global_names.insert(names[k]);
    }
  }
}

void call_initialised_locals(ScanState& state) {
  const ScanContext context = state.context();
  state.call_value_kinds.read_with(context);
  std::vector<std::string_view> path;
  std::string key;  // the dotted callee path, built in one buffer for every call
  for (const std::size_t i : state.local_statements) {
    const StatementParts& parts = state.statement_parts[i];
    if (parts.names_count != 1 || parts.values_count != 1) continue;
    const AstExpr& value = state.values(i)[0];
    if (value.kind() != AstExpr::Kind::Call) continue;
    const std::string_view name = state.local_names(i)[0];
    const SyntaxNode call = value.node();
    auto callee = call.call_target();
    if (!callee) continue;
    path.clear();
    static_path_views(*callee, path);
    if (path.empty()) continue;
    const bool holds_class = has_name(state.local_classes, name);
    // A local holding a class named elsewhere counts only as a call with string arguments.
    if (holds_class && !has_name(state.constructed_class_locals, name) && call_string_arguments(call).empty()) continue;
    if (!holds_class && !state.function_return_types.empty()) {
      key.clear();
      for (std::string_view segment : path) {
        if (!key.empty()) key += '.';
        key += segment;
      }
      auto typed = state.function_return_types.find(std::string_view(key));
      if (typed != state.function_return_types.end()) {
        state.call_result_types.insert_or_assign(name, typed->second);
        continue;
      }
    }
    if (!has_call_outside_value_lists(call)) state.call_root_names.insert_or_assign(name, std::string(path.front()));
    // The kind itself is read from the call when first asked for.
    state.call_value_kinds.assign(name, call);
  }
}

void table_field_assignments(ScanState& state) {
  if (state.table_locals.empty()) return;
  const ValueKindContext context = state.value_kind_context();
  std::vector<std::string_view> path;
  // A table's fields are mostly assigned in a run of statements: the name tests and the
  // table's entry are kept for the last name, as the sets they read do not change here.
  std::optional<std::string_view> last_table;
  bool last_is_table = false;
  KeyedFields* last_fields = nullptr;
  for (const std::size_t i : state.assign_statements) {
    const StatementParts& parts = state.statement_parts[i];
    if (!parts.has_values || parts.names_count != 1 || parts.values_count != 1) continue;
    const SyntaxNode& target = state.targets(i)[0];
    const AstExpr& value = state.values(i)[0];
    // The table's name as a view into the text: the chain starts at a plain name. The name
    // tests come first, as they turn most statements away without building the path.
    auto root = target.child_node_of_kind(SyntaxKind::NameRef);
    if (!root) continue;
    auto table = plain_name_of_target(*root);
    if (!table) continue;
    if (table != last_table) {
      last_table = table;
      last_fields = nullptr;
      last_is_table = has_name(state.table_locals, *table) && !has_name(state.local_classes, *table) &&
                      !has_name(state.local_type_names, *table) && state.addon_ns_var != *table;
    }
    if (!last_is_table) continue;
    if (target.kind() == SyntaxKind::BracketAccess && !target.bracket_string_key()) continue;
    if (target.access_base_is_expression()) continue;
    path.clear();
    static_path_views(target, path);
    if (path.size() != 2 || *table != path[0]) continue;
    FieldValueKind kind = value_kind_with_locals(value, state.local_literal_kinds, context);
    auto name = target.last_name_token();
    const syntax::TextRange key_range = name ? name->text_range() : syntax::TextRange{};
    // The entry is made after the value's kind is read, as the kind may read the entries.
    if (!last_fields) last_fields = &state.table_field_assignments[*table];
    last_fields->assign(path[1], std::move(kind), key_range, true);
  }
}

void local_function_records(ScanState& state) {
  // The function and `local` statements in file order, merged from their two index lists: the
  // other statements are never looked at.
  const std::vector<std::uint32_t>& functions = state.function_statements;
  const std::vector<std::uint32_t>& locals = state.local_statements;
  std::size_t f = 0, l = 0;
  while (f < functions.size() || l < locals.size()) {
    if (l == locals.size() || (f < functions.size() && functions[f] < locals[l])) {
      const SyntaxNode node = state.file_statements[functions[f++]].node();
      if (!node.has_child_of_kind(SyntaxKind::LocalKeyword)) continue;
      auto name = node.child_token_of_kind(SyntaxKind::Name);
      if (!name) continue;
      state.local_function_records.insert_or_assign(name->text(), ScanState::LocalFunction{node, node, std::nullopt});
    } else {
      const std::size_t i = locals[l++];
      const StatementParts& parts = state.statement_parts[i];
      if (parts.names_count != 1 || parts.values_count != 1) continue;
      const AstExpr& value = state.values(i)[0];
      if (value.kind() != AstExpr::Kind::FunctionDefinition) continue;
      state.local_function_records.insert_or_assign(
          state.local_names(i)[0], ScanState::LocalFunction{value.node(), state.file_statements[i].node(), std::nullopt});
    }
  }
}

}  // namespace

void run_file_level_facts(ScanState& state) {
  declared_return_types(state);
  file_level_name_sets(state);
  call_initialised_locals(state);
  table_field_assignments(state);
  local_function_records(state);
  // The whole file's calls are listed in the node index; a subtree walks for its own. Most
  // records come one from each function definition or assignment: with room for those up
  // front the passes append without moving the list, and the final trim drops what is left.
  if (state.global_creators.empty()) {
    state.globals.clear();
  } else if (state.scan_root.index() == 0) {
    state.globals = scan_call_created_globals(state.tree, state.node_index().calls(), state.global_creators,
                                              state.source_path, state.node_index().declaration_count());
  } else {
    state.globals =
        scan_call_created_globals(state.tree, state.scan_root.index(), state.global_creators, state.source_path);
  }
  if (state.scan_root.index() == 0) state.globals.reserve(state.globals.size() + state.node_index().declaration_count());
  state.file_facts_done = true;
}

}  // namespace orvane::engine::annotations

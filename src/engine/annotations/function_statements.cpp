// Function statements at file level: global functions, functions and methods of global tables
// and of the add-on namespace table, and functions kept per table local.
#include <utility>

#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/function_record.hpp"
#include "engine/annotations/local_position_tests.hpp"
#include "engine/annotations/member_walk.hpp"
#include "engine/annotations/scan_lookups.hpp"
#include "engine/annotations/top_level_pass.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// The definition's name: a name or access chain child (none for `local function f`).
std::optional<SyntaxNode> function_statement_name_node(const SyntaxNode& definition) {
  for (syntax::SyntaxElement e : definition.children()) {
    if (!e.is_node()) continue;
    const SyntaxKind kind = e.kind();
    if (kind == SyntaxKind::NameRef || kind == SyntaxKind::DotAccess || kind == SyntaxKind::MethodCall ||
        kind == SyntaxKind::BracketAccess) {
      return e.as_node();
    }
  }
  return std::nullopt;
}

}  // namespace

void declare_function_statement(ScanState& state, std::size_t index, TopLevelNames& names) {
  const SyntaxNode definition = state.file_statements[index].node();
  const syntax::TextSize position = top_level_position(definition);

  // Views into the tree's text and the file's alias entries, which outlive the statement; one
  // list per thread, kept between statements: nothing below comes back here.
  thread_local std::vector<std::string_view> path;
  path.clear();
  bool method = false;
  const std::optional<SyntaxNode> name_node = function_statement_name_node(definition);
  if (name_node) {
    name_node->static_path_views(path);
    method = name_node->is_method_syntax();
    strip_global_table_prefix(state, path);
    if (path.empty()) return;
  } else {
    const std::optional<syntax::SyntaxToken> name = definition.child_token_of_kind(SyntaxKind::Name);
    if (!name) return;
    path.emplace_back(name->text());
  }

  // Built only where a record results; building it has no other effect.
  auto function_record = [&] {
    return function_declaration_record(definition, state.annotation_block(definition), method, state.source_path,
                                       &state.node_index());
  };

  if (path.size() == 1) {
    if (definition.has_child_of_kind(SyntaxKind::LocalKeyword)) return;
    state.globals.emplace_back(BuiltBy{function_record}).name = path[0];
    return;
  }

  // A one-segment path has no alias prefix to expand: its root is read only from here on.
  RootLookups& first = names.rewrites(path.front());
  const RootLookups* lookups = expand_alias_prefix(path, first.alias, position) ? &names.root(path.front())
                                                                                : &names.complete(first, path.front());
  const std::string_view root = path.front();
  const RootNameFacts& facts = lookups->facts;
  const bool namespace_name = facts.namespace_name();
  if (const std::string* global = lookups->global_copy_at(position)) {
    // Only a name node gives a path of two segments or more.
    if (name_node->has_non_string_bracket_key()) return;
    // A copy of a global typed only by its `---@type` stays that global's table: the
    // definition is the global's member, and the type's below.
    const bool typed_copy = namespace_name && !facts.ns_root && !facts.local_class;
    if (!namespace_name || typed_copy) {
      std::vector<std::string> segments(path.begin(), path.end());
      segments.front() = *global;
      state.globals.push_back(new_path_member_record(segments, state.tree, definition.index(), name_node->index(),
                                                     false, state.source_path));
    }
    if (!namespace_name) return;
  }
  const LocalRoot local = lookups->local_root(position);
  if (local == LocalRoot::Plain) return;
  if (lookups->valueless_at(position) && !namespace_name) return;
  if (lookups->constructed_class) set_pending_owner_label(state, root);

  core::SharedList<std::string> middle =
      owner_path_of(std::span<const std::string_view>(path).subspan(1, path.size() - 2));
  if (local == LocalRoot::Table) {
    ExternalGlobal record = function_record();
    record.kind = global_kind::Method{std::move(middle), path.back(), method};
    state.table_local_members[std::string(root)].push_back(std::move(record));
    return;
  }
  if (!middle.empty() && !facts.ns_root && !facts.local_class) {
    // A local whose only namespace-like trait is its `---@type` name: deeper paths are its own.
    if (facts.first_decl && *facts.first_decl <= position) return;
  }

  ExternalGlobal& record = state.globals.emplace_back(BuiltBy{function_record});
  record.name = facts.canonical_name(root);
  record.kind = global_kind::Method{std::move(middle), path.back(), method};
}

}  // namespace orvane::engine::annotations

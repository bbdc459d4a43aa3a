// The nested declaration walk: functions on function-body locals, namespace functions nested in
// bodies, and assignments inside bodies or with several targets, read off the function-locals
// walk's sites rather than a walk of its own.
#include "engine/annotations/nested_walk.hpp"

#include <utility>

#include "core/text_equal.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/function_record.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/scan_lookups.hpp"
#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/statement_annotations.hpp"
#include "engine/annotations/typed_local_members.hpp"
#include "engine/annotations/value_recognisers.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

bool is_name_chain(const SyntaxNode& node) {
  SyntaxNode n = node;
  // A loop down the bases, so a long chain costs no stack.
  while (n.kind() == SyntaxKind::DotAccess || n.kind() == SyntaxKind::BracketAccess ||
         n.kind() == SyntaxKind::MethodCall) {
    if (n.access_base_is_expression()) return false;
    std::optional<SyntaxNode> base;
    for (syntax::SyntaxElement e : n.children()) {
      if (e.is_node()) {
        base = e.as_node();
        break;
      }
    }
    if (!base) return false;
    n = *base;
  }
  return n.kind() == SyntaxKind::NameRef;
}

std::uint32_t table_value_assignment(const syntax::SyntaxTree& tree, std::uint32_t table) {
  // A value's table sits below its statement with only expressions between: a block, a function
  // or an enclosing table on the way up means some other statement's value, or none.
  for (std::uint32_t node = tree.node_record(table).parent; node != syntax::NodeRecord::kNoParent;
       node = tree.node_record(node).parent) {
    switch (tree.node_kind(node)) {
      case SyntaxKind::AssignStatement: return node;
      case SyntaxKind::Block:
      case SyntaxKind::FunctionDefinition:
      case SyntaxKind::TableConstructor:
      case SyntaxKind::LocalAssignStatement: return syntax::NodeRecord::kNoParent;
      default: break;
    }
  }
  return syntax::NodeRecord::kNoParent;
}

syntax::TextRange nested_node_range(const SyntaxNode& node) { return node.text_range().value_or(syntax::TextRange{}); }

const NameSet& NestedWalkSets::scoped_local_names() {
  if (scoped_) return *scoped_;
  if (state_.scan_root.index() != 0) {
    scoped_ = collect_subtree_names(state_.scan_root);
    return *scoped_;
  }
  // Over the whole file only the index's binding nodes can declare: reading just those, not
  // every node's children, keeps the walk from streaming the whole tree once more.
  NameSet names;
  for (const std::uint32_t node : state_.node_index().binding_nodes()) {
    for_each_declared_local_name(SyntaxNode(&state_.tree, node), [&](std::string_view name) { names.insert(name); });
  }
  scoped_ = std::move(names);
  return *scoped_;
}

namespace {

// What `scan_block_annotations` answers for the file's statements, taking the class of each
// statement the local declaration pass already read from its answers instead of testing the
// comments again. Its test is the same: a class from a comment implies a comment near.
AnnotatedClassNames annotated_statement_classes(ScanState& state) {
  AnnotatedClassNames out;
  std::vector<std::string_view> path;
  for (std::size_t i = 0; i < state.file_statements.size(); ++i) {
    const syntax::Statement& s = state.file_statements[i];
    using K = syntax::Statement::Kind;
    if (s.kind() != K::Assign && s.kind() != K::LocalAssign) continue;
    const SyntaxNode n = s.node();
    std::optional<std::string> declared;
    if (i < state.statement_classes.size() && state.statement_classes[i].read) {
      declared = state.statement_classes[i].name;
    } else if (comments_near(n)) {
      declared = state.annotation_block(n).type_name;
      if (!declared) {
        if (auto inline_class = inline_class_comment(n)) declared = std::move(inline_class->name);
      }
    }
    if (!declared) continue;
    // The key `annotated_statement_key` gives, from the prepass's parts of the statement: the
    // name of a `local` of one name, or the last segment of the path of an assignment's one target.
    std::string_view key;
    if (s.kind() == K::LocalAssign) {
      const std::span<const std::string_view> names = state.local_names(i);
      if (names.size() != 1) continue;
      key = names.front();
    } else {
      const std::span<const SyntaxNode> targets = state.targets(i);
      if (targets.size() != 1) continue;
      path.clear();
      static_path_views(targets.front(), path);
      if (path.empty()) continue;
      key = path.back();
    }
    out.insert_or_assign(std::string(key), std::move(*declared));
  }
  return out;
}

}  // namespace

bool NestedWalkSets::self_may_be_call_local() {
  if (!self_call_local_) {
    // What `call_local_at` asks first: a name no call local had starts no path at one.
    const FunctionLocals& locals = state_.local_bindings;
    const std::uint32_t* id = locals.call_locals.empty() ? nullptr : locals.names.find("self");
    self_call_local_ = id && locals.call_local_names[*id] != 0;
  }
  return *self_call_local_;
}

bool NestedWalkSets::self_is_receiver_only() {
  if (!self_receiver_only_) {
    self_receiver_only_ = !(state_.addon_ns_var && *state_.addon_ns_var == "self") &&
                          !has_name(state_.local_classes, "self") && !has_name(state_.local_type_names, "self");
  }
  return *self_receiver_only_;
}

const AnnotatedClassNames& NestedWalkSets::annotated_local_classes() {
  if (!annotated_) annotated_ = annotated_statement_classes(state_);
  return *annotated_;
}

namespace {

constexpr std::uint32_t kNestedNoMethod = 0xFFFFFFFFu;

// One node the rules handle, with what its ancestors tell: whether one is a function definition,
// and the innermost definition written with `:`.
struct NestedWalkItem {
  std::uint32_t method = kNestedNoMethod;
  bool in_function = false;
};

// `function t.a.b()` / `function t.a:b()` where `t` is a call local of a function body, never
// reassigned: a method record keyed by the local's binding key. Outside every function body no
// local is tracked, so there is nothing to look up. In line: the walk asks it of every
// definition, and the compiler left it out of line once the assignment rule grew.
[[gnu::always_inline]] inline bool nested_rule_local_function(ScanState& state, const SyntaxNode& definition, const std::optional<SyntaxNode>& name,
                                bool in_function) {
  if (!name || !in_function) return false;
  std::optional<std::uint64_t> local = call_local_at(state.local_bindings, *name);
  if (!local) return false;
  // Read as views, one list per thread: nothing below comes back here. The record keeps only
  // the segments between the root and the name.
  thread_local std::vector<std::string_view> path;
  path.clear();
  static_path_views(*name, path);
  if (path.size() < 2) return false;
  const bool method = name->is_method_syntax();
  auto function_record = [&] {
    return function_declaration_record(definition, state.annotation_block(definition), method, state.source_path);
  };
  ExternalGlobal& record = state.globals.emplace_back(BuiltBy{function_record});
  const std::string& key = state.local_bindings.call_locals[*local].key;
  record.name = key;
  record.edit_working().owner_label = key;
  core::SharedList<std::string> owner_path;
  owner_path.reserve(path.size() - 2);
  for (std::size_t i = 1; i + 1 < path.size(); ++i) owner_path.emplace_back(path[i]);
  record.kind = global_kind::Method{std::move(owner_path), path.back(), method};
  return true;
}

// `function NS.Refresh()` inside a function body: a function field of the namespace table.
// In line, for the same reason as the rule before.
[[gnu::always_inline]] inline void nested_rule_namespace_function(ScanState& state, const SyntaxNode& definition,
                                    const std::optional<SyntaxNode>& name, bool in_function) {
  if (!in_function || !state.addon_ns_var || definition.has_child_of_kind(SyntaxKind::LocalKeyword)) return;
  if (!name) return;
  const syntax::TextRange range = nested_node_range(definition);
  {
    // The root the alias expansion below would give, read from views: most definitions are
    // turned away by it before any string is made.
    thread_local std::vector<std::string_view> views;
    views.clear();
    static_path_views(*name, views);
    if (views.size() < 2) return;
    std::string_view root = views.front();
    const PathAliasEntry* alias = find_name(state.local_path_aliases, root);
    if (alias && range.start >= alias->offset) {
      if (alias->path.size() + views.size() - 1 < 2) return;
      root = alias->path.empty() ? views[1] : std::string_view(alias->path.front());
    }
    if (root != *state.addon_ns_var) return;
  }
  std::vector<std::string> path = static_path_strings(*name);
  expand_alias_prefix(path, state.local_path_aliases, range.start);
  if (path.size() < 2 || path.front() != *state.addon_ns_var) return;
  ExternalGlobal g;
  g.name = std::string(ADDON_NS_ROOT);
  std::vector<std::string> owner_path(path.begin() + 1, path.end() - 1);
  g.kind = global_kind::Field{std::move(owner_path), std::move(path.back()), value_kind::Function{}};
  g.decl_start = range.start;
  g.decl_end = range.end;
  const std::optional<syntax::SyntaxToken> last = name->last_name_token();
  const syntax::TextRange name_range = last ? last->text_range() : range;
  g.name_start = name_range.start;
  g.name_end = name_range.end;
  g.source_path = state.source_path;
  g.in_function_body = true;
  state.globals.push_back(std::move(g));
}

bool nested_is_var_kind(SyntaxKind k) {
  return k == SyntaxKind::NameRef || k == SyntaxKind::DotAccess || k == SyntaxKind::MethodCall ||
         k == SyntaxKind::BracketAccess;
}

// An assignment inside a function body, or one with several targets at file level.
void nested_rule_assignment(ScanState& state, NestedWalkSets& sets, const SyntaxNode& statement,
                            const NestedWalkItem& item, std::vector<SyntaxNode>& targets,
                            std::vector<syntax::AstExpr>& values, NestedTarget& target) {
  std::optional<SyntaxNode> list = statement.variable_list();
  if (!list) return;
  targets.clear();
  for (syntax::SyntaxElement e : list->children()) {
    if (e.is_node() && nested_is_var_kind(e.kind())) targets.push_back(e.as_node());
  }
  // A file-level assignment with one target belongs to the statement loops.
  if (!item.in_function && targets.size() < 2) return;
  values.clear();
  if (std::optional<SyntaxNode> expressions = statement.call_arguments()) {
    for_each_child_expression(*expressions, [&](const syntax::AstExpr& value) {
      values.push_back(value);
      return true;
    });
  }

  const syntax::TextSize position = nested_node_range(statement).start;
  target.statement = statement;
  target.target_count = targets.size();
  target.values = values;
  target.in_function = item.in_function;
  target.method.reset();
  if (item.method != kNestedNoMethod) target.method = SyntaxNode(&state.tree, item.method);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const SyntaxNode node = targets[i];
    if (node.kind() == SyntaxKind::BracketAccess && !node.bracket_string_key()) continue;
    if (!is_name_chain(node)) continue;
    target.node = node;
    target.position = i;
    target.path.clear();
    node.static_path_segments(target.path);
    target.local_root.reset();
    const bool self_root = target.path.size() >= 2 && core::same_text(target.path.front(), "self");
    // Only a target inside a function body can start at a function-body local. The path's
    // first segment is the text of the chain's first name; `self` is asked about once a walk.
    const std::optional<std::uint64_t> local =
        !target.in_function                         ? std::nullopt
        : target.path.empty()                       ? call_local_at(state.local_bindings, node)
        : self_root && !sets.self_may_be_call_local() ? std::nullopt
                                                    : call_local_at(state.local_bindings, node, target.path.front());
    const bool local_root = local && !node.has_non_string_bracket_key();
    // Most targets inside methods are `self` fields the receiver's rule turns away: asked once
    // per method, before the rules below read the maps for each.
    if (!local_root && self_root && sets.self_fields_dropped(target.method)) continue;
    target.stripped_g = false;
    if (local_root) {
      target.local_root = local;
    } else {
      if (target.path.size() >= 2 && core::same_text(target.path.front(), "_G") && !has_name(state.local_first_decl, "_G")) {
        target.path.erase(target.path.begin());
        target.stripped_g = true;
      }
      expand_alias_prefix(target.path, state.local_path_aliases, position);
    }
    const std::optional<syntax::SyntaxToken> last = node.last_name_token();
    target.name_range = last ? std::optional(last->text_range()) : std::nullopt;
    if (target.path.size() == 1) {
      record_nested_global(state, sets, target);
    } else if (target.path.size() >= 2) {
      record_nested_field_owner(state, sets, target);
    }
  }
}

}  // namespace

// Walks no tree of its own: it takes the function-locals walk's declaration sites in pre-order
// and derives each definition's innermost `:` method from its enclosing site's, so no rule
// walks ancestors (`self` receivers included).
void run_nested_walk(ScanState& state) {
  NestedWalkSets sets(state);
  std::vector<SyntaxNode> targets;
  std::vector<syntax::AstExpr> values;
  // Kept across statements so its path's list and strings are reused.
  NestedTarget target;
  // Function definitions with another one inside (only their bodies can hold typed-local
  // members), and those with one inside that starts at a name of the file's class map.
  TypedLocalBodyMarks body_marks;
  body_marks.marks.assign(state.tree.nodes().size(), 0);
  const AnnotatedClassNames& file_classes = sets.annotated_local_classes();
  // The sites come in pre-order, so an enclosing definition is handled before what it holds:
  // its innermost method (itself, when written with `:`) is known by then.
  const std::vector<DeclarationSite>& sites = state.declaration_sites;
  std::vector<std::uint32_t> site_methods(sites.size(), kNestedNoMethod);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const DeclarationSite& site = sites[i];
    const SyntaxNode node(&state.tree, site.node);
    NestedWalkItem item;
    item.in_function = site.in_function;
    if (site.enclosing != DeclarationSite::kNone) item.method = site_methods[site.enclosing];
    if (node.kind() == SyntaxKind::FunctionDefinition) {
      // The definition's name, read once for the rules and the method test.
      const std::optional<SyntaxNode> name = node.first_var_child();
      if (!nested_rule_local_function(state, node, name, item.in_function)) {
        nested_rule_namespace_function(state, node, name, item.in_function);
      }
      if (site.enclosing != DeclarationSite::kNone) {
        body_marks.marks[sites[site.enclosing].node] |= TypedLocalBodyMarks::kHoldsFunction;
        std::optional<NameToken> root;
        if (name && !file_classes.empty()) root = first_name_token(*name);
        if (root && file_classes.find(root->text) != file_classes.end()) {
          // Each mark climbs the enclosing definitions until one already has it.
          for (std::uint32_t e = site.enclosing; e != DeclarationSite::kNone; e = sites[e].enclosing) {
            std::uint8_t& mark = body_marks.marks[sites[e].node];
            if ((mark & TypedLocalBodyMarks::kHoldsRooted) != 0) break;
            mark |= TypedLocalBodyMarks::kHoldsRooted;
          }
        }
      }
      site_methods[i] = name && name->is_method_syntax() ? node.index() : item.method;
    } else {
      nested_rule_assignment(state, sets, node, item, targets, values, target);
    }
  }
  // The root's statements and class-typed locals are the ones the walk's sets already hold.
  scan_file_typed_local_members(state.file_statements, file_classes, state.source_path, state.globals, &body_marks);
}

}  // namespace orvane::engine::annotations

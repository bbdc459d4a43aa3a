// Variables of a function body that stand for an instance of a class (`setmetatable`, `---@class` locals).
#include "engine/annotations/self_bindings.hpp"

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Walks a function body in source order and records which variables hold an instance of a class.
// walk_block numbers the statements, and walk_statement passes assignments to bind_assigned_value
// and `setmetatable` calls on a name to bind_instance_name; both end in push_self_binding, which
// appends to the state's shared list. Two maps keyed by variable name, pending_tables and
// index_classes, carry what earlier statements established to later ones, so the order of the walk
// matters. Sites are built from block_stack, which must hold the enclosing statements at the
// moment of binding.
SitePath current_site(const BindingScanState& state, const SyntaxNode& block, std::uint64_t index) {
  SitePath site;
  site.reserve(state.block_stack.size() + 1);
  site.push_back(BindingSite{block, index});
  // The stack runs outermost first and the site innermost first, hence the reverse walk. For
  // statement 0 of an `if` body that is statement 2 of the function, the site is (if body, 0),
  // (function body, 2).
  for (auto it = state.block_stack.rbegin(); it != state.block_stack.rend(); ++it) {
    site.push_back(BindingSite{it->first, it->second});
  }
  return site;
}

// The name of a NameRef, whose static path is that one name.
std::optional<std::string_view> name_ref_text(const SyntaxNode& n) {
  if (n.kind() != SyntaxKind::NameRef) return std::nullopt;
  auto name = n.child_token_of_kind(SyntaxKind::Name);
  if (!name) return std::nullopt;
  return name->text();
}

std::vector<AstExpr> value_expressions(const SyntaxNode& statement) {
  // The same accessor gives the value list of an assignment, a `local` and a `return`. A statement
  // without values, such as `local x`, yields an empty vector.
  auto values = statement.call_arguments();
  if (!values) return {};
  return values->child_expressions();
}

std::vector<SyntaxNode> assignment_targets(const SyntaxNode& statement) {
  auto vars = statement.variable_list();
  if (!vars) return {};
  return vars->var_children();
}

// The class of a `setmetatable` value from the statement's own annotations: a declared known
// class, else a `@type` naming a known class.
std::optional<std::string> annotated_instance_class(const BindingScanState& state, const SyntaxNode& statement,
                                                    const AstExpr& value) {
  if (auto declared = declared_known_class(statement, state.known_classes)) return declared;
  // Target 0 is enough, because bind_assigned_value is reached only for statements with one target
  // and one value.
  if (auto declared = assignment_type_comments(statement).type_of_target(0, value)) {
    if (const std::string* name = declared->simple_text(); name && state.known_classes.contains(*name)) return *name;
  }
  return std::nullopt;
}

// Declared ahead because statements and blocks recurse into each other.
void walk_block(BindingScanState& state, const SyntaxNode& block);

void walk_statement(BindingScanState& state, const Statement& statement, const SyntaxNode& block,
                    std::uint64_t index) {
  using K = Statement::Kind;
  SyntaxNode n = statement.node();
  switch (statement.kind()) {
    case K::Assign: {
      std::vector<SyntaxNode> targets = assignment_targets(n);
      if (targets.size() != 1) break;
      std::vector<AstExpr> values = value_expressions(n);
      // With exactly one target and one value, the value surely belongs to that target; other
      // shapes are not paired up.
      if (values.size() != 1) break;
      if (auto name = name_ref_text(targets[0])) {
        bind_assigned_value(state, *name, values[0], n, block, index);
        break;
      }
      // `a.b` with `b` other than `__index` has two segments and no meaning here.
      if (auto access = name_field_access(targets[0]); access && access->field.text() != "__index") break;
      std::vector<std::string> segments = targets[0].static_path();
      if (segments.size() == 2 && segments[1] == "__index") {
        // After `mt.__index = Foo`, a later `setmetatable(o, mt)` in this body finds Foo's class
        // under `mt`.
        if (auto cls = class_of_name_expr(state, values[0])) state.index_classes.insert_or_assign(segments[0], *cls);
      } else if (segments.size() == 1) {
        bind_assigned_value(state, segments[0], values[0], n, block, index);
      }
      break;
    }
    case K::LocalAssign: {
      auto names = n.name_list();
      std::vector<std::string> declared = names ? names->name_texts() : std::vector<std::string>{};
      // Must come before the binding below: bind_assigned_value accepts a `---@class` annotation
      // only for names already in this set.
      for (const std::string& name : declared) state.local_names.insert(name);
      std::vector<AstExpr> values = value_expressions(n);
      if (declared.size() == 1 && values.size() == 1) {
        bind_assigned_value(state, declared[0], values[0], n, block, index);
      } else {
        // The names now denote new variables. A constructor still pending under an old one would
        // otherwise be taken for the instance by a later `setmetatable(t, M)`.
        for (const std::string& name : declared) {
          if (auto it = state.pending_tables.find(name); it != state.pending_tables.end()) state.pending_tables.erase(it);
        }
      }
      break;
    }
    case K::Call: {
      auto args = setmetatable_arguments(n);
      if (!args || args->empty()) break;
      // As a bare statement the call's result is discarded, so only a named first argument can be
      // observed later; `setmetatable({}, M)` binds nothing.
      auto name = single_name_of_expr((*args)[0]);
      if (!name) break;
      std::optional<AstExpr> metatable;
      // With a single argument the metatable stays none, the class becomes none, and
      // push_self_binding drops the binding.
      if (args->size() > 1) metatable = (*args)[1];
      bind_instance_name(state, *name, metatable_class(state, metatable), block, index);
      break;
    }
    case K::Return:
      // Each returned value is looked at, so `return ok, setmetatable({}, M)` is found too.
      for (const AstExpr& returned : value_expressions(n)) {
        if (returned.kind() != AstExpr::Kind::Call) continue;
        auto args = setmetatable_arguments(returned.node());
        if (!args) continue;
        std::optional<AstExpr> metatable;
        if (args->size() > 1) metatable = (*args)[1];
        std::optional<std::string> cls = metatable_class(state, metatable);
        if (args->empty()) continue;
        const AstExpr& instance = (*args)[0];
        if (instance.kind() == AstExpr::Kind::TableConstructor) {
          // A returned constructor has no variable to follow, so it is stored with an empty name
          // and an empty site; only its own fields can be read later.
          push_self_binding(state, "", std::move(cls), instance.node(), {}, BindingOrigin::Setmetatable);
        } else if (auto name = single_name_of_expr(instance)) {
          bind_instance_name(state, *name, std::move(cls), block, index);
        }
      }
      break;
    default:
      break;
  }
  // Runs after the statement's own effects. The pushed entry names this statement as the parent of
  // whatever the nested block binds, and the pop restores the stack for the next branch.
  for_each_nested_block(statement, [&](const SyntaxNode& nested) {
    state.block_stack.emplace_back(block, index);
    detail::deep_call([&] { walk_block(state, nested); });
    state.block_stack.pop_back();
  });
}

void walk_block(BindingScanState& state, const SyntaxNode& block) {
  std::uint64_t index = 0;
  for (syntax::SyntaxElement e : block.children()) {
    if (!e.is_node()) continue;
    auto statement = Statement::cast(e.as_node());
    if (!statement) continue;
    // The index counts only children that cast to a Statement. The field scan that later skips
    // ahead to a site counts the same way, and the two must stay in step or assignments would be
    // missed or read too early.
    walk_statement(state, *statement, block, index);
    ++index;
  }
}

}  // namespace

void collect_block_self_bindings(BindingScanState& state, const SyntaxNode& block) { walk_block(state, block); }

std::optional<std::string> single_name_of_expr(const AstExpr& expr) {
  if (expr.kind() != AstExpr::Kind::Var) return std::nullopt;
  SyntaxNode n = expr.node();
  // A plain NameRef is answered from its token, without building a path.
  if (auto name = name_ref_text(n)) return std::string(*name);
  if (n.prefix_contains_call()) return std::nullopt;
  std::vector<std::string> path = n.static_path();
  if (path.size() != 1) return std::nullopt;
  return std::move(path[0]);
}

std::optional<std::string> class_of_name_expr(const BindingScanState& state, const AstExpr& expr) {
  auto name = single_name_of_expr(expr);
  if (!name) return std::nullopt;
  // Outside a method self_class is none, so `self` gives no class there rather than being looked
  // up as a class name.
  if (*name == "self") return state.self_class;
  return resolve_class_name(*name, state.annotated_names.annotated, state.annotated_names.known);
}

std::optional<AstExpr> index_field_value(const SyntaxNode& table_constructor) {
  for (syntax::SyntaxElement e : table_constructor.children()) {
    if (!e.is_node() || e.kind() != SyntaxKind::Field) continue;
    syntax::FieldParts parts = syntax::Field::parts(e.as_node());
    // Only the named form counts, not `["__index"] = M`, and the first match wins.
    if (parts.kind == syntax::FieldParts::Kind::Named && parts.key == "__index") return parts.value;
  }
  return std::nullopt;
}

std::optional<std::string> metatable_class(const BindingScanState& state, const std::optional<AstExpr>& expr) {
  if (!expr) return std::nullopt;
  // An inline metatable speaks through its `__index` alone: `{ __index = Foo }` gives Foo's class,
  // and a table without that field gives none.
  if (expr->kind() == AstExpr::Kind::TableConstructor) {
    auto index = index_field_value(expr->node());
    if (!index) return std::nullopt;
    return class_of_name_expr(state, *index);
  }
  auto name = single_name_of_expr(*expr);
  if (!name) return std::nullopt;
  // The nearest knowledge comes first: an `__index` seen earlier in this body, then the name as a
  // class itself, then an `__index` set by the file's own statements. So `setmetatable(o, mt)`
  // follows the body's `mt.__index = Foo` even when the file's map has another class for `mt`.
  if (auto it = state.index_classes.find(*name); it != state.index_classes.end()) return it->second;
  if (auto cls = class_of_name_expr(state, *expr)) return cls;
  if (auto it = state.file_index_classes.find(*name); it != state.file_index_classes.end()) return it->second;
  return std::nullopt;
}

std::optional<std::vector<AstExpr>> setmetatable_arguments(const SyntaxNode& call) {
  if (call.kind() != SyntaxKind::FunctionCall) return std::nullopt;
  auto callee = call.call_target();
  if (!callee) return std::nullopt;
  if (auto name = name_ref_text(*callee)) {
    if (*name != "setmetatable") return std::nullopt;
  } else {
    std::vector<std::string> path = callee->static_path();
    if (path.size() != 1 || path[0] != "setmetatable") return std::nullopt;
  }
  auto args = call.call_arguments();
  // An empty vector still means a `setmetatable` call, unlike nullopt, so callers must test for
  // emptiness before reading the first argument.
  if (!args) return std::vector<AstExpr>{};
  return args->child_expressions();
}

void bind_assigned_value(BindingScanState& state, std::string_view name, const AstExpr& value,
                         const SyntaxNode& statement, const SyntaxNode& block, std::uint64_t index) {
  // A new value ends what was known of the name, but the old constructor is kept aside for `t =
  // setmetatable(t, M)`. There the entry for `t` is already erased when the argument is read, and
  // `old` supplies the table.
  std::optional<PendingTable> old;
  if (auto it = state.pending_tables.find(name); it != state.pending_tables.end()) {
    old = std::move(it->second);
    state.pending_tables.erase(it);
  }
  if (auto it = state.index_classes.find(name); it != state.index_classes.end()) state.index_classes.erase(it);

  if (value.kind() == AstExpr::Kind::TableConstructor) {
    if (auto index_value = index_field_value(value.node())) {
      // Done after the erase above, so `mt = { __index = Foo }` replaces the old class of `mt`
      // instead of losing the new one.
      if (auto cls = class_of_name_expr(state, *index_value)) state.index_classes.insert_or_assign(std::string(name), *cls);
    }
    // The site is stored with the table, so that a later `setmetatable` on the name can count from
    // this statement.
    state.pending_tables.insert_or_assign(std::string(name),
                                          PendingTable{value.node(), current_site(state, block, index)});
  } else if (value.kind() == AstExpr::Kind::Call) {
    // Any other call gives nullopt and falls through to the class annotation check below.
    if (auto args = setmetatable_arguments(value.node())) {
      // The statement's annotations win over the class that the metatable implies.
      std::optional<std::string> cls = annotated_instance_class(state, statement, value);
      if (!cls) {
        std::optional<AstExpr> metatable;
        if (args->size() > 1) metatable = (*args)[1];
        cls = metatable_class(state, metatable);
      }
      std::optional<SyntaxNode> table;
      if (!args->empty()) {
        const AstExpr& instance = (*args)[0];
        if (instance.kind() == AstExpr::Kind::TableConstructor) {
          table = instance.node();
        } else if (auto m = single_name_of_expr(instance)) {
          if (*m == name) {
            if (old) table = old->table;
          } else if (auto it = state.pending_tables.find(*m); it != state.pending_tables.end()) {
            table = it->second.table;
          }
        }
      }
      push_self_binding(state, name, std::move(cls), table, current_site(state, block, index),
                        BindingOrigin::Setmetatable);
      // Returning here keeps a statement with a class annotation from being bound a second time
      // below.
      return;
    }
  }
  // Parameters count as locals too, since the creator seeds them; an annotated global gets no
  // binding here.
  if (state.local_names.contains(name)) {
    push_self_binding(state, name, declared_known_class(statement, state.known_classes), std::nullopt,
                      current_site(state, block, index), BindingOrigin::ClassAnnotation);
  }
}

void bind_instance_name(BindingScanState& state, std::string_view name, std::optional<std::string> class_name,
                        const SyntaxNode& block, std::uint64_t index) {
  // Binds from the constructor's statement, not from this call. With `local t = {}` as statement
  // 0, `t.x = 1` as 1 and `setmetatable(t, M)` as 2, the site index is 0, so the assignment in
  // between still counts as a field.
  if (auto it = state.pending_tables.find(name); it != state.pending_tables.end()) {
    push_self_binding(state, name, std::move(class_name), it->second.table, it->second.site,
                      BindingOrigin::Setmetatable);
    return;
  }
  // Without a known constructor, only what follows this call belongs to the instance.
  push_self_binding(state, name, std::move(class_name), std::nullopt, current_site(state, block, index),
                    BindingOrigin::Setmetatable);
}

void push_self_binding(BindingScanState& state, std::string_view name, std::optional<std::string> class_name,
                       std::optional<SyntaxNode> table_node, SitePath site, BindingOrigin origin) {
  // Callers hand over the result of a class lookup unchecked and rely on this test to discard
  // failures.
  if (!class_name) return;
  state.bindings.push_back(SelfBinding{std::move(*class_name), std::string(name), std::move(site), state.self_class,
                                       state.body_block, state.annotated_node, table_node, origin});
}

}  // namespace orvane::engine::annotations

// Expression queries over the IR: symbol paths, tables, setmetatable targets.
#include "engine/analysis/expr_queries.hpp"

#include <algorithm>

#include "engine/analysis/chain_guard.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis {

namespace {

// The expression a transparent view wraps (same-as, non-nil, truthy, class narrowing).
std::optional<ExprId> view_inner(const Expr& e) {
  // NarrowByType is not among these kinds, so expr_is_symbol_path stops at one, while
  // expr_symbol_path steps through it in a branch of its own.
  switch (e.kind()) {
    case ExprKind::SameAs: return e.as<Expr::SameAs>()->inner;
    case ExprKind::NonNilView: return e.as<Expr::NonNilView>()->inner;
    case ExprKind::TruthyView: return e.as<Expr::TruthyView>()->inner;
    case ExprKind::ClassNarrow: return e.as<Expr::ClassNarrow>()->inner;
    default: return std::nullopt;
  }
}

// The version a SymbolRef reads, or nullptr when its position is past the list.
const SymbolVersion* referenced_version_or_null(const AnalysisData& data, const Expr::SymbolRef& ref) {
  const Symbol& s = data.symbol(ref.symbol);
  // Positions count from 0, so with two versions only 0 and 1 give a pointer.
  return ref.version < s.versions.size() ? &s.versions[ref.version] : nullptr;
}

}  // namespace

// Walks from the outermost access towards the root and drops the field names: for a.b.c it goes
// from c to b to a and answers the symbol of a. A bracket index on the way ends the walk with
// none, unlike in expr_symbol_path.
std::optional<SymbolIndex> expr_is_symbol_path(const AnalysisData& data, ExprId expr) {
  ChainGuard guard;
  ExprId current = expr;
  while (guard.visit(current)) {
    const Expr& e = data.expr(current);
    if (const auto* ref = e.as<Expr::SymbolRef>()) return ref->symbol;
    if (auto inner = view_inner(e)) {
      current = *inner;
    } else if (const auto* field = e.as<Expr::FieldAccess>()) {
      current = field->receiver;
    } else if (const auto* merge = e.as<Expr::BranchMerge>()) {
      if (merge->sources.empty()) return std::nullopt;
      // Only the first source is followed, so the other branches may have a different root that
      // the answer does not show.
      current = merge->sources.front();
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Stricter than expr_is_symbol_path about merges, which give none here, and wider about bracket
// indexes and type narrowing, which it accepts.
std::optional<SymbolPath> expr_symbol_path(const AnalysisData& data, ExprId expr) {
  ChainGuard guard;
  std::vector<std::string> names;
  ExprId current = expr;
  while (guard.visit(current)) {
    const Expr& e = data.expr(current);
    if (const auto* ref = e.as<Expr::SymbolRef>()) {
      // The walk meets the outermost name first: a.b.c collects c, then b, and the reversal gives
      // the root-first order b, c that SymbolPath promises.
      std::reverse(names.begin(), names.end());
      return SymbolPath{ref->symbol, std::move(names)};
    }
    if (auto inner = view_inner(e)) {
      current = *inner;
    } else if (const auto* by_type = e.as<Expr::NarrowByType>()) {
      current = by_type->inner;
    } else if (const auto* field = e.as<Expr::FieldAccess>()) {
      names.push_back(field->name);
      current = field->receiver;
    } else if (const auto* index = e.as<Expr::BracketIndex>()) {
      if (index->key_name) {
        names.push_back(*index->key_name);
      } else {
        // t[k] with k a variable has the component k.
        const auto* key = data.expr(index->key).as<Expr::SymbolRef>();
        // The component is the variable's name, not its value. A key that is no symbol, or a
        // symbol without a text name, leaves the whole path without an answer rather than with a
        // gap.
        const std::string* key_name = key ? data.symbol(key->symbol).name.text() : nullptr;
        if (!key_name) return std::nullopt;
        names.push_back(*key_name);
      }
      current = index->receiver;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<ExprId> setmetatable_call_target(const AnalysisData& data, ExprId expr) {
  const auto* call = data.expr(expr).as<Expr::Call>();
  const std::optional<FunctionIndex> setmetatable = data.store().setmetatable_func_idx;
  // setmetatable returns its first argument as its first result, so only result 0 can stand for
  // that argument. Without a known setmetatable in the store no call qualifies.
  if (!call || call->result_index != 0 || !setmetatable) return std::nullopt;
  const auto* ref = data.expr(call->callee).as<Expr::SymbolRef>();
  // The callee and up to seven local aliases.
  for (int step = 0; ref && step < 8; ++step) {
    const SymbolVersion* version = referenced_version_or_null(data, *ref);
    if (!version) return std::nullopt;
    // A global ends the alias walk either way. It is compared by function index, not by its name,
    // so a global that resolves to another function gives none.
    if (ref->symbol.is_global()) {
      if (!version->resolved || !(*version->resolved == core::ValueType::function(*setmetatable)))
        return std::nullopt;
      if (call->args.empty()) return std::nullopt;
      return call->args[0];
    }
    if (!version->source) return std::nullopt;
    // With `local s = setmetatable` and the call s(t, mt), step 0 moves from the local s to its
    // source, and step 1 finds the global and answers t. A source that is no symbol reference
    // makes `ref` null, which ends the loop.
    ref = data.expr(*version->source).as<Expr::SymbolRef>();
  }
  return std::nullopt;
}

std::optional<TableIndex> expr_table_id(const AnalysisData& data, ExprId expr, bool follow_calls) {
  ChainGuard guard;
  ExprId current = expr;
  while (guard.visit(current)) {
    const Expr& e = data.expr(current);
    switch (e.kind()) {
      case ExprKind::Constant: return e.as<Expr::Constant>()->type.table_index();
      case ExprKind::SymbolRef: {
        const auto& ref = *e.as<Expr::SymbolRef>();
        const SymbolVersion& version = data.version(ref.symbol, ref.version);
        // The source expression takes precedence over the resolved type. Once it is followed, a
        // dead end answers none and does not come back to `resolved`; name_table_id makes that
        // fallback itself.
        if (version.source) {
          current = *version.source;
          continue;
        }
        return version.resolved ? version.resolved->table_index() : std::nullopt;
      }
      case ExprKind::SameAs:
      case ExprKind::NonNilView:
      case ExprKind::TruthyView:
      // view_inner has a value for exactly these four kinds, which is what allows the unchecked
      // dereference. A kind added to these labels has to be added there too.
      case ExprKind::ClassNarrow: current = *view_inner(e); continue;
      case ExprKind::Call: {
        const auto& call = *e.as<Expr::Call>();
        // This map is read before `follow_calls` is tested, so its calls are followed even when
        // the flag is false. The stored position counts from 0: a value of 1 continues with the
        // second argument, and a call with fewer arguments answers none.
        if (!data.call_returns_argument.empty()) {
          if (auto it = data.call_returns_argument.find(current); it != data.call_returns_argument.end()) {
            if (it->second >= call.args.size()) return std::nullopt;
            current = call.args[it->second];
            continue;
          }
        }
        if (!follow_calls) return std::nullopt;
        // For setmetatable({}, mt) the walk continues at the {} constructor and answers its table.
        auto target = setmetatable_call_target(data, current);
        if (!target) return std::nullopt;
        current = *target;
        continue;
      }
      case ExprKind::TableConstructor: return e.as<Expr::TableConstructor>()->table;
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<TableIndex> name_table_id(const AnalysisData& data, std::string_view name, ScopeIndex scope) {
  const auto symbol = lookup_name(data, SymbolNameRef::name(name), scope);
  if (!symbol) return std::nullopt;
  const SymbolVersion& version = data.version(*symbol, visible_version(data, *symbol, scope));
  if (version.source) {
    // Calls are not followed, so a name set from a setmetatable call usually gets its table from
    // the version's resolved type below.
    if (auto table = expr_table_id(data, *version.source, false)) return table;
  }
  return version.resolved ? version.resolved->table_index() : std::nullopt;
}

std::optional<TableIndex> enclosing_method_owner_table(const AnalysisData& data, const syntax::SyntaxNode& node) {
  using syntax::SyntaxKind;
  // Goes outwards from the node, so the innermost function with a dotted or method name is tried
  // first.
  for (auto ancestor = node.parent(); ancestor; ancestor = ancestor->parent()) {
    if (ancestor->kind() != SyntaxKind::FunctionDefinition) continue;
    // A dotted or method name (A.b, A:b, A.b.c); plain and anonymous functions are passed over.
    auto name_node = ancestor->child_node_of_kind(SyntaxKind::DotAccess);
    if (!name_node) continue;
    std::optional<syntax::SyntaxToken> first;
    std::size_t segments = 0;
    for (syntax::SyntaxElement child : name_node->children()) {
      if (!child.is_token() || child.kind() != SyntaxKind::Name) continue;
      // Only the first segment is kept: for A.b.c the table of A is wanted, and the other segments
      // merely show that the name is not plain.
      if (!first) first = child.as_token();
      ++segments;
    }
    if (segments <= 1) continue;
    if (!first) return std::nullopt;
    // The root name is looked up from where the definition writes it, not from the position of
    // `node`.
    const auto scope = innermost_scope_at(data, first->text_range().start);
    if (!scope) return std::nullopt;
    const auto symbol = lookup_name(data, SymbolNameRef::name(first->text()), *scope);
    if (!symbol) return std::nullopt;
    const Symbol& s = data.symbol(*symbol);
    if (s.versions.empty()) return std::nullopt;
    // The last version is the one read. If it holds no table the search goes on to the next
    // enclosing function, whereas a missing scope, symbol or version ends it.
    if (const auto& resolved = s.versions.back().resolved) {
      if (auto table = resolved->table_index()) return table;
    }
  }
  return std::nullopt;
}

std::uint8_t nil_check_state(const AnalysisData& data, ExprId expr, ScopeIndex scope, TextSize pos) {
  // Both walks must accept the expression. A path with a bracket index or a type narrowing
  // therefore answers 0 here, though the overload below takes such a path when given one directly.
  if (!expr_is_symbol_path(data, expr)) return 0;
  return nil_check_state(data, expr_symbol_path(data, expr), scope, pos);
}

std::uint8_t nil_check_state(const AnalysisData& data, const std::optional<SymbolPath>& path, ScopeIndex scope,
                             TextSize pos) {
  if (!path) return 0;
  const ScopeFacts& facts = data.facts;
  // A path with fields knows only 0 and 1; state 2 is reserved for a bare symbol.
  if (!path->names.empty()) return facts.path_non_nil_at(data.scopes, path->root, path->names, scope, pos) ? 1 : 0;
  // Tested before the facts, since a fact about the value held before a reassignment says nothing
  // about the new one.
  if (facts.reassigned_since_facts_at(data.scopes, path->root, scope, pos)) return 0;
  // Truthy is the stronger fact and goes first: false is non-nil but not truthy, so the reverse
  // order could report 1 where 2 is known.
  if (facts.truthy_at(data.scopes, path->root, scope, pos)) return 2;
  if (facts.non_nil_at(data.scopes, path->root, scope, pos)) return 1;
  return 0;
}

}  // namespace orvane::engine::analysis

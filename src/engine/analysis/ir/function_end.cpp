// The end of a function body: implicit nil return, widened returns, inferred overloads.
#include "engine/analysis/ir/function_end.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/analysis/ir/never_returns.hpp"
#include "engine/analysis/syntax_walks.hpp"
#include "engine/analysis/versions.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::ir {

using core::ValueType;

namespace {

// Return statements in source order: the slot versions of one statement share its DefNode.
using StatementKey = std::tuple<TextSize, TextSize, std::uint64_t>;
StatementKey key_of(const DefNode& def) {
  return {def.start, def.end, def.node_id ? std::uint64_t{def.node_id->value()} + 1 : 0};
}

const SymbolName::FunctionRet* return_slot(const AnalysisContext& ctx, SymbolIndex symbol) {
  return ctx.symbol(symbol).name.function_ret();
}

const SymbolVersion& first_version(const AnalysisContext& ctx, SymbolIndex symbol) {
  const Symbol& s = ctx.symbol(symbol);
  if (s.versions.empty()) platform::invariant_stop("symbol must have at least one version");
  return s.versions.front();
}

// A lone `return f()` or `return ...` takes as many values as the widest return statement.
void widen_single_returns(AnalysisContext& ctx, FunctionIndex function) {
  // The widest group has at most one slot per return symbol: one symbol widens nothing.
  // The loop below reads the list; only the widening after it appends to the record.
  const std::vector<SymbolIndex>& rets = ctx.function(function).rets;
  if (rets.size() < 2) return;
  std::map<StatementKey, std::vector<std::pair<std::uint64_t, SymbolIndex>>> groups;
  for (const SymbolIndex r : rets) {
    const SymbolName::FunctionRet* slot = return_slot(ctx, r);
    if (!slot || ctx.symbol(r).versions.empty()) continue;
    groups[key_of(first_version(ctx, r).def)].emplace_back(slot->index, r);
  }
  std::size_t width = 0;
  for (const auto& [key, pairs] : groups) width = std::max(width, pairs.size());
  if (width < 2) return;
  for (const auto& [key, pairs] : groups) {
    if (pairs.size() != 1 || pairs.front().first != 0) continue;
    const SymbolIndex r = pairs.front().second;
    const SymbolVersion& first = first_version(ctx, r);
    if (!first.source) continue;
    const DefNode def = first.def;
    const ScopeIndex scope = ctx.symbol(r).scope;
    const Expr source = ctx.expr(*first.source);
    for (std::size_t i = 1; i < width; ++i) {
      Expr widened;
      if (const Expr::Call* call = source.as<Expr::Call>()) {
        Expr::Call copy = *call;
        copy.result_index = call->result_index + static_cast<std::uint32_t>(i);
        copy.as_statement = false;
        widened = std::move(copy);
      } else if (const Expr::VarargValue* vararg = source.as<Expr::VarargValue>()) {
        widened = Expr::VarargValue{vararg->index + i, vararg->file_level};
      } else {
        break;
      }
      const ExprId id = ctx.push_expr(std::move(widened));
      const SymbolIndex slot = declare_symbol(ctx, SymbolName::function_ret(function, i), scope, def).first;
      set_last_version_def(ctx.symbols, slot, id);
      std::vector<SymbolIndex>& list = ctx.function_mut(function).rets;
      if (std::find(list.begin(), list.end(), slot) == list.end()) list.push_back(slot);
    }
  }
}

struct ReturnEntry {
  ValueType type;
  std::optional<ExprId> expr;
};

ReturnEntry entry_of(const AnalysisContext& ctx, ExprId id) {
  if (const Expr::Constant* constant = ctx.expr(id).as<Expr::Constant>()) {
    const ValueType& t = constant->type;
    switch (t.kind()) {
      case core::TypeKind::Nil:
        return {ValueType::nil(), std::nullopt};
      case core::TypeKind::Boolean:
        return {ValueType::boolean(t.boolean_value()), std::nullopt};
      case core::TypeKind::Number:
      case core::TypeKind::NumberLiteral:
        return {ValueType::number(), std::nullopt};
      case core::TypeKind::String:
        return {ValueType::string(), std::nullopt};
      default:
        break;
    }
  }
  return {ValueType::any(), id};
}

// Differently shaped return statements become return-only overloads; parameters
// returned unchanged become generics.
void infer_return_overloads(AnalysisContext& ctx, FunctionIndex function) {
  {
    const Function& f = ctx.function(function);
    if (f.has_vararg_return || f.explicit_void_return) return;
    for (const core::ResolvedOverload& o : f.overloads)
      if (o.is_return_only) return;
  }
  const std::vector<SymbolIndex>& rets = ctx.function(function).rets;
  const bool implicit_nil = ctx.function(function).implicit_nil_return;
  // Each sourced slot version joins one group: fewer than two of them (with the implicit
  // nil) make fewer than two groups, and no group map is built.
  std::size_t sourced = implicit_nil ? 1 : 0;
  for (std::size_t i = 0; i < rets.size() && sourced < 2; ++i) {
    if (rets[i].is_global() || !return_slot(ctx, rets[i])) continue;
    for (const SymbolVersion& v : ctx.symbol(rets[i]).versions) sourced += v.source ? 1 : 0;
  }
  if (sourced < 2) return;
  std::map<StatementKey, std::vector<std::pair<std::uint64_t, ExprId>>> groups;
  for (const SymbolIndex r : rets) {
    if (r.is_global()) continue;
    const SymbolName::FunctionRet* slot = return_slot(ctx, r);
    if (!slot) continue;
    for (const SymbolVersion& v : ctx.symbol(r).versions)
      if (v.source) groups[key_of(v.def)].emplace_back(slot->index, *v.source);
  }
  if (groups.size() + (implicit_nil ? 1 : 0) < 2) return;

  std::vector<std::vector<ReturnEntry>> lists;
  std::size_t width = 0;
  for (auto& [key, pairs] : groups) {
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ReturnEntry> list;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (pairs[i].first != i) return;
      list.push_back(entry_of(ctx, pairs[i].second));
    }
    width = std::max(width, list.size());
    lists.push_back(std::move(list));
  }
  if (width < 2) return;
  for (std::vector<ReturnEntry>& list : lists) list.resize(width, ReturnEntry{ValueType::nil(), std::nullopt});
  if (implicit_nil) lists.emplace_back(width, ReturnEntry{ValueType::nil(), std::nullopt});

  // Generic names for parameters returned as they came in.
  const Function& f = ctx.function(function);
  std::set<std::string> taken;
  for (const GenericParam& g : f.generics) taken.insert(g.name);
  std::map<SymbolIndex, std::string> named;
  std::size_t counter = 1;
  for (std::vector<ReturnEntry>& list : lists) {
    for (ReturnEntry& entry : list) {
      if (!entry.expr) continue;
      const Expr::SymbolRef* ref = ctx.expr(*entry.expr).as<Expr::SymbolRef>();
      if (!ref || ref->version != 0) continue;
      const auto position = std::find(f.args.begin(), f.args.end(), ref->symbol);
      if (position == f.args.end()) continue;
      const auto index = static_cast<std::size_t>(position - f.args.begin());
      if (index < f.param_annotations.size() && !f.param_annotations[index].is_simple("")) continue;
      auto [it, fresh] = named.try_emplace(ref->symbol);
      if (fresh) {
        do {
          it->second = "T" + std::to_string(counter++);
        } while (taken.contains(it->second));
      }
      entry = ReturnEntry{ValueType::type_variable(it->second), std::nullopt};
    }
  }
  for (const auto& [param, name] : named) {
    Function& mut = ctx.function_mut(function);
    mut.generics.push_back(GenericParam{name, std::nullopt});
    mut.generic_constraints_raw.push_back(GenericConstraintText{name, std::nullopt});
    ctx.symbol_mut(param).versions.front().resolved = ValueType::type_variable(name);
  }

  struct Shape {
    std::vector<ValueType> types;
    std::vector<std::vector<ExprId>> exprs;
  };
  std::vector<Shape> shapes;
  for (const std::vector<ReturnEntry>& list : lists) {
    std::vector<ValueType> types;
    for (const ReturnEntry& e : list) types.push_back(e.type);
    auto same = std::find_if(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.types == types; });
    if (same == shapes.end()) {
      Shape shape{std::move(types), std::vector<std::vector<ExprId>>(list.size())};
      for (std::size_t p = 0; p < list.size(); ++p)
        if (list[p].expr) shape.exprs[p].push_back(*list[p].expr);
      shapes.push_back(std::move(shape));
      continue;
    }
    for (std::size_t p = 0; p < list.size(); ++p) {
      std::vector<ExprId>& at = same->exprs[p];
      if (list[p].expr && std::find(at.begin(), at.end(), *list[p].expr) == at.end()) at.push_back(*list[p].expr);
    }
  }
  if (shapes.size() < 2) return;
  for (Shape& shape : shapes) {
    Function& mut = ctx.function_mut(function);
    core::ResolvedOverload overload;
    overload.returns = shape.types;
    overload.is_return_only = true;
    mut.overloads.push_back(std::move(overload));
    const std::uint64_t index = mut.overloads.size() - 1;
    ctx.ir_state.inferred_overload_functions.insert(function);
    for (std::size_t p = 0; p < shape.exprs.size(); ++p)
      if (!shape.exprs[p].empty())
        ctx.ir_state.pending_overload_returns.push_back(
            PendingReturnEntry{std::move(shape.exprs[p]), {}, function, index, p});
  }
}

}  // namespace

void finish_function(AnalysisContext& ctx, FunctionIndex function, const syntax::SyntaxNode& body, ScopeIndex) {
  if (!block_always_exits(body, call_never_returns_at(ctx))) ctx.function_mut(function).implicit_nil_return = true;
  if (function.is_global() || !ctx.function(function).return_annotations.empty()) return;
  widen_single_returns(ctx, function);
  if (ctx.ir_state.correlated_return_overloads) infer_return_overloads(ctx, function);
}

}  // namespace orvane::engine::analysis::ir

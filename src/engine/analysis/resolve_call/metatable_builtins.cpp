// The built-in rules of `setmetatable` and `getmetatable`: the metatable, index table,
// class name and call function a metatable gives its targets, and the type of the call.
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/narrowing_views.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

using core::TypeKind;

std::optional<FunctionIndex> function_of(const ValueType& t) {
  return t.is(TypeKind::Function) ? t.function_index() : std::nullopt;
}

// Looks at the type itself only: a union that contains a table gives none here, unlike in
// table_of_type.
std::optional<TableIndex> table_id(const ValueType& t) {
  return t.is(TypeKind::Table) ? t.table_index() : std::nullopt;
}

// The type of the value a named field of the table holds, or none.
std::optional<ValueType> field_value_type(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  const FieldInfo* field = find_field(ctx, table, name);
  if (!field) return std::nullopt;
  // The id is copied out first, so the field pointer is no longer needed once resolving may have
  // changed the records.
  const ExprId value = field->value_expr;
  return resolve::resolve_expr(ctx, value);
}

// The tables the first argument denotes: itself, or the table members of a union.
std::vector<TableIndex> setmetatable_targets(const ValueType& t) {
  std::vector<TableIndex> targets;
  if (const auto id = table_id(t)) {
    targets.push_back(*id);
  } else if (t.is(TypeKind::Union)) {
    // Members that are not tables are passed over, so Table|nil yields one target. A union nested
    // in the union is not opened.
    for (const ValueType& m : t.members()) {
      if (const auto id = table_id(m)) targets.push_back(*id);
    }
  }
  return targets;
}

// The first parameter of a function as an own symbol with versions, or none.
std::optional<SymbolIndex> own_first_param(const AnalysisContext& ctx, FunctionIndex function) {
  const Function& f = ctx.function(function);
  // Callers write a type to the symbol found here, so a shared one is refused. The check for
  // versions below lets them call versions.front() without testing again.
  if (f.args.empty() || f.args.front().is_global()) return std::nullopt;
  if (ctx.symbol(f.args.front()).versions.empty()) return std::nullopt;
  return f.args.front();
}

// What the metatable tells one own target: its metatable, index table, class name and
// call function.
void apply_metatable(AnalysisContext& ctx, TableIndex target, TableIndex metatable,
                     const std::optional<ValueType>& index_type) {
  // A later setmetatable call replaces the metatable, while the name and call signature set
  // further down are filled only when still missing.
  ctx.table_mut(target).extends = metatable;
  if (index_type) {
    if (const std::optional<TableIndex> x = table_of_type(ctx, *index_type)) {
      // The name is copied before table_mut is called, so no reference into one table is held
      // while another is opened for writing.
      std::optional<std::string> name = ctx.table(*x).name;
      TableInfo& t = ctx.table_mut(target);
      t.base = *x;
      if (!t.name) t.name = std::move(name);
    }
  }
  // The name is sought in a fixed order: the target's own, the index table's, the metatable's, and
  // last the class an __index function reads from.
  if (!ctx.table(target).name) {
    std::optional<std::string> name = ctx.table(metatable).name;
    ctx.table_mut(target).name = std::move(name);
  }
  if (!ctx.table(target).name && index_type) {
    if (const std::optional<TableIndex> y = index_function_class(ctx, *index_type)) {
      std::optional<std::string> name = ctx.table(*y).name;
      TableInfo& t = ctx.table_mut(target);
      t.name = std::move(name);
      // The class behind an __index function is the weaker source, so it never replaces a base
      // taken from the index type above.
      if (!t.base) t.base = *y;
    }
  }
  // Must follow the steps that set base, because the adoption reads its index table from there and
  // does nothing without one.
  adopt_index_table_fields(ctx, target);
  // The first call signature stays. Leaving here also skips the typing of self, so a repeated call
  // does not touch that parameter.
  if (ctx.table(target).call_signature) return;
  const std::optional<FunctionIndex> cf = call_metamethod(ctx, metatable);
  if (!cf) return;
  TableInfo& t = ctx.table_mut(target);
  t.call_signature = *cf;
  t.call_via_metamethod = true;
  // The `self` of the `__call` function is the table.
  if (const std::optional<SymbolIndex> self = own_first_param(ctx, *cf)) {
    SymbolVersion& first = ctx.symbol_mut(*self).versions.front();
    if (!first.resolved) first.resolved = ValueType::table(target);
  }
}

}  // namespace

// The result is the type of the first argument; what the metatable adds is written into the tables
// that type refers to. A first argument without any table gives none, while a missing or
// unresolved metatable still gives the type, with no table changed.
std::optional<ValueType> setmetatable_rule(AnalysisContext& ctx, std::span<const ExprId> args) {
  if (args.empty()) return std::nullopt;
  std::optional<ValueType> t = resolve::resolve_expr(ctx, args[0]);
  if (!t) return std::nullopt;
  const std::vector<TableIndex> targets = setmetatable_targets(*t);
  if (targets.empty()) return std::nullopt;
  if (args.size() < 2) return t;
  const std::optional<ValueType> m = resolve::resolve_expr(ctx, args[1]);
  const std::optional<TableIndex> mt = m ? table_id(*m) : std::nullopt;
  if (!mt) return t;
  // Resolved once, before any target is written, and shared by all targets.
  const std::optional<ValueType> index_type = index_metamethod_type(ctx, *mt);
  for (TableIndex target : targets) {
    // Shared tables are never written by a file.
    if (!target.is_global()) apply_metatable(ctx, target, *mt, index_type);
  }
  // The loop types an untyped self as the first target alone, since later targets find it already
  // resolved. For targets A and B sharing one __call function, self is A after the loop and
  // becomes the union A|B here.
  if (targets.size() > 1) {
    if (const std::optional<FunctionIndex> cf = ctx.table(targets.front()).call_signature) {
      if (const std::optional<SymbolIndex> self = own_first_param(ctx, *cf)) {
        std::vector<ValueType> members;
        members.reserve(targets.size());
        for (TableIndex target : targets) members.push_back(ValueType::table(target));
        ctx.symbol_mut(*self).versions.front().resolved = ValueType::union_of(std::move(members));
      }
    }
  }
  return t;
}

// Reads the metatable that setmetatable_rule has stored so far, so the answer depends on that rule
// having run first. A union argument gives none, even if it has table members.
std::optional<ValueType> getmetatable_result(AnalysisContext& ctx, std::span<const ExprId> args) {
  if (args.empty()) return std::nullopt;
  const std::optional<ValueType> t = resolve::resolve_expr(ctx, args[0]);
  const std::optional<TableIndex> x = t ? table_id(*t) : std::nullopt;
  if (!x) return std::nullopt;
  return ValueType::table(ctx.table(*x).extends);
}

std::optional<ValueType> index_metamethod_type(AnalysisContext& ctx, TableIndex table) {
  return field_value_type(ctx, table, "__index");
}

std::optional<FunctionIndex> call_metamethod(AnalysisContext& ctx, TableIndex table) {
  const std::optional<ValueType> t = field_value_type(ctx, table, "__call");
  if (!t) return std::nullopt;
  if (const auto f = function_of(*t)) return f;
  // The first function among the members wins. Members that are themselves unions are not
  // searched.
  if (t->is(TypeKind::Union) || t->is(TypeKind::Intersection)) {
    for (const ValueType& m : t->members()) {
      if (const auto f = function_of(m)) return f;
    }
  }
  return std::nullopt;
}

std::optional<TableIndex> table_of_type(AnalysisContext& ctx, const ValueType& type) {
  const ValueType* t = &type;
  // Only the wrapper kinds go round again, each time with their inner type; every other case
  // returns. Their break leaves the switch, not the loop.
  while (true) {
    switch (t->kind()) {
      case TypeKind::Table: return t->table_index();
      case TypeKind::Union:
        for (const ValueType& m : t->members()) {
          if (const auto id = table_id(m)) return id;
        }
        return std::nullopt;
      // An __index function counts as the table its first return annotation names. Without
      // annotations it gives none here, and index_function_class looks at the return statements
      // instead.
      case TypeKind::Function: {
        const auto f = t->function_index();
        if (!f) return std::nullopt;
        const Function& fn = ctx.function(*f);
        if (fn.return_annotations.empty()) return std::nullopt;
        return table_id(fn.return_annotations.front());
      }
      case TypeKind::OpaqueAlias:
      case TypeKind::Secret:
      case TypeKind::CaseInsensitive: t = &t->inner(); break;
      default: return std::nullopt;
    }
  }
}

// Finds the class from the function's return values: for a body with return Class[key], the
// receiver Class is the answer if it has a name. Annotated functions are left to table_of_type.
std::optional<TableIndex> index_function_class(AnalysisContext& ctx, const ValueType& type) {
  const std::optional<FunctionIndex> f = function_of(type);
  if (!f) return std::nullopt;
  std::vector<SymbolIndex> rets;
  {
    const Function& fn = ctx.function(*f);
    if (!fn.return_annotations.empty()) return std::nullopt;
    // The list is copied because resolve_expr in the loop may add records while the returns are
    // still being walked.
    rets = fn.rets;
  }
  for (SymbolIndex ret : rets) {
    if (ret.is_global()) continue;
    const Symbol& symbol = ctx.symbol(ret);
    if (symbol.versions.empty()) continue;
    std::optional<ExprId> source = symbol.versions.back().source;
    if (!source || source->is_global()) continue;
    // Takes off one view only; a second view beneath it is neither kind of access below, so that
    // return is skipped.
    if (const std::optional<ExprId> inner = narrowing_view_inner(ctx.expr(*source))) {
      if (inner->is_global()) continue;
      source = inner;
    }
    const Expr& e = ctx.expr(*source);
    std::optional<ExprId> receiver;
    if (const auto* access = e.as<Expr::FieldAccess>()) receiver = access->receiver;
    if (const auto* bracket = e.as<Expr::BracketIndex>()) receiver = bracket->receiver;
    if (!receiver) continue;
    const std::optional<ValueType> r = resolve::resolve_expr(ctx, *receiver);
    const std::optional<TableIndex> y = r ? table_id(*r) : std::nullopt;
    // An unnamed receiver does not end the search; the first named one does.
    if (y && ctx.table(*y).name) return y;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::resolve_call

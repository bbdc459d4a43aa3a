// Own fields along a class chain, and the typed version behind a field's values.
#include "engine/analysis/ir/field_owner_queries.hpp"

#include <vector>

#include "engine/analysis/field_lookup.hpp"

namespace orvane::engine::analysis::ir {

// Walks the parents depth first with an explicit stack and stops at the first table that holds the
// name. It reads the field maps directly, which is why overlay fields go unseen.
bool chain_has_own_field(const AnalysisData& data, TableIndex table, std::string_view name) {
  IdSet<TableIndex> visited;
  std::vector<TableIndex> stack{table};
  while (!stack.empty()) {
    const TableIndex current = stack.back();
    stack.pop_back();
    // A table reached twice, through a shared parent or a cycle, is looked at once; without this a
    // cyclic hierarchy would never end.
    if (!visited.insert(current).second) continue;
    const TableInfo& info = data.table(current);
    if (info.fields.contains(name)) return true;
    // The link table is followed one step only: its own fields count, but it is not pushed, so its
    // parents and its own link are not searched.
    if (info.extends && data.table(*info.extends).fields.contains(name)) return true;
    // Parents in declaration order: pushed last to first.
    for (auto it = info.parents.rbegin(); it != info.parents.rend(); ++it) stack.push_back(*it);
  }
  return false;
}

namespace {

bool is_nil_constant(const AnalysisData& data, ExprId expr) {
  const auto* constant = data.expr(expr).as<Expr::Constant>();
  return constant && constant->type.is(core::TypeKind::Nil);
}

// The version with a recorded type a value comes from, through references and views;
// the visited set ends cycles of rewritten expressions.
std::optional<model::VersionKey> typed_origin(const AnalysisData& data, ExprId expr) {
  IdSet<ExprId> visited;
  ExprId current = expr;
  while (visited.insert(current).second) {
    const Expr& e = data.expr(current);
    if (const auto* ref = e.as<Expr::SymbolRef>()) {
      // The nearest typed version wins: if b is untyped and comes from a typed a, the answer is
      // a's version, and a's own source is not looked at.
      const SymbolVersion& version = data.version(ref->symbol, ref->version);
      if (version.resolved) return model::VersionKey{ref->symbol, ref->version};
      if (!version.source) return std::nullopt;
      current = *version.source;
    } else if (const auto* view = e.as<Expr::NonNilView>()) {
      current = view->inner;
    } else if (const auto* same = e.as<Expr::SameAs>()) {
      current = same->inner;
    } else {
      return std::nullopt;
    }
  }
  // Reached only when an expression comes round again, that is, a cycle in which no version has a
  // type.
  return std::nullopt;
}

}  // namespace

std::optional<model::VersionKey> symbol_version_type_of(const AnalysisData& data, TableIndex table,
                                                        std::string_view name) {
  const FieldInfo* field = find_field(data, table, name);
  if (!field) return std::nullopt;
  std::optional<model::VersionKey> found;
  bool any = false;
  auto visit = [&](ExprId value) {
    // Store values and nil constants neither supply a version nor break agreement, so a field set
    // to nil and later to a typed local still yields that local's version.
    if (value.is_global() || is_nil_constant(data, value)) return true;
    const std::optional<model::VersionKey> origin = typed_origin(data, value);
    // One untyped value or a second, different version settles the question as none, whatever the
    // other values say.
    if (!origin || (found && *found != *origin)) return false;
    found = origin;
    any = true;
    return true;
  };
  if (!visit(field->value_expr)) return std::nullopt;
  for (ExprId value : field->other_exprs)
    if (!visit(value)) return std::nullopt;
  return any ? found : std::nullopt;
}

}  // namespace orvane::engine::analysis::ir

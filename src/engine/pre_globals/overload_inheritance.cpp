// Overload inheritance of the stub build: an override copies the overloads of the matching
// ancestor method that replaced a field.
#include "engine/pre_globals/overload_inheritance.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace orvane::engine::pre_globals {

namespace {

// The function that field `name` of the table at `table` holds as a literal.
std::optional<FunctionIndex> overload_field_function(const StubStoreBuilder& builder, TableIndex table,
                                                     std::string_view name) {
  const model::PreResolvedGlobals& store = builder.store;
  // Indexes outside the store are turned away here, before table_at is asked for them.
  if (!table.is_global() || table.position() >= store.tables.len()) return std::nullopt;
  const model::FieldInfo* field = table_at(store.tables, table).fields.find(name);
  if (!field) return std::nullopt;
  const model::Expr* value = store_expr(store.exprs, field->value_expr);
  const auto* literal = value ? value->as<model::Expr::FunctionLiteral>() : nullptr;
  if (!literal) return std::nullopt;
  return literal->function;
}

// Compares the vararg flag, the parameter count and the names in order, not the types: (self, key)
// and (self, value) do not match.
bool overload_params_match(const StubStoreBuilder& builder, FunctionIndex a, FunctionIndex b) {
  const model::PreResolvedGlobals& store = builder.store;
  const model::Function& fa = store.functions.get(a.position());
  const model::Function& fb = store.functions.get(b.position());
  if (fa.is_vararg != fb.is_vararg || fa.args.size() != fb.args.size()) return false;
  for (std::size_t i = 0; i < fa.args.size(); ++i) {
    if (store.symbols.get(fa.args[i].position()).name != store.symbols.get(fb.args[i].position()).name) return false;
  }
  return true;
}

}  // namespace

void inherit_overloads(StubStoreBuilder& builder) {
  if (builder.field_replacing_functions.empty()) return;
  model::PreResolvedGlobals& store = builder.store;
  // Pairs are gathered first and applied afterwards. Sources are field-replacing functions and
  // receivers are not, so no receiver passes on what it has just gained and the order of
  // `function_owners` doesn't affect the result.
  std::vector<std::pair<FunctionIndex, FunctionIndex>> pairs;
  for (const auto& [function, owner] : store.function_owners) {
    if (builder.field_replacing_functions.contains(function)) continue;
    // The owner record counts only while the field still holds this function; if another one has
    // taken its place, nothing is inherited.
    if (overload_field_function(builder, owner.table, owner.member) != function) continue;
    const std::vector<TableIndex>& parents = table_at(store.tables, owner.table).parents;
    for (TableIndex parent : parents) {
      if (!parent.is_global() || parent.position() >= store.tables.len()) continue;
      const std::optional<FunctionIndex> inherited = overload_field_function(builder, parent, owner.member);
      // A parent that lacks the member or holds the same function says nothing, so the search
      // moves on to the next.
      if (!inherited || *inherited == function) continue;
      // The first parent with a different function must have the same parameters. If it doesn't,
      // the search ends, even when a later parent would match.
      if (!overload_params_match(builder, function, *inherited)) break;
      // A matching method that replaced no field is passed over: with parents [A, B], where only
      // B's method replaced a field, the overloads come from B.
      if (builder.field_replacing_functions.contains(*inherited)) {
        pairs.emplace_back(function, *inherited);
        break;
      }
    }
  }
  for (const auto& [function, inherited] : pairs) {
    // Copied by value, since get_mut below may move the function storage. For the same reason
    // `held` is fetched anew in each round.
    const std::vector<core::ResolvedOverload> overloads = store.functions.get(inherited.position()).overloads;
    for (const core::ResolvedOverload& overload : overloads) {
      const std::vector<core::ResolvedOverload>& held = store.functions.get(function.position()).overloads;
      // Skips an overload the function already has, including one added in an earlier round.
      if (std::find(held.begin(), held.end(), overload) != held.end()) continue;
      store.functions.get_mut(function.position()).overloads.push_back(overload);
    }
  }
}

}  // namespace orvane::engine::pre_globals

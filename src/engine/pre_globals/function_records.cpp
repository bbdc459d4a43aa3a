// The records behind a function made from annotations.
#include "engine/pre_globals/function_records.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace orvane::engine::pre_globals {

FunctionScope push_function_scope(Scopes& scopes, std::size_t symbol_count) {
  // Made in its place: a record built aside would be moved in and destroyed.
  const ScopeIndex id = ScopeIndex::global(scopes.len());
  model::Scope& scope = scopes.emplace_back();
  scope.parent = ScopeIndex(0);
  if (symbol_count > 0) scope.symbols.reserve(symbol_count);
  return {id, scope};
}

SymbolIndex push_scope_symbol(Symbols& symbols, model::Scope& scope_record, ScopeIndex scope, model::SymbolName name,
                              std::optional<core::ValueType>&& type, const model::DefNode& def) {
  // Made in its place and filled there (the list's id is its length): no record is moved in
  // and destroyed. The map's key is the copy; the symbol takes the name.
  const SymbolIndex id = SymbolIndex::global(symbols.len());
  scope_record.symbols.insert_or_assign(name, id);
  model::Symbol& symbol = symbols.emplace_back();
  symbol.name = std::move(name);
  symbol.scope = scope;
  symbol.versions.reserve(1);
  model::SymbolVersion& version = symbol.versions.emplace_back();
  version.def = def;
  version.resolved = std::move(type);
  version.scope = scope;
  return id;
}

void apply_return_groups(model::Function& function, const annotations::AnnotationType& tuple_form,
                         const annotations::AnnotationLowering& lower) {
  const std::vector<annotations::ty::Tuple> groups = annotations::collect_members(tuple_form);
  annotations::ReturnGroupSummary summary = annotations::convert_annotation_signatures(groups, lower);
  function.return_annotations = std::move(summary.position_types);
  function.return_annotations_raw = std::move(summary.position_annotations);
  function.return_labels = std::move(summary.position_names);
  for (core::ResolvedOverload& group : summary.group_overloads) function.overloads.push_back(std::move(group));
  function.has_vararg_return = std::any_of(groups.begin(), groups.end(), [](const annotations::ty::Tuple& g) {
    return !g.positions.empty() && g.positions.back().typ.kind() == annotations::AnnotationKind::VarArgs;
  });
}

core::ValueType with_nil(core::ValueType type) {
  return core::ValueType::union_pair(std::move(type), core::ValueType::nil());
}

}  // namespace orvane::engine::pre_globals

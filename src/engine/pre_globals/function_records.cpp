// The records behind a function made from annotations.
#include "engine/pre_globals/function_records.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace orvane::engine::pre_globals {

ScopeIndex push_function_scope(Scopes& scopes, std::size_t symbol_count) {
  model::Scope scope;
  scope.parent = ScopeIndex(0);
  if (symbol_count > 0) scope.symbols.reserve(symbol_count);
  return ScopeIndex::global(scopes.push(std::move(scope)));
}

SymbolIndex push_scope_symbol(Symbols& symbols, model::Scope& scope_record, ScopeIndex scope, model::SymbolName name,
                              std::optional<core::ValueType> type, const model::DefNode& def) {
  // Made in place, in the list: a function's symbols are many, the version is large, and a
  // short name's move copies its bytes. The one slot is reserved first, as the growth path
  // would size it, without that path's moves.
  const SymbolIndex id = SymbolIndex::global(symbols.push(model::Symbol{}));
  model::Symbol& symbol = symbols.get_mut(id.position());
  // The map's key is the copy and the symbol takes the name itself: a copy assigned over the
  // empty name would be made aside and moved in.
  scope_record.symbols.insert_or_assign(name, id);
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

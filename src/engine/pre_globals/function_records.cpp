// The records behind a function made from annotations.
#include "engine/pre_globals/function_records.hpp"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

namespace orvane::engine::pre_globals {

ScopeIndex push_function_scope(Scopes& scopes, std::size_t symbol_count) {
  model::Scope scope;
  scope.parent = ScopeIndex(0);
  if (symbol_count > 0) scope.symbols.reserve(symbol_count);
  return ScopeIndex::global(scopes.push(std::move(scope)));
}

SymbolIndex push_scope_symbol(Symbols& symbols, Scopes& scopes, ScopeIndex scope, model::SymbolName name,
                              std::optional<core::ValueType> type, const model::DefNode& def) {
  model::Symbol symbol;
  symbol.name = name;
  symbol.scope = scope;
  // Made in place: a function's symbols are many and the version is large. The one slot is
  // reserved first, as the growth path would size it, without that path's moves.
  symbol.versions.reserve(1);
  model::SymbolVersion& version = symbol.versions.emplace_back();
  version.def = def;
  version.resolved = std::move(type);
  version.scope = scope;
  const SymbolIndex id = SymbolIndex::global(symbols.push(std::move(symbol)));
  scopes.get_mut(scope.position()).symbols.insert_or_assign(std::move(name), id);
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

namespace {

// Members union building keeps exactly as they are: no literal or index a plain member of the
// same kind absorbs, no boolean it merges, no secret, Any or nested union.
bool kept_as_is(const core::ValueType& m) {
  using core::TypeKind;
  switch (m.kind()) {
    case TypeKind::String:
    case TypeKind::Table: return m.is_plain();
    case TypeKind::Any:
    case TypeKind::Boolean:
    case TypeKind::Union:
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive:
    case TypeKind::NumberLiteral: return false;
    default: return true;
  }
}

// A union that union building with nil returns unchanged: it has nil and distinct members
// that are all kept as they are.
bool admits_nil_already(const core::ValueType& type) {
  const std::span<const core::ValueType> members = type.members();
  constexpr std::size_t kPairwiseLimit = 8;
  if (members.size() < 2 || members.size() > kPairwiseLimit) return false;
  bool nil = false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!kept_as_is(members[i])) return false;
    nil |= members[i].is(core::TypeKind::Nil);
    for (std::size_t j = 0; j < i; ++j)
      if (members[j].eq(members[i])) return false;
  }
  return nil;
}

core::ValueType pair_of(core::ValueType first, core::ValueType second) {
  std::vector<core::ValueType> pair;
  pair.reserve(2);
  pair.push_back(std::move(first));
  pair.push_back(std::move(second));
  return core::ValueType::union_unchecked(std::move(pair));
}

}  // namespace

// Union building with nil, short-cut where its result is known: most optional types are a
// plain type or an `X?` that already admits nil.
core::ValueType with_nil(core::ValueType type) {
  using core::TypeKind;
  switch (type.kind()) {
    case TypeKind::Nil: return type;
    // A plain boolean is merged and moves behind the other members.
    case TypeKind::Boolean:
      if (type.is_plain_boolean()) return pair_of(core::ValueType::nil(), std::move(type));
      return pair_of(std::move(type), core::ValueType::nil());
    case TypeKind::Union:
      if (admits_nil_already(type)) return type;
      return core::ValueType::union_pair(std::move(type), core::ValueType::nil());
    case TypeKind::Any:
    case TypeKind::Secret: return core::ValueType::union_pair(std::move(type), core::ValueType::nil());
    default: return pair_of(std::move(type), core::ValueType::nil());
  }
}

}  // namespace orvane::engine::pre_globals

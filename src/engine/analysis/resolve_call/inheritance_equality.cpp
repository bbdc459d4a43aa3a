// Type equality where a class instance also equals an instance of any class it inherits from.
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve_call {

// The order of the arguments matters: only a is taken apart, while b is compared whole. A union
// Dog|Cat equals Animal when both members inherit from it, but a table never equals a union, even
// one that lists it.
bool types_equal_modulo_inheritance(AnalysisContext& ctx, const ValueType& a, const ValueType& b) {
  using core::TypeKind;
  if (a.is(TypeKind::Table)) {
    // A table type without an index has no class chain to walk, so plain equality decides.
    if (!a.table_index()) return a == b;
    if (!b.is(TypeKind::Table) || !b.table_index()) return false;
    IdSet<TableIndex> visited;
    return table_inherits_from(ctx, *a.table_index(), *b.table_index(), visited);
  }
  if (a.is(TypeKind::Union)) {
    return platform::grow_stack([&] {
      for (const ValueType& m : a.members())
        if (!types_equal_modulo_inheritance(ctx, m, b)) return false;
      return true;
    });
  }
  if (a.is(TypeKind::Intersection)) {
    return platform::grow_stack([&] {
      for (const ValueType& m : a.members())
        if (types_equal_modulo_inheritance(ctx, m, b)) return true;
      return false;
    });
  }
  return a == b;
}

}  // namespace orvane::engine::analysis::resolve_call

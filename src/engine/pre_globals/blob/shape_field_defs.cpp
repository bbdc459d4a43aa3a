// Walking the table-shape field definitions of the store's types.
#include "engine/pre_globals/blob/shape_field_defs.hpp"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/grow_stack.hpp"

namespace orvane::engine::pre_globals::blob {

namespace {

using analysis::model::Expr;
using analysis::model::Function;
using analysis::model::LayeredVec;
using analysis::model::PreResolvedGlobals;
using analysis::model::Symbol;
using analysis::model::TableInfo;
using core::TypeKind;
using core::ValueType;

// ---- the stored type slots of each record kind, for const and mutable records alike

template <class S, class Each>
void symbol_types(S& symbol, Each&& each) {
  for (auto& version : symbol.versions) {
    // A version without a resolved type contributes no slot here, but its alternative types are
    // still passed on.
    if (version.resolved) each(*version.resolved);
    for (auto& type : version.alt_types) each(type);
  }
}

// The order in which the slots are passed on must depend only on the record's contents:
// rewrite_elements runs this twice over one function and matches the types of both runs by
// position.
template <class F, class Each>
void function_types(F& function, Each&& each) {
  for (auto& type : function.return_annotations) each(type);
  for (auto& overload : function.overloads) {
    for (auto& param : overload.params) {
      if (param.typ) each(*param.typ);
    }
    for (auto& type : overload.returns) each(type);
  }
  for (auto& generic : function.generics) {
    if (generic.constraint) each(*generic.constraint);
  }
  if (function.builds_field) each(function.builds_field->type);
}

template <class E, class Each>
void expr_types(E& expr, Each&& each) {
  std::visit(
      [&](auto& variant) {
        // Alternatives without a member called `type` are skipped at compile time, so an
        // alternative that kept a type under another name would be passed over silently.
        if constexpr (requires { variant.type; }) each(variant.type);
      },
      expr.variant());
}

template <class T, class Each>
void table_types(T& table, Each&& each) {
  for (auto& entry : table.fields) {
    // The type is optional for a field, as it is for the key and value below; an unset one takes
    // up no slot.
    if (entry.second.ty) each(*entry.second.ty);
  }
  if (table.key_type) each(*table.key_type);
  if (table.value_type) each(*table.value_type);
}

// ---- one type

template <class Visit>
void walk_type(const ValueType& type, Visit& visit) {
  // Types nest as deeply as the data makes them, so each level of the recursion runs inside
  // grow_stack.
  platform::grow_stack([&] {
    switch (type.kind()) {
      case TypeKind::Union:
      case TypeKind::Intersection:
        for (const ValueType& member : type.members()) walk_type(member, visit);
        break;
      case TypeKind::OpaqueAlias:
      case TypeKind::Secret:
      case TypeKind::CaseInsensitive: walk_type(type.inner(), visit); break;
      case TypeKind::FunctionSig:
        for (const core::ShapeParam& param : type.function_shape().params) walk_type(param.ty, visit);
        for (const ValueType& ret : type.function_shape().returns) walk_type(ret, visit);
        break;
      case TypeKind::TableShape:
        // The key and value types of a shape are not stored.
        for (const core::TableShapeField& field : type.table_shape().fields) walk_type(field.type, visit);
        for (const core::TableShapeFieldDef& def : type.table_shape().field_defs) visit(def.location.path);
        break;
      // Kinds not listed count as leaves. A new kind that holds types or definition paths needs a
      // case here and in `rewritten`, or its paths would be neither visited nor rewritten.
      default: break;
    }
  });
}

// The type with its definition paths rewritten, or nothing when none changed.
// Only the nodes on the way to a changed path are copied; `type` stays as it was.
std::optional<ValueType> rewritten(const ValueType& type, const PathRewriter& rewrite) {
  // Works from the leaves upwards: a level gets a copy only once a child reports a change or one
  // of its own definition paths differs. In a union of A and B where only B holds a changed path,
  // A yields nothing, B yields a new type, and the union is copied with member 1 replaced.
  return platform::grow_stack([&]() -> std::optional<ValueType> {
    std::optional<ValueType> copy;
    // Makes the copy at the first change and hands out the same one afterwards, so that several
    // changes at one level add up instead of replacing each other.
    const auto own = [&]() -> ValueType& {
      if (!copy) copy = type;
      return *copy;
    };
    switch (type.kind()) {
      case TypeKind::Union:
      case TypeKind::Intersection:
        for (std::size_t i = 0; i < type.members().size(); ++i) {
          // Children are read from `type` while changes go into the copy; replacing an element
          // there moves none of the others, so index i means the same child in both.
          if (auto changed = rewritten(type.members()[i], rewrite)) own().members_mut()[i] = std::move(*changed);
        }
        break;
      case TypeKind::OpaqueAlias:
      case TypeKind::Secret:
      case TypeKind::CaseInsensitive:
        if (auto changed = rewritten(type.inner(), rewrite)) own().inner_mut() = std::move(*changed);
        break;
      case TypeKind::FunctionSig: {
        // This reference stays on the original shape throughout, so edits made through
        // function_shape_mut do not disturb the loops that read it.
        const core::FunctionShape& shape = type.function_shape();
        for (std::size_t i = 0; i < shape.params.size(); ++i) {
          if (auto changed = rewritten(shape.params[i].ty, rewrite)) {
            own().function_shape_mut().params[i].ty = std::move(*changed);
          }
        }
        for (std::size_t i = 0; i < shape.returns.size(); ++i) {
          if (auto changed = rewritten(shape.returns[i], rewrite)) {
            own().function_shape_mut().returns[i] = std::move(*changed);
          }
        }
        break;
      }
      case TypeKind::TableShape: {
        const core::TableShape& shape = type.table_shape();
        for (std::size_t i = 0; i < shape.fields.size(); ++i) {
          if (auto changed = rewritten(shape.fields[i].type, rewrite)) {
            own().table_shape_mut().fields[i].type = std::move(*changed);
          }
        }
        for (std::size_t i = 0; i < shape.field_defs.size(); ++i) {
          // The rewriter edits its argument in place, so it gets a string of its own rather than
          // the one inside a type that others may share.
          std::string path = shape.field_defs[i].location.path;
          rewrite(path);
          // The comparison decides, not the call: a rewriter that leaves "a.lua" as it is causes
          // no copy, while one that turns "/src/a.lua" into "a.lua" does.
          if (path != shape.field_defs[i].location.path) {
            own().table_shape_mut().field_defs[i].location.path = std::move(path);
          }
        }
        break;
      }
      default: break;
    }
    return copy;
  });
}

void rewrite_type(ValueType& type, const PathRewriter& rewrite) {
  // An unchanged type is not even assigned to, so it keeps its node.
  if (std::optional<ValueType> changed = rewritten(type, rewrite)) type = std::move(*changed);
}

// Rewrites the elements in which a path changes; the others are left alone, so a
// shared base is copied only where something changes.
template <class T, class Slots>
void rewrite_elements(LayeredVec<T>& list, const PathRewriter& rewrite, Slots&& slots) {
  // One entry for each type slot of the current element, empty where nothing changed; the vector
  // is reused so its storage carries over between elements.
  std::vector<std::optional<ValueType>> changed;
  for (std::uint64_t i = 0; i < list.len(); ++i) {
    changed.clear();
    bool any = false;
    // The first pass only reads, and it is the one place here where the rewriter runs, so a path
    // is not rewritten a second time when the results are stored.
    slots(list.get(i), [&](const ValueType& type) {
      changed.push_back(rewritten(type, rewrite));
      any = any || changed.back().has_value();
    });
    // Leaving before get_mut is what keeps an unchanged element in the shared base.
    if (!any) continue;
    std::size_t slot = 0;
    // The second pass meets the slots in the order of the first. With three types of which only
    // the second changed, `changed` holds nothing, a type, nothing, and the move happens at slot
    // 1.
    slots(list.get_mut(i), [&](ValueType& type) {
      if (changed[slot]) type = std::move(*changed[slot]);
      ++slot;
    });
  }
}

template <class Store, class Each>
void for_each_store_type(Store& store, Each&& each) {
  // Records are taken as const, so `each` sees read-only types; rewriting goes through
  // rewrite_elements instead.
  for (const Symbol& symbol : store.symbols) symbol_types(symbol, each);
  for (const Function& function : store.functions) function_types(function, each);
  for (const Expr& expr : store.exprs) expr_types(expr, each);
  for (const TableInfo& table : store.tables) table_types(table, each);
  for (const auto& entry : store.aliases) each(entry.second);
}

}  // namespace

void for_each_shape_def_path(const PreResolvedGlobals& store, const PathVisitor& visit) {
  for_each_store_type(store, [&](const ValueType& type) { walk_type(type, visit); });
}

void rewrite_shape_def_paths(PreResolvedGlobals& store, const PathRewriter& rewrite) {
  // A function template cannot itself be passed as an argument, so these lambdas wrap them;
  // `auto&` lets one lambda serve both the const pass and the mutable pass.
  const auto symbols = [](auto& symbol, auto&& each) { symbol_types(symbol, each); };
  const auto functions = [](auto& function, auto&& each) { function_types(function, each); };
  const auto exprs = [](auto& expr, auto&& each) { expr_types(expr, each); };
  const auto tables = [](auto& table, auto&& each) { table_types(table, each); };
  rewrite_elements(store.symbols, rewrite, symbols);
  rewrite_elements(store.functions, rewrite, functions);
  rewrite_elements(store.exprs, rewrite, exprs);
  rewrite_elements(store.tables, rewrite, tables);
  // Alias types are not in a layered list, so they are rewritten one by one in their map; the keys
  // stay as they are.
  for (auto& entry : store.aliases) rewrite_type(entry.second, rewrite);
}

}  // namespace orvane::engine::pre_globals::blob

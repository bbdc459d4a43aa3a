// Call return types during a build: a called stub function's declared return type, its
// generics bound from the argument paths' types.
#include "engine/pre_globals/call_types.hpp"

#include <utility>
#include <vector>

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/type_rebuild.hpp"
#include "engine/pre_globals/signature_helpers.hpp"

namespace orvane::engine::pre_globals {

namespace {

using core::TypeKind;
using core::ValueType;

// True when a backtick type occurs at any depth. `for_each_child` is not stopped at a hit; `found
// ||` only spares the descent into the remaining children.
bool call_type_has_backtick(const annotations::AnnotationType& type) {
  if (type.kind() == annotations::AnnotationKind::Backtick) return true;
  return annotations::detail::deep_call([&] {
    bool found = false;
    annotations::detail::for_each_child(type, [&](const annotations::AnnotationType& child) {
      found = found || call_type_has_backtick(child);
    });
    return found;
  });
}

// Answers true only for a table known to have no name. A table type without an index, with an
// index that is not global, or with a position past the end counts as not unnamed. The range check
// has to come before `table_at`.
bool call_type_is_unnamed_table(const ValueType& type, const Tables& tables) {
  if (type.kind() != TypeKind::Table) return false;
  const std::optional<TableIndex> id = type.table_index();
  if (!id || !id->is_global() || id->position() >= tables.len()) return false;
  return !table_at(tables, *id).name.has_value();
}

// An anonymous table says nothing about the generic it would bind, nor does a union or
// intersection holding one.
std::optional<ValueType> call_argument_type(const StubStoreBuilder& builder,
                                            const std::optional<std::vector<std::string>>& path) {
  if (!path) return std::nullopt;
  std::optional<ValueType> type = argument_path_type(builder, *path);
  if (!type) return std::nullopt;
  const Tables& tables = builder.store.tables;
  if (call_type_is_unnamed_table(*type, tables)) return std::nullopt;
  // Only the direct members are tested; a union inside a union is not searched.
  if (type->is(TypeKind::Union) || type->is(TypeKind::Intersection)) {
    for (const ValueType& member : type->members())
      if (call_type_is_unnamed_table(member, tables)) return std::nullopt;
  }
  return type;
}

// The type variable that a parameter's declared type binds, with the argument's type as the
// candidate; none when the declared type binds nothing.
std::optional<std::pair<std::string, ValueType>> call_binding_candidate(const ValueType& declared,
                                                                        const ValueType& argument) {
  // A parameter declared `T` takes the argument's type whole. In a union the first type variable
  // is the one bound, so `T | U` gives a candidate for `T` alone.
  if (declared.is(TypeKind::TypeVariable)) return std::pair{declared.text(), argument};
  if (!declared.is(TypeKind::Union)) return std::nullopt;
  for (const ValueType& member : declared.members()) {
    if (!member.is(TypeKind::TypeVariable)) continue;
    // For `T | nil`, an argument of `string | nil` binds `T` to `string`, as nil is taken out. An
    // argument that is just nil leaves nothing over, so `T` gets the union of no members.
    if (argument.is(TypeKind::Nil)) return std::pair{member.text(), ValueType::union_of({})};
    if (argument.is(TypeKind::Union)) {
      std::vector<ValueType> rest;
      for (const ValueType& m : argument.members())
        if (!m.is(TypeKind::Nil)) rest.push_back(m);
      return std::pair{member.text(), ValueType::union_of(std::move(rest))};
    }
    return std::pair{member.text(), argument};
  }
  return std::nullopt;
}

// The names must match exactly. A type variable that the function does not declare itself is never
// bound, so a return type holding it gives no result.
bool call_declares_generic(const model::Function& function, std::string_view name) {
  for (const model::GenericParam& generic : function.generics)
    if (generic.name == name) return true;
  return false;
}

// The first declared return type, unless it still holds a type variable.
std::optional<ValueType> plain_call_return_type(const StubStoreBuilder& builder,
                                                std::span<const std::string> called_name) {
  const std::optional<FunctionIndex> id = resolve_global_path_function(called_name, path_context_of(builder));
  if (!id) return std::nullopt;
  const model::Function& function = builder.store.functions.get(id->position());
  if (function.return_annotations.empty()) return std::nullopt;
  const ValueType& first = function.return_annotations.front();
  if (first.contains_type_variable()) return std::nullopt;
  return first;
}

// Binds the function's generics from the arguments and puts them into the first return type. It
// gives a complete type or none, never one with a variable left in it.
std::optional<ValueType> generic_call_return_type(const StubStoreBuilder& builder,
                                                  std::span<const std::string> called_name,
                                                  std::span<const std::optional<std::vector<std::string>>> args) {
  const std::optional<FunctionIndex> id = resolve_global_path_function(called_name, path_context_of(builder));
  if (!id) return std::nullopt;
  std::vector<std::optional<ValueType>> arg_types;
  arg_types.reserve(args.size());
  // An argument without a usable type still gets an empty slot, so that index `i` means the same
  // position in `arg_types` and in `function.args`.
  for (const auto& path : args) arg_types.push_back(call_argument_type(builder, path));

  const model::Function& function = builder.store.functions.get(id->position());
  // A return type without type variables needs no binding and is left to `plain_call_return_type`.
  if (function.return_annotations.empty() || !function.return_annotations.front().contains_type_variable())
    return std::nullopt;

  TypeBindings bindings;
  // Calls may pass fewer or more arguments than there are parameters. With two parameters and
  // three arguments this loop covers positions 0 and 1, and the third is left to the vararg part
  // below.
  const std::size_t bound_positions = std::min(function.args.size(), arg_types.size());
  for (std::size_t i = 0; i < bound_positions; ++i) {
    if (!arg_types[i]) continue;
    // `param_annotations` may be shorter than `args`, hence the bound check. For a backtick
    // parameter the type of the argument is not used as the binding.
    if (i < function.param_annotations.size() && call_type_has_backtick(function.param_annotations[i])) continue;
    const model::Symbol& param = builder.store.symbols.get(function.args[i].position());
    // The parameter's declared type is read from the first version of its symbol.
    if (param.versions.empty() || !param.versions.front().resolved) continue;
    auto candidate = call_binding_candidate(*param.versions.front().resolved, *arg_types[i]);
    if (!candidate) continue;
    // The last parameter to bind a name wins: with `a: T, b: T` called with a number and a string,
    // `T` becomes `string`.
    if (call_declares_generic(function, candidate->first))
      bindings.insert_or_assign(std::move(candidate->first), std::move(candidate->second));
  }

  // The size check keeps `extras` for calls that fill every named parameter. With exactly as many
  // arguments as parameters, `extras` stays empty and nothing is bound.
  if (function.is_vararg && arg_types.size() >= function.args.size()) {
    const model::GenericParam* rest = nullptr;
    for (const model::GenericParam& generic : function.generics) {
      if (generic.name.starts_with("...")) {
        rest = &generic;
        break;
      }
    }
    if (rest) {
      std::vector<ValueType> extras;
      bool all_typed = true;
      for (std::size_t i = function.args.size(); i < arg_types.size(); ++i) {
        // One untyped extra argument gives up the whole pack, since a binding from only some of
        // them would be incomplete.
        if (!arg_types[i]) {
          all_typed = false;
          break;
        }
        extras.push_back(*arg_types[i]);
      }
      // A single extra binds the pack to its own type, two or more to their intersection. Moving
      // the front element out does not change the size of `extras`, so the second condition stays
      // false after the first has run.
      if (all_typed && extras.size() == 1) bindings.insert_or_assign(rest->name, std::move(extras.front()));
      if (all_typed && extras.size() >= 2) bindings.insert_or_assign(rest->name, ValueType::intersection(std::move(extras)));
    }
  }

  ValueType result = substitute_type_variables(function.return_annotations.front(), bindings);
  // An unbound variable makes the whole result unknown. `call_return_type` then tries the plain
  // lookup, which refuses the same return type for the same reason.
  if (result.contains_type_variable()) return std::nullopt;
  return result;
}

}  // namespace

// Gathered anew for each lookup, so that paths are resolved against the builder as it stands at
// that moment.
GlobalPathContext path_context_of(const StubStoreBuilder& builder) {
  const model::PreResolvedGlobals& store = builder.store;
  return GlobalPathContext{store.tables,         store.exprs,          store.functions, builder.global_tables,
                           store.classes,        store.scope0_symbols, store.symbols};
}

// The fallback to a class name is for paths of one segment only: `Foo` can mean the table of class
// `Foo`, while `a.Foo` that does not resolve stays unknown.
std::optional<core::ValueType> argument_path_type(const StubStoreBuilder& builder, std::span<const std::string> path) {
  if (std::optional<core::ValueType> type = resolve_global_path_type(path, path_context_of(builder))) return type;
  if (path.size() != 1) return std::nullopt;
  if (const std::optional<TableIndex> table = table_named(builder.store.classes, path.front()))
    return core::ValueType::table(*table);
  return std::nullopt;
}

// The generic lookup goes first because it alone can handle a return type with variables. Without
// arguments there is nothing to bind, so it is skipped.
std::optional<core::ValueType> call_return_type(const StubStoreBuilder& builder,
                                                std::span<const std::string> called_name,
                                                std::span<const std::optional<std::vector<std::string>>> args) {
  if (!args.empty()) {
    if (std::optional<core::ValueType> bound = generic_call_return_type(builder, called_name, args)) return bound;
  }
  return plain_call_return_type(builder, called_name);
}

// Tries the declared return type first, then a class named by the first string argument, then a
// class named like the member. When `Foo = f("Bar")` has no known return type, the table of `Bar`
// is taken if that class has one, otherwise the table of `Foo`.
std::optional<core::ValueType> call_value_type(const StubStoreBuilder& builder,
                                               const annotations::value_kind::FunctionCall& call,
                                               std::string_view member_name) {
  if (std::optional<core::ValueType> type = call_return_type(builder, call.callee, call.arg_paths)) return type;
  const ClassMap& classes = builder.store.classes;
  if (classes.empty()) return std::nullopt;
  if (call.first_string_arg) {
    if (const std::optional<TableIndex> table = table_named(classes, *call.first_string_arg))
      return core::ValueType::table(*table);
  }
  if (const std::optional<TableIndex> table = table_named(classes, member_name)) return core::ValueType::table(*table);
  return std::nullopt;
}

}  // namespace orvane::engine::pre_globals

// The stored form of the analysis records: for each record, its stored fields
// with their names in stored order. The stub blob codec and the tests' stored-form
// copy both run on `for_each_stored_field`; members not listed are not stored.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/analysis/model/def_node.hpp"
#include "engine/analysis/model/function.hpp"
#include "engine/analysis/model/scope.hpp"
#include "engine/analysis/model/symbol.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::analysis::model {

// Describes records as compile-time lists of named member pointers, so that one generic walk can
// serve different record types. Each `StoredFields` specialization holds a tuple whose entries are
// built by `stored`, and `for_each_stored_field` expands that tuple against a live object, handing
// the visitor a name and a reference to the member. The order of a tuple is the order of the
// visits, so moving an entry changes the sequence every visitor sees. The lists hold no record
// data and no mutable state; the asserts near the end pin their lengths.
template <class Record, class Member>
struct StoredField {
  // Not owned; the lists below pass string literals, which live for the whole program.
  const char* name;
  // An offset-like handle rather than a pointer into an object, so one constant entry works for
  // every instance of the record.
  Member Record::*member;
};
// Deduces both template arguments from the member pointer, so a list entry needs no spelled-out
// types.
template <class Record, class Member>
constexpr StoredField<Record, Member> stored(const char* name, Member Record::*member) {
  return {name, member};
}

// Declared but not defined: a record without a specialization has no `list`, which the constraint
// on `for_each_stored_field` turns into a rejected call.
template <class Record>
struct StoredFields;

template <>
struct StoredFields<DefNode> {
  // A tuple rather than an array, because each entry's type depends on the type of its member.
  static constexpr auto list = std::make_tuple(stored("start", &DefNode::start), stored("end", &DefNode::end),
                                               stored("node_id", &DefNode::node_id));
};

template <>
struct StoredFields<Scope> {
  static constexpr auto list =
      std::make_tuple(stored("parent", &Scope::parent), stored("symbols", &Scope::symbols),
                      stored("version_mark", &Scope::version_mark), stored("is_loop", &Scope::is_loop));
};

template <>
struct StoredFields<SymbolVersion> {
  // All seven members are listed, in declaration order. `def` is itself a record with a list, but
  // it is visited as one value.
  static constexpr auto list = std::make_tuple(
      stored("def", &SymbolVersion::def), stored("source", &SymbolVersion::source),
      stored("resolved", &SymbolVersion::resolved), stored("alt_types", &SymbolVersion::alt_types),
      stored("scope", &SymbolVersion::scope), stored("order", &SymbolVersion::order),
      stored("link", &SymbolVersion::link));
};

template <>
struct StoredFields<Symbol> {
  // `versions` reaches the visitor as the whole vector; a visitor that needs the fields inside
  // each version has to walk them itself.
  static constexpr auto list =
      std::make_tuple(stored("name", &Symbol::name), stored("scope", &Symbol::scope),
                      stored("versions", &Symbol::versions), stored("flag_a", &Symbol::flag_a),
                      stored("flag_b", &Symbol::flag_b));
};

// Every member but `deprecated_message` and `inferred_guard`.
template <>
struct StoredFields<Function> {
  using F = Function;
  static constexpr auto list = std::make_tuple(
      stored("def_node", &F::def_node), stored("scope", &F::scope), stored("args", &F::args),
      stored("rets", &F::rets), stored("return_annotations", &F::return_annotations),
      stored("return_annotations_raw", &F::return_annotations_raw), stored("return_labels", &F::return_labels),
      stored("return_descriptions", &F::return_descriptions), stored("overloads", &F::overloads),
      stored("doc", &F::doc), stored("deprecated", &F::deprecated), stored("nodiscard", &F::nodiscard),
      stored("noreturn", &F::noreturn), stored("generics", &F::generics),
      stored("generic_constraints_raw", &F::generic_constraints_raw),
      stored("param_annotations", &F::param_annotations), stored("param_descriptions", &F::param_descriptions),
      stored("defclass", &F::defclass), stored("defclass_parent", &F::defclass_parent),
      stored("is_vararg", &F::is_vararg), stored("vararg_annotation", &F::vararg_annotation),
      stored("vararg_description", &F::vararg_description), stored("param_optional", &F::param_optional),
      stored("returns_self", &F::returns_self), stored("explicit_void_return", &F::explicit_void_return),
      stored("implicit_nil_return", &F::implicit_nil_return), stored("constructor", &F::constructor),
      stored("builds_field", &F::builds_field), stored("built_name", &F::built_name),
      stored("built_extends", &F::built_extends), stored("returns_built", &F::returns_built),
      stored("returns_built_parent", &F::returns_built_parent), stored("type_narrows", &F::type_narrows),
      stored("type_narrows_class", &F::type_narrows_class), stored("has_vararg_return", &F::has_vararg_return),
      stored("see", &F::see), stored("flavors", &F::flavors), stored("flavor_guard", &F::flavor_guard),
      stored("return_projections", &F::return_projections), stored("vararg_projection", &F::vararg_projection),
      stored("event_params", &F::event_params), stored("narrows_arg", &F::narrows_arg),
      stored("stores_into", &F::stores_into), stored("requires_constraints", &F::requires_constraints),
      stored("returns_self_type_args", &F::returns_self_type_args),
      stored("returns_class_name", &F::returns_class_name), stored("returns_enum", &F::returns_enum),
      stored("secret", &F::secret));
};

// The first twenty members.
template <>
struct StoredFields<TableInfo> {
  using T = TableInfo;
  // Ends at `decl_strings_b`. Later members such as `parent_type_args` and `is_class` are never
  // visited, so a copy made through this list leaves them as the target had them.
  static constexpr auto list = std::make_tuple(
      stored("fields", &T::fields), stored("name", &T::name), stored("decl_strings", &T::decl_strings),
      stored("generic_params", &T::generic_params), stored("generic_constraints_raw", &T::generic_constraints_raw),
      stored("parents", &T::parents), stored("items", &T::items), stored("key_type", &T::key_type),
      stored("value_type", &T::value_type), stored("generic_kv_annotations", &T::generic_kv_annotations),
      stored("field_visibility", &T::field_visibility), stored("call_signature", &T::call_signature),
      stored("declared_name_set", &T::declared_name_set), stored("extends", &T::extends), stored("kind", &T::kind),
      stored("key_enum", &T::key_enum), stored("paths", &T::paths), stored("base", &T::base),
      stored("builder", &T::builder), stored("decl_strings_b", &T::decl_strings_b));
};

// The first ten members.
template <>
struct StoredFields<FieldInfo> {
  using I = FieldInfo;
  // Stops at `weak`, so `description`, `inferred`, `record_display` and `visibility_range` are not
  // visited.
  static constexpr auto list = std::make_tuple(
      stored("value_expr", &I::value_expr), stored("other_exprs", &I::other_exprs),
      stored("visibility", &I::visibility), stored("ty", &I::ty), stored("signature_text", &I::signature_text),
      stored("annotation", &I::annotation), stored("optional", &I::optional), stored("name_range", &I::name_range),
      stored("flag_c", &I::flag_c), stored("weak", &I::weak));
};

// Counts the entries of the tuple, not the members of the struct. `list` is constexpr, so its type
// is const, and the const is dropped before the size is taken.
template <class Record>
inline constexpr std::size_t stored_field_count =
    std::tuple_size_v<std::remove_const_t<decltype(StoredFields<Record>::list)>>;

// These checks fail the build when an entry is added or dropped without updating the count. They
// do not notice a new struct member that was left out of its list, nor two entries that swapped
// places.
static_assert(stored_field_count<Symbol> == 5);
static_assert(stored_field_count<Scope> == 4);
static_assert(stored_field_count<SymbolVersion> == 7);
static_assert(stored_field_count<Function> == 48);
static_assert(stored_field_count<TableInfo> == 20);
static_assert(stored_field_count<FieldInfo> == 10);
static_assert(stored_field_count<DefNode> == 3);

// Calls `visit(name, field)` for each stored field of `record`, in stored order.
template <class Record, class Visitor>
  requires requires { StoredFields<std::remove_const_t<Record>>::list; }
// `Record` may be deduced as const: the list is then found under the plain type, and the visitor
// receives const references. With a mutable record it can write the fields in place, so the same
// list serves reading and filling.
void for_each_stored_field(Record& record, Visitor&& visit) {
  // The comma fold runs strictly left to right; for a `DefNode` it calls `visit("start",
  // record.start)`, then the same for `end` and `node_id`. The visitor is reused for each call and
  // so is not forwarded, and its results are dropped, so returning a value cannot stop the walk
  // early.
  std::apply([&](const auto&... field) { (visit(field.name, record.*(field.member)), ...); },
             StoredFields<std::remove_const_t<Record>>::list);
}

}  // namespace orvane::engine::analysis::model

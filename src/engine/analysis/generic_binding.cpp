// Generic binding from one call argument.
#include "engine/analysis/generic_binding.hpp"

#include <algorithm>

#include "engine/analysis/argument_shapes.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/union_shaping.hpp"
#include "engine/annotations/alias_types.hpp"
#include "engine/annotations/generics.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using annotations::AnnotationType;
using core::TypeKind;
using core::ValueType;
namespace ty = annotations::ty;

namespace {

// Nil and the empty union say nothing about a generic, so callers leave the name unbound and a
// later match can still bind it.
bool binds_nothing(const ValueType& t) { return t.is(TypeKind::Nil) || t.is_empty_union(); }

// Matches one declared parameter type against one argument. The declared type picks the handler,
// and each handler asks the context for just the view of the argument it needs. Except for
// backticks, a handler fills only names that have no binding yet, so the first binding wins across
// the arguments that share a map. The object holds references and spans to the caller's data and
// must not outlive the call.
class Binding {
 public:
  Binding(AnalysisContext& ctx, std::span<const std::string> names, std::span<const GenericParam> callee_generics,
          const std::optional<std::string>& defclass, ExprId argument, GenericBindingMap& bindings,
          GenericNameSet& element_bound)
      : ctx_(ctx),
        names_(names),
        callee_generics_(callee_generics),
        defclass_(defclass),
        argument_(argument),
        bindings_(bindings),
        element_bound_(element_bound) {}

  // Non-nil wrappers are peeled off first, however deeply nested. A declared type of a kind not
  // tested below binds nothing.
  void match(const AnnotationType& declared) {
    const AnnotationType* d = &declared;
    while (const auto* non_nil = d->as<ty::NonNil>()) d = &*non_nil->inner;
    if (const auto* s = d->as<ty::Simple>()) {
      simple(s->text);
    } else if (const auto* u = d->as<ty::Union>()) {
      members(u->members);
    } else if (const auto* i = d->as<ty::Intersection>()) {
      members(i->members);
    } else if (const auto* a = d->as<ty::Array>()) {
      array(*a->inner);
    } else if (const auto* p = d->as<ty::Parameterized>()) {
      parameterized(*p);
    } else if (const auto* b = d->as<ty::Backtick>()) {
      backtick(*b->inner);
    } else if (const auto* f = d->as<ty::Fun>()) {
      function(*f);
    }
  }

 private:
  bool is_generic(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
  }
  // This test is what keeps an earlier binding, because bind itself overwrites.
  bool unbound_generic(std::string_view name) const { return is_generic(name) && !bindings_.contains(name); }
  void bind(std::string_view name, ValueType type) { bindings_.insert_or_assign(std::string(name), std::move(type)); }
  std::optional<ValueType> argument_type() { return ctx_.services->resolve_expr(ctx_, argument_); }

  // Every member is matched against the whole argument, which is not split up: for `T | U` and a
  // string argument, both T and U become string. Nested types recurse through match, hence the
  // stack growth.
  void members(const std::vector<AnnotationType>& list) {
    for (const AnnotationType& m : list) platform::grow_stack([&] { match(m); });
  }

  void simple(const std::string& name) {
    if (!unbound_generic(name)) return;
    const std::optional<ValueType> type = argument_type();
    if (!type) return;
    // Nil is dropped, so an argument of type `string | nil` binds T to string, and an argument
    // that is only nil leaves T unbound.
    ValueType value = type->without_nil();
    if (!binds_nothing(value)) bind(name, std::move(value));
  }

  void array(const AnnotationType& element) {
    // Only an element that is a bare generic name is handled, as in `T[]`; a nested element such
    // as `T[][]` binds nothing here.
    const std::string* name = element.simple_text();
    if (!name || !unbound_generic(*name)) return;
    std::optional<ValueType> type = element_type_of_expr(ctx_, argument_);
    if (!type) return;
    bind(*name, std::move(*type));
    // The caller gets the name in this set as well, so it can tell a binding taken from elements
    // from one taken from the whole argument.
    element_bound_.insert(*name);
  }

  void parameterized(const ty::Parameterized& p) {
    if (std::optional<AnnotationType> body = ctx_.services->expand_parameterized_alias(ctx_, p.name, p.args)) {
      // The stack refuses a ninth frame and an alias that is open with the same arguments.
      if (annotations::generic_stack_push(ctx_.expansion_stack, p.name, p.args)) {
        // The expanded body is matched against the same argument. The pop must follow each
        // successful push, or the entry would stay open and block later expansions of the alias
        // with these arguments.
        platform::grow_stack([&] { match(*body); });
        annotations::generic_stack_pop(ctx_.expansion_stack);
      }
      // An alias ends here even when the push was refused; it is never read as a key and value
      // pair below.
      return;
    }
    // From here on the reference is read as a key type and a value type, as in `table<K, V>`. The
    // name is not checked, only that there are two arguments and both are plain names.
    if (p.args.size() != 2) return;
    const std::string* key = p.args[0].simple_text();
    const std::string* value = p.args[1].simple_text();
    if (!key || !value) return;
    // Both flags are taken before anything is bound. A name that is already bound, or is no
    // generic, is passed on as a null pointer and skipped.
    const bool bind_key = unbound_generic(*key);
    const bool bind_value = unbound_generic(*value);
    if (!bind_key && !bind_value) return;
    // An argument that leads to one known table is read from that table; otherwise its resolved
    // type may name several tables or key and value shapes.
    if (const std::optional<TableIndex> table = expr_table_id(ctx_, argument_, false)) {
      table_argument(*table, bind_key ? key : nullptr, bind_value ? value : nullptr);
    } else {
      typed_argument(bind_key ? key : nullptr, bind_value ? value : nullptr);
    }
  }

  // The declared type of each named field, or its value's resolved type.
  std::vector<ValueType> field_types(TableIndex table) {
    // The fields are copied out first because resolving an expression gets the mutable context,
    // and the loop must not depend on a table that could change or move meanwhile.
    std::vector<std::pair<ExprId, std::optional<ValueType>>> fields;
    for (const auto& [name, field] : ctx_.table(table).fields) {
      // A field declared as `any` counts as undeclared, so its value is resolved for a more exact
      // type.
      const bool declared = field.ty && !field.ty->is(TypeKind::Any);
      fields.emplace_back(field.value_expr, declared ? field.ty : std::nullopt);
    }
    std::vector<ValueType> types;
    for (auto& [value, declared] : fields) {
      if (declared) {
        types.push_back(std::move(*declared));
      } else if (std::optional<ValueType> t = ctx_.services->resolve_expr(ctx_, value)) {
        types.push_back(std::move(*t));
      }
    }
    return types;
  }

  void table_argument(TableIndex table, const std::string* key, const std::string* value) {
    const TableInfo& t = ctx_.table(table);
    if (key) {
      // A declared key type wins. Without one, a table with named fields has string keys, and a
      // table with neither leaves the key generic unbound.
      if (t.key_type) {
        bind(*key, *t.key_type);
      } else if (!t.fields.empty()) {
        bind(*key, ValueType::string());
      }
    }
    if (!value) return;
    if (const std::optional<ValueType>& declared = ctx_.table(table).value_type) {
      bind(*value, *declared);
      return;
    }
    // Without a declared value type the field types are folded into one. For `{ a = 1, b = "x" }`
    // the key generic becomes string and the value generic the fold of both field types.
    if (std::optional<ValueType> folded = fold_union(field_types(table))) bind(*value, std::move(*folded));
  }

  void typed_argument(const std::string* key, const std::string* value) {
    const std::optional<ValueType> type = argument_type();
    if (!type) return;
    const std::vector<TableIndex> ids = arg_table_ids_of_type(ctx_, *type);
    const std::vector<KeyValuePair> pairs = shape_key_value_pairs(*type);
    // A type with no table and no key and value shape, such as a plain number, binds neither name.
    if (ids.empty() && pairs.empty()) return;
    if (key) {
      std::vector<ValueType> keys;
      for (TableIndex id : ids) {
        const TableInfo& t = ctx_.table(id);
        if (t.key_type) {
          keys.push_back(*t.key_type);
        } else if (!t.fields.empty()) {
          keys.push_back(ValueType::string());
        }
      }
      for (const KeyValuePair& p : pairs) keys.push_back(p.key);
      // Each table and each shape adds its own key type, and the generic takes the union of them
      // all.
      if (!keys.empty()) bind(*key, ValueType::union_of(std::move(keys)));
    }
    if (!value) return;
    std::vector<ValueType> values;
    for (TableIndex id : ids) {
      if (const std::optional<ValueType>& v = ctx_.table(id).value_type) values.push_back(*v);
    }
    for (const KeyValuePair& p : pairs) values.push_back(p.value);
    // One declared value type or shape is enough to settle the value generic. The fields of the
    // tables are consulted only when none of them declares a value type and there are no shapes.
    if (!values.empty()) {
      bind(*value, dedup_union_tables(ctx_, ValueType::union_of(std::move(values))));
      return;
    }
    std::vector<ValueType> collected;
    for (TableIndex id : ids) {
      std::vector<ValueType> types = field_types(id);
      std::move(types.begin(), types.end(), std::back_inserter(collected));
    }
    if (std::optional<ValueType> folded = fold_union(std::move(collected)))
      bind(*value, dedup_union_tables(ctx_, std::move(*folded)));
  }

  void backtick(const AnnotationType& inner) {
    const std::string* name = inner.simple_text();
    // The test is for a generic name, not an unbound one, so a string argument replaces a binding
    // made earlier from another argument.
    if (!name || !is_generic(*name) || ctx_.string_values.empty()) return;
    auto it = ctx_.string_values.find(argument_);
    if (it == ctx_.string_values.end()) return;
    // The text is copied because define_class, which may run below, changes the context.
    const std::string text = it->second;
    // The string is tried as a built-in type name, then as a known class. Only then, and only for
    // the defclass generic, does it define a new class; any other unknown name binds nothing.
    if (std::optional<ValueType> builtin = annotations::builtin_type_by_name(text)) {
      bind(*name, std::move(*builtin));
    } else if (const TableIndex* cls = ctx_.classes.get(text)) {
      bind(*name, ValueType::table(*cls));
    } else if (defclass_ && *defclass_ == *name) {
      bind(*name, ValueType::table(define_class(*name, text)));
    }
  }

  // A class named by the string argument, taking its fields from the generic's table constraints.
  TableIndex define_class(const std::string& generic, const std::string& class_name) {
    TableInfo cls;
    cls.name = class_name;
    // Only table constraints of this very generic that carry a table index become parents; without
    // one the class starts with no parents and no fields.
    for (const GenericParam& g : callee_generics_) {
      if (g.name != generic || !g.constraint || !g.constraint->is(TypeKind::Table)) continue;
      if (const std::optional<TableIndex> parent = g.constraint->table_index()) cls.parents.push_back(*parent);
    }
    // Fields and visibilities are copied before the table is appended.
    for (TableIndex parent : cls.parents) {
      const TableInfo& p = ctx_.table(parent);
      // An existing entry is kept, so when two parents share a field name the earlier parent's
      // field stays.
      for (const auto& [field_name, field] : p.fields) cls.fields.try_emplace(field_name, field);
      for (const auto& [member, visibility] : p.field_visibility) cls.field_visibility.try_emplace(member, visibility);
    }
    // The index equals the table count before the append, so it must be taken first.
    const TableIndex id(ctx_.tables.size());
    ctx_.tables.push_back(std::move(cls));
    // Once registered, the same string finds this class in backtick and no second table is made.
    ctx_.classes.insert(class_name, id);
    return id;
  }

  void function(const ty::Fun& f) {
    const CallSignature signature = callable_signature_of_expr(ctx_, argument_);
    // Returns are handled before parameters, so a generic used in both, as in `fun(x: T): T`,
    // takes the argument's return type when that is known.
    if (signature.returns && !f.returns.empty()) bind_return(f.returns, *signature.returns);
    if (!signature.params) return;
    const std::vector<ValueType>& params = *signature.params;
    // Parameters are paired by position, and surplus ones on either side are ignored.
    for (std::size_t i = 0; i < f.params.size() && i < params.size(); ++i) {
      const std::string* name = f.params[i].typ.simple_text();
      if (!name || !unbound_generic(*name)) continue;
      const ValueType& p = params[i];
      // A nil parameter turns into an empty union, which the check below rejects, so the generic
      // stays unbound.
      ValueType value = p.is(TypeKind::Nil) ? ValueType::union_of({})
                        : p.is(TypeKind::Union)
                            ? ValueType::union_of(std::vector<ValueType>(p.members().begin(), p.members().end()))
                            : p;
      if (!binds_nothing(value)) bind(*name, std::move(value));
    }
  }

  // The first declared return that can bind takes the argument's first return type.
  void bind_return(const std::vector<AnnotationType>& returns, const ValueType& result) {
    if (names_.empty()) return;
    for (const AnnotationType& r : returns) {
      if (const std::string* name = r.simple_text()) {
        if (!unbound_generic(*name)) continue;
        // A bare name takes the result as it is, including any nil in it.
        bind(*name, result);
        return;
      }
      const auto* u = r.as<ty::Union>();
      // A union is considered only if it has a nil member, as in `T | nil`; other declared returns
      // are passed over.
      if (!u || std::none_of(u->members.begin(), u->members.end(), [](const auto& m) { return m.is_simple("nil"); }))
        continue;
      for (const AnnotationType& m : u->members) {
        const std::string* name = m.simple_text();
        if (!name || !unbound_generic(*name)) continue;
        // The declared union already carries the nil, so `T | nil` against `number | nil` binds T
        // to number.
        ValueType value = result.without_nil();
        if (!binds_nothing(value)) bind(*name, std::move(value));
        // The search ends at this return even if the result was only nil and nothing was bound.
        return;
      }
    }
  }

  AnalysisContext& ctx_;
  std::span<const std::string> names_;
  std::span<const GenericParam> callee_generics_;
  const std::optional<std::string>& defclass_;
  ExprId argument_;
  GenericBindingMap& bindings_;
  GenericNameSet& element_bound_;
};

}  // namespace

// Bindings from earlier arguments are passed in through the same map and steer this match, so the
// order in which a caller submits arguments matters.
void bind_generics_from_argument(AnalysisContext& ctx, const AnnotationType& declared,
                                 std::span<const std::string> generic_names,
                                 std::span<const GenericParam> callee_generics,
                                 const std::optional<std::string>& defclass, ExprId argument,
                                 GenericBindingMap& bindings, GenericNameSet& element_bound) {
  Binding(ctx, generic_names, callee_generics, defclass, argument, bindings, element_bound).match(declared);
}

}  // namespace orvane::engine::analysis

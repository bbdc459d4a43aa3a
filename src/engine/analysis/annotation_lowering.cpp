// Annotation types lowered into value types inside one file's context.
#include "engine/analysis/annotation_lowering.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/analysis/lowering_forms.hpp"
#include "engine/analysis/model/generic_instance.hpp"
#include "engine/annotations/declaration_merge.hpp"
#include "engine/annotations/type_queries.hpp"
#include "engine/annotations/value_type_conversion.hpp"
#include "platform/grow_stack.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis {

namespace ann = annotations;
using ann::AnnotationKind;
using ann::AnnotationType;
using core::TypeKind;
using core::ValueType;

namespace {

// Where records made from annotations point: no syntax node, start 0, end 2.
constexpr DefNode SYNTHETIC_DEF{0, 2, std::nullopt};

// A file map of the context seen through the annotation component's lookup interface.
template <class V>
class ViewNames final : public ann::NameLookup<V> {
 public:
  // Keeps only a pointer to the view, so the adapter must not outlive it. resolve_annotation_type
  // creates both adapters as temporaries, which last until its call returns.
  explicit ViewNames(const StoreMapView<V>& view) : view_(&view) {}
  const V* find(std::string_view name) const override { return view_->get(name); }

 private:
  const StoreMapView<V>* view_;
};

// The recursive step for the helpers and the public functions here: a nested annotation goes
// through this wrapper, so each level of nesting runs inside platform::grow_stack. Recursing
// straight into annotation_to_value_type would bypass that for deeply nested annotations.
std::optional<ValueType> lower(AnalysisContext& ctx, const AnnotationType& annotation, GenericScope generics) {
  return platform::grow_stack([&] { return annotation_to_value_type(ctx, annotation, generics); });
}

std::vector<std::string> generic_names(GenericScope generics) {
  std::vector<std::string> names;
  names.reserve(generics.size());
  for (const ann::GenericDecl& g : generics) names.push_back(g.name);
  return names;
}

// The id is the table count before the push, so it names the slot the new table lands in. Anything
// that has to be lowered for the table must either be done before this call or be written later
// through the id.
TableIndex append_table(AnalysisContext& ctx, TableInfo table) {
  const TableIndex id(ctx.tables.size());
  ctx.tables.push_back(std::move(table));
  return id;
}

// `T[]`: a number-keyed table of the element type; a plain table when the element names nothing.
ValueType lower_array(AnalysisContext& ctx, const AnnotationType& element, GenericScope generics) {
  // The element is lowered before the array's own table is appended, so inner tables get the
  // smaller ids. For `string[][]` with n tables present, the inner array becomes n and the outer
  // one n + 1, with its value type pointing at n.
  std::optional<ValueType> value = lower(ctx, element, generics);
  if (!value) return ValueType::table();
  TableInfo table;
  table.key_type = ValueType::number();
  table.value_type = std::move(value);
  table.is_array_type = true;
  return ValueType::table(append_table(ctx, std::move(table)));
}

// A table that derives from the generic class X with the instantiated key and value types.
TableIndex append_instance(AnalysisContext& ctx, GenericInstance instance) {
  // The new table is complete before append_table grows the list, so the reference to the generic
  // class's table is not used after the push.
  TableInfo table = model::generic_instance_table(ctx.table(instance.class_id), instance.class_id,
                                                  std::move(instance.key_type), std::move(instance.value_type));
  return append_table(ctx, std::move(table));
}

std::optional<ValueType> lower_parameterized(AnalysisContext& ctx, const AnnotationType& annotation,
                                             GenericScope generics) {
  const auto& p = *annotation.as<ann::ty::Parameterized>();
  // The tests run from most to least specific, and the first match decides. `expression` and
  // one-argument `secret` therefore win over an alias or class of the same name, while `secret`
  // with another number of arguments falls through to the later tests.
  if (p.name == "expression") return ValueType::string();
  if (p.name == "secret" && p.args.size() == 1) {
    std::optional<ValueType> inner = lower(ctx, p.args[0], generics);
    if (!inner) return std::nullopt;
    return std::move(*inner).make_secret();
  }
  // As a type of its own, a projection of another function's parameters or returns is just `any`.
  // The link to the generic is kept elsewhere: lower_fun_annotation records it in
  // vararg_projection and return_projections.
  if (ann::is_params_or_returns(annotation, generics)) return ValueType::any();
  if (std::optional<AnnotationType> body = expand_parameterized_alias(ctx, p.name, p.args)) {
    // A refused push ends the expansion: the substituted body goes to the default path, which
    // creates no records and does not come back here, so an alias that mentions itself cannot
    // recurse forever. An accepted push must be paired with the pop below, or later expansions
    // would see a stale entry.
    if (!ann::generic_stack_push(ctx.expansion_stack, p.name, p.args)) {
      return resolve_annotation_in_context(ctx, *body, generics);
    }
    std::optional<ValueType> result = lower(ctx, *body, generics);
    ann::generic_stack_pop(ctx.expansion_stack);
    return result;
  }
  if (std::optional<GenericInstance> instance = instantiate_generic_class(ctx, p.name, p.args, generics)) {
    // With neither type known, a derived table would add nothing, so the class's own id is
    // returned and no record is created. This covers a refused expansion as well as templates that
    // did not lower.
    if (!instance->key_type && !instance->value_type) return ValueType::table(instance->class_id);
    return ValueType::table(append_instance(ctx, std::move(*instance)));
  }
  // Reached only when no alias or generic class took the name with these arguments. One side is
  // enough to make a map: if only the key lowers, value_type stays absent and is_array_type is
  // false; if neither lowers, the default path answers.
  if (p.name == "table" && p.args.size() == 2) {
    std::optional<ValueType> key = lower(ctx, p.args[0], generics);
    std::optional<ValueType> value = lower(ctx, p.args[1], generics);
    if (!key && !value) return resolve_annotation_in_context(ctx, annotation, generics);
    TableInfo table;
    table.is_map_type = true;
    table.is_array_type = value.has_value();
    table.key_type = std::move(key);
    table.value_type = std::move(value);
    return ValueType::table(append_table(ctx, std::move(table)));
  }
  return resolve_annotation_in_context(ctx, annotation, generics);
}

std::optional<ValueType> lower_union(AnalysisContext& ctx, const std::vector<AnnotationType>& members,
                                     GenericScope generics) {
  auto is_projection = [&](const AnnotationType& m) { return ann::is_params_or_returns(m, generics); };
  // Projections count only when nothing but `nil` stands beside them. In `params<F>|string` the
  // projection is skipped, since its `any` would join the `string`; in `params<F>|nil` it is kept
  // and lowers to `any`.
  const bool has_other = std::any_of(members.begin(), members.end(), [&](const AnnotationType& m) {
    return !is_projection(m) && !m.is_simple("nil");
  });
  // Counts the members tried, not those that lowered, so type_from_member_types can tell that some
  // are absent. For `string|Missing`, where the second name resolves to nothing, it receives 2
  // candidates and 1 type.
  std::size_t candidates = 0;
  std::vector<ValueType> lowered;
  lowered.reserve(members.size());
  for (const AnnotationType& m : members) {
    if (has_other && is_projection(m)) continue;
    ++candidates;
    if (std::optional<ValueType> t = lower(ctx, m, generics)) lowered.push_back(std::move(*t));
  }
  return ann::type_from_member_types(candidates, std::move(lowered));
}

std::optional<ValueType> lower_intersection(AnalysisContext& ctx, const std::vector<AnnotationType>& members,
                                            GenericScope generics) {
  std::vector<ValueType> lowered;
  lowered.reserve(members.size());
  // Members that do not lower are dropped. With `A & Missing` only A's type is left, and it is
  // returned bare instead of as an intersection of one.
  for (const AnnotationType& m : members) {
    if (std::optional<ValueType> t = lower(ctx, m, generics)) lowered.push_back(std::move(*t));
  }
  if (lowered.empty()) return std::nullopt;
  if (lowered.size() == 1) return std::move(lowered.front());
  return ValueType::intersection(std::move(lowered));
}

// A parameter or return-slot symbol of a lowered function type, with its one version.
SymbolIndex append_slot_symbol(AnalysisContext& ctx, SymbolName name, ScopeIndex scope,
                               std::optional<ValueType> type) {
  const SymbolIndex id(ctx.symbols.size());
  Symbol symbol;
  symbol.name = name;
  symbol.scope = scope;
  SymbolVersion& version = symbol.versions.emplace_back();
  version.def = SYNTHETIC_DEF;
  version.resolved = std::move(type);
  version.scope = scope;
  // `version` refers into the symbol's own list, so its fields have to be filled in before the
  // symbol is moved away here.
  ctx.symbols.push_back(std::move(symbol));
  // With two parameters of one name the scope keeps the later symbol, while both remain in
  // ctx.symbols and in the function's args.
  ctx.scope_mut(scope).symbols.insert_or_assign(std::move(name), id);
  return id;
}

}  // namespace

const std::unordered_set<std::string>& event_type_names(const PreResolvedGlobals& store) {
  return store.event_type_names.get_or_init([&] {
    std::unordered_set<std::string> names;
    names.reserve(store.event_types.size());
    for (const auto& [name, payloads] : store.event_types) names.insert(name);
    return names;
  });
}

std::optional<ValueType> annotation_to_value_type(AnalysisContext& ctx, const AnnotationType& annotation,
                                                  GenericScope generics) {
  switch (annotation.kind()) {
    case AnnotationKind::Array:
      return lower_array(ctx, *annotation.as<ann::ty::Array>()->inner, generics);
    case AnnotationKind::Parameterized:
      return lower_parameterized(ctx, annotation, generics);
    case AnnotationKind::Fun: {
      const auto& f = *annotation.as<ann::ty::Fun>();
      return lower_fun_annotation(ctx, f.params, f.returns, f.is_vararg, generics);
    }
    case AnnotationKind::Union:
      return lower_union(ctx, annotation.as<ann::ty::Union>()->members, generics);
    case AnnotationKind::NonNil:
      // The non-nil mark adds nothing to the value type: the result is whatever the inner
      // annotation lowers to.
      return lower(ctx, *annotation.as<ann::ty::NonNil>()->inner, generics);
    case AnnotationKind::Intersection:
      return lower_intersection(ctx, annotation.as<ann::ty::Intersection>()->members, generics);
    case AnnotationKind::TableLiteral:
      return lower_table_literal_annotation(ctx, annotation.as<ann::ty::TableLiteral>()->entries, generics);
    case AnnotationKind::IndexedAccess: {
      const std::string& base = annotation.as<ann::ty::IndexedAccess>()->name;
      // The key plays no part in the result. On a generic base the type is the variable itself, so
      // `T[K]` with T in scope becomes the type variable T; a base that is not generic gives
      // `any`.
      if (ann::is_generic_name(generics, base)) return ValueType::type_variable(base);
      return ValueType::any();
    }
    case AnnotationKind::Simple:
    case AnnotationKind::Backtick:
    case AnnotationKind::VarArgs:
    case AnnotationKind::KeyOf:
    case AnnotationKind::Tuple:
      return resolve_annotation_in_context(ctx, annotation, generics);
  }
  return std::nullopt;
}

std::optional<ValueType> lower_with_declared_shape(AnalysisContext& ctx, const AnnotationType& annotation,
                                                   GenericScope generics, bool declared_shape) {
  // `restore` reads the flag before the assignment below changes it. It puts back the value found,
  // not a fixed false, so a call nested in another leaves the outer call's setting intact.
  struct Restore {
    AnalysisContext& ctx;
    bool saved;
    ~Restore() { ctx.lowering_declared_shape = saved; }
  } restore{ctx, ctx.lowering_declared_shape};
  ctx.lowering_declared_shape = declared_shape;
  return annotation_to_value_type(ctx, annotation, generics);
}

ValueType lower_fun_annotation(AnalysisContext& ctx, std::span<const ann::ParamInfo> params,
                               std::span<const AnnotationType> returns, bool is_vararg, GenericScope generics) {
  const ScopeIndex scope = ctx.open_scope(std::nullopt);
  const std::vector<std::string> names = generic_names(generics);
  Function function;
  function.def_node = SYNTHETIC_DEF;
  function.scope = scope;
  function.is_vararg = is_vararg;

  for (const ann::ParamInfo& param : params) {
    // The `...` entry gets no slot and is handled by the next loop. Skipping it before any push
    // keeps args, param_annotations and param_optional the same length, with one index naming the
    // same parameter in all three.
    if (param.name == "...") continue;
    std::optional<ValueType> type = lower(ctx, param.typ, generics);
    // `x?: number` becomes `number|nil`. When the type did not lower it stays absent, because a
    // union made from nothing but nil would claim the parameter can only be nil.
    if (param.optional && type) type = ValueType::union_of({std::move(*type), ValueType::nil()});
    function.args.push_back(append_slot_symbol(ctx, SymbolName::name(param.name), scope, std::move(type)));
    function.param_annotations.push_back(param.typ);
    function.param_optional.push_back(param.optional);
  }

  for (const ann::ParamInfo& param : params) {
    if (param.name != "...") continue;
    function.vararg_annotation = param.typ;
    if (std::optional<ProjectionKind> projection = ann::find_utility_reference(param.typ, names)) {
      // Copied, not moved: `p` below points into `projection` and is read after this assignment.
      function.vararg_projection = projection;
      function.is_vararg = true;
      if (const auto* p = std::get_if<ann::UtilityParams>(&*projection)) {
        // The whole parameter list is passed, because the generic named in the projection may be
        // bound by another parameter. Without a binding, event_params stays unset but the
        // projection is still kept.
        const auto binding = ann::lookup_generic_binding(AnnotationType::simple(p->generic), generics, params,
                                                         event_type_names(ctx.store()));
        if (binding) function.event_params = EventParams{binding->first, binding->second};
      }
    } else if (auto named = ann::expand_params_utility(param.typ, params, names)) {
      function.event_params = EventParams{std::move(named->first), named->second};
    }
  }

  // A single return in tuple form may hold several alternative groups of return values. They are
  // merged into one list of positions, with the separate groups kept as overloads; other returns
  // are lowered one by one below.
  const bool grouped = returns.size() == 1 && ann::is_tuple_form(returns[0]);
  if (grouped) {
    const std::vector<ann::ty::Tuple> groups = ann::collect_members(returns[0]);
    // One group whose last position is variadic is enough to mark the whole function. Empty groups
    // are skipped before back() is read.
    function.has_vararg_return = std::any_of(groups.begin(), groups.end(), [](const ann::ty::Tuple& g) {
      return !g.positions.empty() && g.positions.back().typ.kind() == AnnotationKind::VarArgs;
    });
    ann::ReturnGroupSummary summary =
        ann::convert_annotation_signatures(groups, prescan_signature_lowering(ctx, generics));
    function.return_annotations = std::move(summary.position_types);
    function.return_annotations_raw = std::move(summary.position_annotations);
    function.return_labels = std::move(summary.position_names);
    function.overloads = std::move(summary.group_overloads);
  } else {
    for (const AnnotationType& r : returns) {
      // A return that does not lower becomes `any` and is not skipped, so positions hold. For
      // `fun(): Missing, string` the list is `any`, `string`, and the string stays at index 1.
      function.return_annotations.push_back(lower(ctx, r, generics).value_or(ValueType::any()));
      function.return_annotations_raw.push_back(r);
    }
    function.has_vararg_return = !returns.empty() && returns.back().kind() == AnnotationKind::VarArgs;
  }
  function.explicit_void_return = returns.empty();

  // Lowering above may have appended functions; the new one takes the next id.
  const FunctionIndex id(ctx.functions.size());
  // Counts slots from return_annotations, not from `returns`: a grouped return is one entry there
  // but can give several positions. The slot names carry the function's id, so nothing between
  // taking the id and the push into ctx.functions may lower an annotation, as that could append a
  // function and take the id.
  for (std::size_t i = 0; i < function.return_annotations.size(); ++i) {
    function.rets.push_back(
        append_slot_symbol(ctx, SymbolName::function_ret(id, i), scope, function.return_annotations[i]));
  }
  // Keys are positions in `returns` as written. With F in scope, `fun(f: F): boolean, returns<F>`
  // stores its projection under 1. Without generics in scope there is no name to project from, so
  // the search is skipped.
  if (!generics.empty()) {
    for (std::size_t i = 0; i < returns.size(); ++i) {
      if (std::optional<ProjectionKind> projection = ann::find_utility_reference(returns[i], names)) {
        function.return_projections.insert_or_assign(i, std::move(*projection));
      }
    }
  }
  ctx.functions.push_back(std::move(function));
  return ValueType::function(id);
}

std::optional<GenericInstance> instantiate_generic_class(AnalysisContext& ctx, std::string_view name,
                                                         std::span<const AnnotationType> args, GenericScope generics) {
  std::optional<TableIndex> id;
  // With stub types preferred, the store's class wins over a file class of the same name; if the
  // store has none, the file's view is still asked.
  if (ctx.prefer_stub_types) {
    const auto& store_classes = ctx.store().classes;
    if (auto it = store_classes.find(name); it != store_classes.end()) id = it->second;
  }
  if (!id) {
    if (const TableIndex* found = ctx.classes.get(name)) id = *found;
  }
  if (!id) return std::nullopt;
  const TableInfo& generic = ctx.table(*id);
  if (!generic.generic_kv_annotations || generic.generic_params.size() != args.size()) return std::nullopt;
  // Both templates are filled in before anything is lowered, because lower() can append tables and
  // `generic` refers into them. For parameters K, V with templates K and `V[]`, the arguments
  // `string, number` give key `string` and value `number[]`.
  AnnotationType key = ann::substitute_annotation_generics(generic.generic_kv_annotations->first,
                                                           generic.generic_params, args);
  AnnotationType value = ann::substitute_annotation_generics(generic.generic_kv_annotations->second,
                                                             generic.generic_params, args);
  GenericInstance instance{std::nullopt, *id, std::nullopt};
  // On refusal the instance carries only the class id, which lower_parameterized turns into the
  // plain class type.
  if (!ann::generic_stack_push(ctx.expansion_stack, name, args)) return instance;
  instance.key_type = lower(ctx, key, generics);
  instance.value_type = lower(ctx, value, generics);
  ann::generic_stack_pop(ctx.expansion_stack);
  return instance;
}

ValueType lower_table_literal_annotation(AnalysisContext& ctx, std::span<const ann::TableEntry> entries,
                                         GenericScope generics) {
  TableInfo fresh;
  fresh.declared_shape = ctx.lowering_declared_shape;
  // The table is appended empty so that its id exists first; nested literals then get larger ids.
  // In `{a: {b: number}}` the outer table is n and the inner n + 1. Lowering an entry can append
  // tables, so the table is fetched again by id after each one and no reference is held across the
  // loop.
  const TableIndex id = append_table(ctx, std::move(fresh));
  for (const ann::TableEntry& entry : entries) {
    std::optional<ValueType> type = lower(ctx, entry.typ, generics);
    if (!type) continue;
    // `[string]` sets key and value type, `[any]` only the value type, and any other key becomes a
    // field. `{[string]: number, name: string}` yields a string key type, a number value type and
    // one field, `name`.
    if (entry.key == "[string]") {
      TableInfo& table = ctx.table_mut(id);
      table.key_type = ValueType::string();
      table.value_type = std::move(type);
    } else if (entry.key == "[any]") {
      ctx.table_mut(id).value_type = std::move(type);
    } else {
      FieldInfo field;
      // The expression takes a copy of the type, so this must come before the move on the next
      // line.
      field.value_expr = ctx.push_expr(Expr::Constant{*type});
      field.ty = std::move(type);
      field.annotation = entry.typ;
      ctx.table_mut(id).fields.insert_or_assign(entry.key, std::move(field));
    }
  }
  return ValueType::table(id);
}

std::optional<AnnotationType> expand_parameterized_alias(const AnalysisContext& ctx, std::string_view name,
                                                         std::span<const AnnotationType> args) {
  const StringMap<ParameterizedAlias>& own = ctx.parameterized_aliases;
  const StringMap<ParameterizedAlias>& stored = ctx.store().parameterized_aliases;
  const StringMap<ParameterizedAlias>* order[2] = {&own, &stored};
  // The file's aliases are asked first by default, the store's first when stub types are
  // preferred.
  if (ctx.prefer_stub_types) std::swap(order[0], order[1]);
  for (const StringMap<ParameterizedAlias>* map : order) {
    auto it = map->find(name);
    if (it == map->end()) continue;
    const ParameterizedAlias& alias = it->second;
    if (alias.params.size() != args.size()) return std::nullopt;
    return ann::substitute_annotation_generics(alias.body, alias.params, args);
  }
  return std::nullopt;
}

std::optional<ValueType> resolve_annotation_in_context(const AnalysisContext& ctx, const AnnotationType& annotation,
                                                       GenericScope generics) {
  if (ctx.prefer_stub_types) {
    const PreResolvedGlobals& store = ctx.store();
    if (auto t = ann::resolve_annotation_type_plain(annotation, generics, store.classes, store.aliases)) return t;
  }
  return resolve_annotation_type(annotation, generics, ctx.classes, ctx.aliases);
}

std::optional<ValueType> resolve_annotation_type(const AnnotationType& annotation, GenericScope generics,
                                                 const ClassView& classes, const AliasView& aliases) {
  return ann::resolve_annotation_type(annotation, generics, ViewNames<TableIndex>(classes),
                                      ViewNames<ValueType>(aliases));
}

}  // namespace orvane::engine::analysis

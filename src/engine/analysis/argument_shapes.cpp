// Argument shapes before types settle.
#include "engine/analysis/argument_shapes.hpp"

#include <algorithm>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/names.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

// Adds the type unless an equal or structurally compatible one is kept already.
void add_distinct(AnalysisContext& ctx, std::vector<ValueType>& kept, ValueType type) {
  for (const ValueType& k : kept) {
    // The kept type is passed first and the new one second, and the earlier of two compatible
    // types stays, so the order of the input decides which one survives.
    if (k == type || ctx.services->types_structurally_compatible(ctx, k, type, 0)) return;
  }
  kept.push_back(std::move(type));
}

// The element type of a table from its positional items or its value type.
std::optional<std::optional<ValueType>> table_elements(AnalysisContext& ctx, TableIndex table) {
  // The two optionals mean different things. An empty outer one says the table has neither items
  // nor a value type, so the caller may try another route. An engaged outer one with nothing
  // inside says there are items but none resolved, and the caller stops there with no element
  // type.
  const TableInfo& t = ctx.table(table);
  if (!t.items.empty()) {
    // Copied because resolving the items may append table records, which could leave `t` dangling.
    const std::vector<ExprId> items = t.items;
    return fold_union(resolve_distinct_expr_types(ctx, items));
  }
  if (t.value_type) return std::optional<ValueType>(t.value_type);
  return std::nullopt;
}

// An unannotated parameter position holds an empty Simple.
bool is_placeholder(const annotations::AnnotationType& a) { return a.is_simple(""); }

// Gathers the shapes that have named fields and no value type, going into nested unions but not
// into intersections. The pointers refer into `type`, so they must not outlive it.
void collect_field_shapes(const ValueType& type, std::vector<const core::TableShape*>& out) {
  if (type.is(TypeKind::TableShape)) {
    const core::TableShape& shape = type.table_shape();
    if (!shape.value_type && !shape.fields.empty()) out.push_back(&shape);
  } else if (type.is(TypeKind::Union)) {
    for (const ValueType& m : type.members()) {
      if (m.is(TypeKind::TableShape) || m.is(TypeKind::Union))
        platform::grow_stack([&] { collect_field_shapes(m, out); });
    }
  }
}

}  // namespace

std::optional<ValueType> fold_union(std::vector<ValueType> types) {
  if (types.empty()) return std::nullopt;
  ValueType result = std::move(types.front());
  // Three types fold as ((a | b) | c); a single type comes back unchanged.
  for (std::size_t i = 1; i < types.size(); ++i) result = ValueType::union_pair(std::move(result), std::move(types[i]));
  return result;
}

std::vector<ValueType> resolve_distinct_expr_types(AnalysisContext& ctx, std::span<const ExprId> exprs) {
  std::vector<ValueType> kept;
  for (ExprId e : exprs) {
    // An expression without a type is skipped, so the result may be shorter than the input and its
    // positions do not match the expressions.
    if (std::optional<ValueType> t = ctx.services->resolve_expr(ctx, e)) add_distinct(ctx, kept, std::move(*t));
  }
  return kept;
}

// Tries the cheapest evidence first: the table the expression denotes, then its resolved type. A
// table with neither items nor a value type falls through to the next step instead of ending the
// search.
std::optional<ValueType> element_type_of_expr(AnalysisContext& ctx, ExprId expr) {
  if (const std::optional<IterationCall> call = ctx.services->iteration_call_of(ctx, expr)) {
    // Stored value arguments behind an iteration call rule out an answer before any table or type
    // is looked at.
    if (!ctx.services->stored_value_arguments(ctx, call->call, call->index).empty()) return std::nullopt;
  }
  if (const std::optional<TableIndex> table = expr_table_id(ctx, expr, false)) {
    if (std::optional<std::optional<ValueType>> elements = table_elements(ctx, *table)) return std::move(*elements);
  }
  const std::optional<ValueType> type = ctx.services->resolve_expr(ctx, expr);
  if (!type) return std::nullopt;
  // Only array-like direct members count: shapes with a value type and no key type, and tables
  // with a value type that are not map types. For a union of an unkeyed shape of number and a
  // string-keyed shape of boolean the result is number; with no such member it is none.
  if (type->is(TypeKind::Union) || type->is(TypeKind::Intersection)) {
    std::vector<ValueType> candidates;
    for (const ValueType& m : type->members()) {
      if (m.is(TypeKind::TableShape)) {
        const core::TableShape& shape = m.table_shape();
        if (shape.value_type && !shape.key_type) add_distinct(ctx, candidates, *shape.value_type);
      } else if (const std::optional<TableIndex> id = m.table_index()) {
        const TableInfo& t = ctx.table(*id);
        if (!t.is_map_type && t.value_type) add_distinct(ctx, candidates, *t.value_type);
      }
    }
    return fold_union(std::move(candidates));
  }
  if (const std::optional<TableIndex> id = type->table_index()) {
    if (std::optional<std::optional<ValueType>> elements = table_elements(ctx, *id)) return std::move(*elements);
    // The table itself said nothing, so the lookup along its chain answers; a chain result that is
    // an empty list folds to none.
    if (std::optional<std::vector<ValueType>> chain = ctx.services->resolve_field_type_in_chain(ctx, *id, true))
      return fold_union(std::move(*chain));
    return std::nullopt;
  }
  // A shape with named fields alone has no value type, so it gives none.
  if (type->is(TypeKind::TableShape)) return type->table_shape().value_type;
  return std::nullopt;
}

std::optional<ValueType> symbol_first_version_type(AnalysisContext& ctx, SymbolIndex symbol) {
  const SymbolVersion& first = ctx.version(symbol, 0);
  // A type already settled for version 0 wins over resolving its source again; with neither, the
  // symbol has no type here.
  if (first.resolved) return first.resolved;
  if (!first.source) return std::nullopt;
  // The id is copied out because resolving may append records and move the version that `first`
  // refers to.
  const ExprId source = *first.source;
  return ctx.services->resolve_expr(ctx, source);
}

CallSignature callable_signature_of_expr(AnalysisContext& ctx, ExprId expr) {
  const std::optional<ValueType> type = ctx.services->resolve_expr(ctx, expr);
  if (!type) return {};
  if (const std::optional<TableIndex> id = type->table_index()) {
    // A named table stands for its own type as the return, with the parameters left absent; an
    // unnamed one gives an empty signature.
    if (!ctx.table(*id).name) return {};
    return {std::nullopt, type};
  }
  const std::optional<FunctionIndex> fid = type->function_index();
  if (!fid) return {};
  // Copies: resolution below may append records.
  const Function& f = ctx.function(*fid);
  const std::optional<ValueType> first_return =
      f.return_annotations.empty() ? std::nullopt : std::optional<ValueType>(f.return_annotations.front());
  const ScopeIndex scope = f.scope;
  const std::vector<annotations::AnnotationType> annotations = f.param_annotations;

  CallSignature signature;
  // The symbol for the function's first return value, looked up from the function's own scope. It
  // supplies a type where the annotation is missing or says too little.
  const std::optional<SymbolIndex> slot = lookup_name(ctx, SymbolNameRef::function_ret(*fid, 0), scope);
  // A first return annotated as any is narrowed by the slot: a slot of number gives number, and a
  // missing or untyped slot gives any. Without an annotation, or with a bare type variable, the
  // same missing slot gives no return type at all.
  if (first_return && first_return->is(TypeKind::Any)) {
    std::optional<ValueType> slot_type = slot ? symbol_first_version_type(ctx, *slot) : std::nullopt;
    signature.returns = slot_type ? std::move(slot_type) : ValueType::any();
  } else if (!first_return || first_return->is(TypeKind::TypeVariable)) {
    if (slot) signature.returns = symbol_first_version_type(ctx, *slot);
  } else {
    signature.returns = first_return;
  }
  // One real annotation is enough to give a full list, with one entry per position so indexes
  // still match the parameters. Annotations {placeholder, number} give {any, number}; two
  // placeholders leave `params` absent. An annotation that cannot be lowered also becomes any.
  if (std::any_of(annotations.begin(), annotations.end(), [](const auto& a) { return !is_placeholder(a); })) {
    std::vector<ValueType> params;
    params.reserve(annotations.size());
    for (const annotations::AnnotationType& a : annotations) {
      std::optional<ValueType> lowered =
          is_placeholder(a) ? std::nullopt : ctx.services->resolve_annotation_type(ctx, a, {});
      params.push_back(lowered ? std::move(*lowered) : ValueType::any());
    }
    signature.params = std::move(params);
  }
  return signature;
}

std::vector<TableIndex> arg_table_ids_of_type(const AnalysisData& data, const ValueType& type) {
  std::vector<TableIndex> out;
  if (type.is(TypeKind::Table)) {
    if (const std::optional<TableIndex> id = type.table_index()) out.push_back(*id);
    return out;
  }
  if (!type.is(TypeKind::Union) && !type.is(TypeKind::Intersection)) return out;
  for (const ValueType& m : type.members()) {
    if (const std::optional<TableIndex> id = m.table_index())
      out.push_back(*id);
  }
  // With a plain table A and a map table M, the intersection gives {M} while the union gives {A,
  // M}. An intersection without map tables keeps all it found.
  if (type.is(TypeKind::Intersection) &&
      std::any_of(out.begin(), out.end(), [&](TableIndex id) { return data.table(id).is_map_type; })) {
    std::erase_if(out, [&](TableIndex id) { return !data.table(id).is_map_type; });
  }
  return out;
}

std::vector<KeyValuePair> shape_key_value_pairs(const ValueType& type) {
  std::vector<const core::TableShape*> shapes;
  type.collect_indexed_shapes(shapes);
  // Keyed shapes take precedence inside an intersection, as map tables do in
  // arg_table_ids_of_type; a union keeps both sorts.
  if (type.is(TypeKind::Intersection) &&
      std::any_of(shapes.begin(), shapes.end(), [](const core::TableShape* s) { return s->key_type.has_value(); })) {
    std::erase_if(shapes, [](const core::TableShape* s) { return !s->key_type; });
  }
  std::vector<KeyValuePair> pairs;
  for (const core::TableShape* shape : shapes) {
    // A shape without a key type is an array, so its keys are numbers.
    ValueType key = shape->key_type ? *shape->key_type : ValueType::number();
    ValueType value = *shape->value_type;
    // Named fields widen the pair, since iterating also meets them. An unkeyed shape of boolean
    // with one string field gives the key number | string and the value boolean | string.
    if (!shape->fields.empty()) {
      key = ValueType::union_pair(std::move(key), ValueType::string());
      std::vector<ValueType> values{std::move(value)};
      for (const core::TableShapeField& f : shape->fields) values.push_back(f.type);
      value = ValueType::union_of(std::move(values));
    }
    pairs.push_back(KeyValuePair{std::move(key), std::move(value)});
  }
  if (!pairs.empty()) return pairs;
  // Reached only when no shape has a value type. Each shape collected here has at least one field,
  // so the union of its field types is never built from an empty list.
  std::vector<const core::TableShape*> named;
  collect_field_shapes(type, named);
  for (const core::TableShape* shape : named) {
    std::vector<ValueType> values;
    for (const core::TableShapeField& f : shape->fields) values.push_back(f.type);
    pairs.push_back(KeyValuePair{ValueType::string(), ValueType::union_of(std::move(values))});
  }
  return pairs;
}

}  // namespace orvane::engine::analysis

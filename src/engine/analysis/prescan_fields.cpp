// Declared class fields of the annotation prescan: field types, index signatures, enum values.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/prescan_steps.hpp"
#include "engine/annotations/fun_alias_text.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::analysis::detail {

namespace ann = annotations;
using core::TypeKind;
using core::ValueType;

namespace {

// The text between the brackets of "[string]", "[number]" or "[G]" with G a generic parameter.
std::optional<std::string_view> index_key(std::string_view name, const std::vector<std::string>& generic_params) {
  // The length check keeps front, back and the substr below in range. "[K]" with generic parameter
  // K gives "K"; "[boolean]" gives nothing unless a parameter has that name, and is then lowered
  // as an ordinary field. The view points into `name`, which must outlive it.
  if (name.size() < 2 || name.front() != '[' || name.back() != ']') return std::nullopt;
  std::string_view inner = name.substr(1, name.size() - 2);
  if (name == "[string]" || name == "[number]") return inner;
  for (const std::string& g : generic_params) {
    if (g == inner) return inner;
  }
  return std::nullopt;
}

template <class Map>
const typename Map::mapped_type* find_mapped(const Map& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// A function type written in place keeps its own text. One reached through an alias matches
// neither function case and falls through to the expansion, which is given the file's function
// aliases and the store's.
std::optional<std::string> signature_text(const ann::FieldDoc& field, const ValueType& type, const PrescanState& state,
                                          const PreResolvedGlobals& store) {
  const bool function = type.kind() == TypeKind::Function;
  if (function) {
    if (const std::string* name = field.typ.simple_text(); name && name->starts_with("fun(")) return *name;
    if (field.typ.kind() == ann::AnnotationKind::Fun) return field.typ.to_text();
  }
  if (field.typ.kind() == ann::AnnotationKind::NonNil) return field.typ.to_text();
  std::unordered_set<std::string> visited;
  return ann::expand_fun_alias_text(field.typ, ann::MapNames(state.fun_alias_types), ann::MapNames(store.alias_fun_types),
                                    visited);
}

// The field's type moves into the table: later steps read only the names of the declared fields.
void lower_field(AnalysisContext& ctx, const PrescanState& state, const ann::ClassDeclaration& d, TableIndex table_id,
                 std::span<const ann::GenericDecl> scope, ann::FieldDoc& field) {
  const bool own = d.declared_field_names.contains(field.name);
  // `declared` is wider than `own`: it also covers annotated members. It is passed on to the
  // lowering and keeps a vague type out of the inferable fields below, while `own` alone decides
  // whether the field's location is tied to the table.
  const bool declared = own || d.annotated_members.contains(field.name);
  const std::vector<std::string>& generic_params = d.generic_names;

  // An index signature sets the table's key and value types and creates no field. The value is
  // lowered first, so a failure leaves both types as they were. If a class has several signatures,
  // the last one that lowers wins.
  if (std::optional<std::string_view> key = index_key(field.name, generic_params)) {
    std::optional<ValueType> value = lower_with_declared_shape(ctx, field.typ, scope, declared);
    if (!value) return;
    TableInfo& table = ctx.table_mut(table_id);
    table.key_type = field.name == "[string]"   ? ValueType::string()
                     : field.name == "[number]" ? ValueType::number()
                                                : ValueType::type_variable(std::string(*key));
    table.value_type = std::move(value);
    return;
  }

  std::optional<ValueType> type = lower_with_declared_shape(ctx, field.typ, scope, declared);
  // Without a type only a field that depends on the class's own generic parameters is kept.
  if (!type && (generic_params.empty() || !ann::contains_any_of(field.typ, generic_params))) return;

  FieldInfo info;
  info.visibility = field.visibility;
  info.optional = field.typ.kind() == ann::AnnotationKind::NonNil;
  if (const std::string* description = find_mapped(d.field_descriptions, field.name)) info.description = *description;
  if (const syntax::TextRange* location = find_mapped(d.member_ranges, field.name)) {
    info.name_range = *location;
    if (info.visibility != VISIBILITY_PUBLIC) info.visibility_range = *location;
    if (own) ctx.field_assignment_classes.insert_or_assign(location->start, table_id);
  }
  // The entry keeps its annotation but has no `ty`, with a nil constant standing as its value. The
  // merging steps test for a missing `ty` and do not share such a field as a typed one.
  if (!type) {
    info.value_expr = ctx.push_expr(Expr::Constant{ValueType::nil()});
    info.annotation = std::move(field.typ);
    ctx.table_mut(table_id).fields.insert_or_assign(field.name, std::move(info));
    return;
  }

  // This reads the field's annotation, so it has to come before the move into `info` further down.
  info.signature_text = signature_text(field, *type, state, ctx.store());
  info.value_expr = ctx.push_expr(Expr::Constant{*type});
  if (const std::string* value = find_mapped(d.member_values, field.name)) {
    // The emptiness test guards front(). A value that begins with a quote is stored without its
    // quote characters; any other, an empty one included, goes to number_values as written,
    // without being parsed.
    if (!value->empty() && ann::text::is_quote(value->front())) {
      ctx.string_values.insert_or_assign(info.value_expr, std::string(ann::text::strip_quote_characters(*value)));
    } else {
      ctx.number_values.insert_or_assign(info.value_expr, *value);
    }
  }
  // A field is open to inference in two cases: its type is `any` or a plain table and nothing
  // declares it, or it is listed as untyped, whatever its type. The test needs `type`, which is
  // moved away just after.
  if ((type->kind() == TypeKind::Any || type->is_plain_table()) && !declared) {
    ctx.inferable_class_fields.emplace(table_id, field.name);
  } else if (d.untyped_members.contains(field.name)) {
    ctx.inferable_class_fields.emplace(table_id, field.name);
  }
  info.ty = std::move(type);
  info.annotation = std::move(field.typ);
  // Assignment replaces an existing entry, so a name that occurs twice among the members ends with
  // its last lowered form.
  ctx.table_mut(table_id).fields.insert_or_assign(field.name, std::move(info));
}

}  // namespace

void lower_declared_fields(AnalysisContext& ctx, PrescanState& state) {
  // The position ties a declaration to its table through table_of, so the loop counts rather than
  // iterating. The declaration is mutable because lower_field moves the annotations out of its
  // members; they must not be read again afterwards.
  for (std::size_t i = 0; i < state.scan.classes.size(); ++i) {
    ann::ClassDeclaration& d = state.scan.classes[i];
    const TableIndex table_id = state.table_of(i);
    std::vector<ann::GenericDecl> scope;
    scope.reserve(d.generic_names.size());
    for (const std::string& name : d.generic_names) scope.push_back({name, std::nullopt});
    for (ann::FieldDoc& field : d.members) lower_field(ctx, state, d, table_id, scope, field);
  }
}

}  // namespace orvane::engine::analysis::detail

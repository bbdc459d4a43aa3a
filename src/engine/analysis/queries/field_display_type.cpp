// The type shown for a field, and the expressions and candidates it is made of.
#include <algorithm>

#include "engine/analysis/display_sources.hpp"
#include "engine/analysis/queries/field_display.hpp"
#include "engine/analysis/table_shape_merge.hpp"
#include "engine/analysis/type_accumulator.hpp"
#include "engine/analysis/union_shaping.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using core::TypeKind;
using core::ValueType;

void push_distinct(std::vector<ValueType>& list, ValueType type) {
  if (std::find(list.begin(), list.end(), type) == list.end()) list.push_back(std::move(type));
}

// The display types of the field's value expressions, in order of first appearance.
// Each value is shown through the pass's memo when one is open (`resolved` is the data's
// own list): a class's fields are shown again for every value checked against it.
std::vector<ValueType> value_display_types(const AnalysisData& data, ResolvedTypeView resolved,
                                           const FieldInfo& field) {
  std::vector<ValueType> shown;
  for (const ExprId e : field_value_exprs(data, resolved, field).exprs) {
    if (std::optional<ValueType> t = expr_display_type(data, e)) push_distinct(shown, std::move(*t));
  }
  return shown;
}

std::optional<ValueType> joined_display_type(const AnalysisData& data, std::vector<ValueType> types) {
  if (types.empty()) return std::nullopt;
  // The display's reduction: tables whose fields another member covers say nothing more.
  return ValueType::union_of(drop_covered_tables(data, std::move(types)));
}

std::optional<ValueType> field_any_display_type(const AnalysisData& data, ResolvedTypeView resolved,
                                                const FieldInfo& field) {
  std::vector<ValueType> candidates;
  VisitedSet visited;
  if (!field_value_candidates(data, resolved, field, candidates, visited, 0)) return std::nullopt;
  return joined_display_type(data, std::move(candidates));
}

// A declared table type with the table shapes of the file's own values merged in.
std::optional<ValueType> refine_field_table_type(const AnalysisData& data, const FieldInfo& field) {
  std::vector<ValueType> values;
  if (field.ty->is(TypeKind::Table) && field.ty->table_index()) {
    auto add = [&](ExprId e) {
      if (e.is_global()) return;
      if (std::optional<ValueType> t = expr_display_type(data, e)) values.push_back(std::move(*t));
    };
    add(field.value_expr);
    for (const ExprId e : field.other_exprs) add(e);
  }
  return merge_types_into_table_shape(data, *field.ty, values);
}

// "List" or "List?" written for a generic class the annotation gives arguments becomes
// "List<string>" or "List<string>?" when every argument names a known type.
std::string with_class_type_args(const AnalysisData& data, const FieldInfo& field, std::string text) {
  const std::optional<std::vector<annotations::AnnotationType>> args = class_type_args(data, *field.annotation);
  if (!args) return text;
  for (const annotations::AnnotationType& arg : *args)
    if (!annotation_names_resolve(data, arg)) return text;
  const ValueType bare = field.ty->without_nil();
  const std::optional<TableIndex> table = bare.is(TypeKind::Table) ? bare.table_index() : std::nullopt;
  if (!table) return text;
  const TableInfo& info = data.table(*table);
  if (!info.name || info.generic_params.empty()) return text;
  const std::string& name = *info.name;
  if (text != name && text != name + "?") return text;
  std::string out = name + "<";
  for (std::size_t i = 0; i < args->size(); ++i) {
    if (i > 0) out += ", ";
    out += (*args)[i].to_text();
  }
  out += ">";
  out += text.substr(name.size());
  return out;
}

}  // namespace

FieldValueExprs field_value_exprs(const AnalysisData& data, ResolvedTypeView resolved, const FieldInfo& field) {
  return field_value_exprs(data, resolved, field, VisitedSet(), 0);
}

FieldValueExprs field_value_exprs(const AnalysisData& data, ResolvedTypeView resolved, const FieldInfo& field,
                                  const VisitedSet& visited, std::uint64_t depth) {
  bool nil_value = false;
  if (!field.other_exprs.empty()) {
    // A copy: the value expression is displayed again once it is listed.
    VisitedSet copy = visited;
    const std::optional<ValueType> value = display_type_of_expr(data, resolved, field.value_expr, copy, depth + 1);
    nil_value = value && value->is(TypeKind::Nil);
  }
  // The side tables of the IR build answer first; the main rule is their fallback. A
  // field always has a value expression, so an empty answer is a services table
  // without the display rows: the main rule answers then too.
  const DisplayState state{resolved.compacted(), visited, static_cast<std::uint32_t>(std::min<std::uint64_t>(depth, DISPLAY_DEPTH_LIMIT))};
  DisplaySources sources = type_members_for_display(data, field.value_expr, field.other_exprs, nil_value, state);
  if (sources.exprs.empty()) {
    FieldAssignedExprs main = field_assigned_exprs(data, field.value_expr, field.other_exprs, nil_value);
    return {std::move(main.exprs), main.value_left_out};
  }
  // Matched against the main rule's answer in place: the walk's fallback has just built it.
  const std::optional<bool> main_left_out =
      field_assigned_exprs_match(data, field.value_expr, field.other_exprs, nil_value, sources.exprs);
  return {std::move(sources.exprs), main_left_out.value_or(false)};
}

bool field_value_candidates(const AnalysisData& data, ResolvedTypeView resolved, const FieldInfo& field,
                            std::vector<ValueType>& candidates, VisitedSet& visited, std::uint64_t depth) {
  TypeAccumulator collector;
  collector.add(data, field.value_expr, display_type_of_expr(data, resolved, field.value_expr, visited, depth + 1));
  for (const ExprId e : field.other_exprs)
    collector.add(data, e, display_type_of_expr(data, resolved, e, visited, depth + 1));
  bool informative = false;
  for (ValueType& t : std::move(collector).finish()) {
    if (!t.is(TypeKind::Any)) informative = true;
    push_distinct(candidates, std::move(t));
  }
  return informative;
}

std::optional<ValueType> field_display_type(const AnalysisData& data, const FieldInfo& field) {
  const ResolvedTypeView resolved(data.expr_type_memo);
  if (!field.ty) return joined_display_type(data, value_display_types(data, resolved, field));
  if (field.ty->is(TypeKind::Any)) {
    std::optional<ValueType> shown = field_any_display_type(data, resolved, field);
    return shown ? shown : ValueType::any();
  }
  std::optional<ValueType> refined = refine_field_table_type(data, field);
  return refined ? refined : field.ty;
}

std::string field_type_text(const AnalysisData& data, const FieldInfo& field, std::uint64_t depth) {
  if (field.signature_text) return *field.signature_text;
  const ResolvedTypeView resolved(data.expr_type_memo);
  if (!field.ty) {
    const std::optional<ValueType> shown = joined_display_type(data, value_display_types(data, resolved, field));
    return shown ? type_to_text(data, *shown, depth + 1) : "?";
  }
  std::string text;
  if (field.ty->is(TypeKind::Any)) {
    const std::optional<ValueType> shown = field_any_display_type(data, resolved, field);
    text = type_to_text(data, shown ? *shown : ValueType::any(), depth + 1);
  } else {
    text = type_to_text(data, *field.ty, depth + 1);
  }
  // Only the field's own type takes its annotation's arguments back, never a computed one.
  if (!field.ty->is(TypeKind::Any) && field.annotation) text = with_class_type_args(data, field, std::move(text));
  if (field.optional) text += "!";
  return text;
}

}  // namespace orvane::engine::analysis::queries

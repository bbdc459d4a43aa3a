// Values written into fields checked against the fields' declared types, in three
// passes: field assignments, constructors of locals declared as a class, and the element
// constructors of lists declared as an array of a class.
#include "engine/diagnostics/field_type_mismatch.hpp"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/analysis/compatibility_checks.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/type_relation.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_class_typed_symbols.hpp"
#include "engine/diagnostics/type_relations.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::ExprId;
using analysis::FieldAssignment;
using analysis::FieldInfo;
using analysis::FileAnalysis;
using analysis::SymbolIndex;
using analysis::TableIndex;
using analysis::TextRange;
using core::TypeKind;
using core::ValueType;

bool fits(const FileAnalysis& file, const ValueType& a, const ValueType& b) {
  return a.is_assignable_to(b) || analysis::is_subtype(file, file.expr_type_memo, a, b);
}

// The type without its nil members; a lone type stays as it is.
ValueType union_without_nil(const ValueType& t) {
  if (!t.is(TypeKind::Union)) return t;
  std::vector<ValueType> rest;
  for (const ValueType& member : t.members())
    if (!member.is(TypeKind::Nil)) rest.push_back(member);
  return ValueType::union_of(std::move(rest));
}

void report_field_mismatch(const FileAnalysis& file, const std::string& name, const ValueType& actual,
                           const ValueType& declared, TextRange range, std::vector<RelatedInfo> related,
                           std::vector<Diagnostic>& out) {
  std::string message = "expected `" + analysis::queries::type_to_text(file, declared, 1) + "` for field '" + name +
                        "', got `" + analysis::queries::type_to_text(file, actual, 1) + "`";
  append_mismatch_explanation(message, file, actual, declared);
  push_diagnostic_with_related(codes::FIELD_TYPE_MISMATCH, out, std::move(message), range.start, range.end,
                               std::move(related));
}

std::vector<RelatedInfo> field_declared_here(TableIndex table, const std::optional<TextRange>& location) {
  if (table.is_global() || !location) return {};
  return {RelatedInfo{"Field declared here", std::nullopt, location->start, location->end}};
}

// The value a declaration wrote: a typed declaration keeps it as the link behind the type.
std::optional<ExprId> written_value(const analysis::SymbolVersion& version) {
  return version.link ? version.link : version.source;
}

// The element class of an array-of-class type: the type itself or its first union member
// that is such an array.
std::optional<TableIndex> array_element_class(const FileAnalysis& file, const ValueType& type) {
  const std::span<const ValueType> candidates =
      type.is(TypeKind::Union) ? type.members() : std::span<const ValueType>(&type, 1);
  for (const ValueType& candidate : candidates) {
    const std::optional<TableIndex> list = candidate.table_index();
    if (!list) continue;
    const analysis::TableInfo& info = file.table(*list);
    if (!info.is_array_type || !info.value_type) continue;
    if (const std::optional<TableIndex> element = info.value_type->table_index()) return element;
  }
  return std::nullopt;
}

// A class's field map also holds the fields it took over from its parents; those are
// not the class's own declarations.
bool copied_from_parent(const FileAnalysis& file, const analysis::TableInfo& klass, const std::string& name,
                        const FieldInfo& field) {
  return std::any_of(klass.parents.begin(), klass.parents.end(), [&](TableIndex parent) {
    const FieldInfo* inherited = analysis::find_field(file, parent, name);
    return inherited && inherited->name_range == field.name_range;
  });
}

void check_field_assignment(const FileAnalysis& file, const FieldAssignment& write,
                            std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) {
  const FieldInfo* field = analysis::find_field(file, write.table, write.field);
  if (!field || !field->ty) return;
  const ValueType& declared = *field->ty;
  std::optional<ValueType> actual_fresh;
  const std::optional<ValueType>& actual = analysis::queries::expr_display_type_view(file, write.value, actual_fresh);
  if (!actual) return;
  if (field->weak) {
    if (declared.is(TypeKind::Table)) {
      const std::optional<TableIndex> id = declared.table_index();
      if (!id || file.table(*id).stub_mark) return;
      if (!file.table(*id).name && actual->is(TypeKind::Table)) return;
    }
    if (actual->is(TypeKind::Nil)) return;
  }
  // A member that fits is enough only where the field's value was settled by code: a weak
  // entry, or a field whose definitions type resolution settled at its end.
  if (declared.is(TypeKind::Intersection) &&
      (field->weak || file.ir.resolved_field_writes.contains({write.table, write.field}))) {
    const auto members = declared.members();
    if (std::any_of(members.begin(), members.end(), [&](const ValueType& m) { return fits(file, *actual, m); }))
      return;
  }
  if (write.existing_optional) {
    if (actual->is(TypeKind::Nil)) return;
    if (fits(file, union_without_nil(*actual), declared)) return;
  }
  if (actual->is_assignable_to(declared)) return;
  if (analysis::is_subtype(file, file.expr_type_memo, *actual, declared)) {
    analysis::check_value_against_type(file, candidates, *actual, declared, write.value_start, write.value_end);
    return;
  }
  report_field_mismatch(file, write.field, *actual, declared, TextRange{write.value_start, write.value_end},
                        field_declared_here(write.table, field->name_range), out);
}

}  // namespace

void check_field_value(const FileAnalysis& file, const WrittenField& written, const DeclaredField& declared,
                       std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) {
  std::optional<ValueType> actual_fresh;
  const std::optional<ValueType>& actual = analysis::queries::expr_display_type_view(file, written.value, actual_fresh);
  if (!actual || actual->is(TypeKind::Nil)) return;
  if (declared.optional && fits(file, union_without_nil(*actual), declared.type)) return;
  if (actual->is_assignable_to(declared.type)) return;
  std::optional<TextRange> range = written.location;
  if (!range) {
    // The constructor's range (the first by start when one table has several).
    for (const auto& [constructor, table] : file.table_constructor_ranges)
      if (table == written.table && (!range || constructor.start < range->start)) range = constructor;
    if (!range) return;
  }
  if (analysis::is_subtype(file, file.expr_type_memo, *actual, declared.type)) {
    analysis::check_value_against_type(file, candidates, *actual, declared.type, range->start, range->end);
    return;
  }
  report_field_mismatch(file, written.name, *actual, declared.type, *range,
                        field_declared_here(declared.table, declared.location), out);
}

void FieldTypeMismatch::check_types(const FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                                    std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) const {
  for (const FieldAssignment& write : file.ir.field_assignments)
    if (write.existing_typed_while_unannotated) check_field_assignment(file, write, candidates, out);

  // Locals declared as a class and initialised with a constructor: the class's own fields.
  const std::shared_ptr<const ClassTypedSymbols> typed_symbols = class_typed_symbols(file);
  for (const ClassTypedSymbol& typed : typed_symbols->entries) {
    const analysis::SymbolVersion& first = file.symbols[typed.symbol].versions.front();
    const std::optional<TableIndex> klass = typed.table;
    if (!file.table(*klass).name) continue;
    const std::optional<ExprId> value = written_value(first);
    const std::optional<TableIndex> table = value ? analysis::expr_table_id(file, *value, false) : std::nullopt;
    if (!table) continue;
    const analysis::TableInfo& declared_class = file.table(*klass);
    if (declared_class.fields.empty()) continue;
    for (const auto& [name, field] : file.table(*table).fields) {
      if (field.ty) continue;
      const FieldInfo* declared = declared_class.fields.find(name);
      if (!declared || !declared->ty || copied_from_parent(file, declared_class, name, *declared)) continue;
      check_field_value(file, WrittenField{name, field.value_expr, *table, field.name_range},
                        DeclaredField{*declared->ty, *klass, declared->name_range, declared->optional}, candidates,
                        out);
    }
  }

  // Lists declared as an array of a class: each element constructor against the class.
  std::vector<const std::pair<const SymbolIndex, ValueType>*> annotated;
  for (const auto& entry : file.ir.declared_local_types) annotated.push_back(&entry);
  std::sort(annotated.begin(), annotated.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  for (const auto* entry : annotated) {
    const std::optional<TableIndex> element_class = array_element_class(file, entry->second);
    if (!element_class || file.table(*element_class).fields.empty()) continue;
    const analysis::Symbol& symbol = file.symbol(entry->first);
    if (symbol.versions.empty()) continue;
    const std::optional<ExprId> value = written_value(symbol.versions.front());
    const std::optional<TableIndex> list = value ? analysis::expr_table_id(file, *value, false) : std::nullopt;
    if (!list) continue;
    for (const ExprId item : file.table(*list).items) {
      const std::optional<TableIndex> element = analysis::expr_table_id(file, item, false);
      if (!element) continue;
      for (const auto& [name, field] : file.table(*element).fields) {
        const FieldInfo* declared = analysis::find_field(file, *element_class, name);
        if (!declared || !declared->ty) continue;
        check_field_value(file, WrittenField{name, field.value_expr, *element, field.name_range},
                          DeclaredField{*declared->ty, *element_class, declared->name_range, declared->optional},
                          candidates, out);
      }
    }
  }
}

const DiagnosticRule& rule_field_type_mismatch() {
  static const FieldTypeMismatch rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics

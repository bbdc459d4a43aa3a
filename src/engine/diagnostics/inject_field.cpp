// Hints for fields that code adds to a named class from outside: first the field
// assignments to fields that did not exist, then the candidates the other type rules
// left when they accepted a table value as a subtype of a class. Runs last of the type
// rules so that every candidate of the run is there.
#include "engine/diagnostics/inject_field.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/implicit_globals.hpp"
#include "engine/analysis/queries/symbol_in_function_list.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/type_table_refs.hpp"
#include "engine/diagnostics/code_table.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::FieldAssignment;
using analysis::FileAnalysis;
using analysis::TableIndex;

// Records of the main statement walk carry a non-zero flag; they are never injections.
constexpr std::uint8_t WALK_RECORD_FLAG = 1;

bool any_field_annotated(const analysis::TableInfo& table) {
  return std::any_of(table.fields.begin(), table.fields.end(),
                     [](const auto& entry) { return entry.second.annotation.has_value(); });
}

bool any_field_typed(const analysis::TableInfo& table) {
  return std::any_of(table.fields.begin(), table.fields.end(),
                     [](const auto& entry) { return entry.second.ty.has_value(); });
}

// A write to a field the table did not have, outside the exempt records. A constructor
// of the table's own class declares the fields it sets; it injects nothing.
void check_injected_field(const FileAnalysis& file, const FieldAssignment& write, std::vector<Diagnostic>& out) {
  if (write.method_owner || write.existing_typed_while_unannotated || (write.flag & WALK_RECORD_FLAG) != 0) return;
  if (write.table.is_global() || write.field_existed) return;
  if (write.root_symbol) {
    const std::optional<core::ValueType> receiver =
        analysis::queries::symbol_in_function_list(file, *write.root_symbol, write.target_start);
    if (receiver && receiver->is(core::TypeKind::Union)) {
      std::vector<TableIndex> tables;
      analysis::collect_type_table_refs(*receiver, tables);
      // The receiver may be one of several tables, and one of them has the field.
      if (tables.size() > 1 && std::any_of(tables.begin(), tables.end(), [&](TableIndex t) {
            return analysis::inject_field_check(file, t, write.field);
          }))
        return;
    }
  }
  report_injection(file, write.table, write.field, write.scope, write.target_start, write.target_end, out);
}

}  // namespace

void report_injection(const FileAnalysis& file, TableIndex table, std::string_view name, analysis::ScopeIndex scope,
                      analysis::TextSize start, analysis::TextSize end, std::vector<Diagnostic>& out) {
  if (analysis::inject_field_check(file, table, name)) return;
  const analysis::TableInfo& info = file.table(table);
  if (!info.name) return;
  const std::string& class_name = *info.name;
  const TableIndex* declared = file.classes.get(class_name);
  if (!table.is_global()) {
    // A class declared without fields is open, unless its name stands for another
    // table that declares annotated fields.
    if (!info.has_declared_fields && info.declared_name_set.empty()) {
      if (!declared || *declared == table || !any_field_annotated(file.table(*declared))) return;
    }
  } else if (!any_field_typed(info)) {
    return;
  }
  if (declared && analysis::inject_field_check(file, *declared, name)) return;
  if (analysis::global_assignment_allowed(file, class_name, name, scope)) return;
  push_diagnostic(codes::INJECT_FIELD, out,
                  "injecting undefined field '" + std::string(name) + "' into class '" + class_name + "'", start, end);
}

void InjectField::check_types(const FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                              std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) const {
  for (const FieldAssignment& write : file.ir.field_assignments) check_injected_field(file, write, out);
  for (const InjectionCandidate& candidate : candidates)
    if (!candidate.handled)
      report_injection(file, candidate.table, candidate.name, candidate.scope, candidate.start, candidate.end, out);
}

const DiagnosticRule& rule_inject_field() {
  static const InjectField rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics

// Key enums are exempt: their values are their keys. Values of unknown type, `any` or
// `nil` say nothing about the enum.
#include "engine/diagnostics/mixed_enum_values.hpp"

#include <string>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/diagnostics/code_table.hpp"

namespace orvane::engine::diagnostics {

// Reduces the value types of each enum table to three flags (numbers, strings, others) and reports
// at most one diagnostic per table from them. The range comes from the class location stored under
// the table's name, so a table without a name or a location is passed over. The flags start afresh
// for each table, and the rule keeps no state between calls.
void MixedEnumValues::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                                 std::vector<Diagnostic>& out) const {
  for (std::size_t i = 0; i < file.tables.size(); ++i) {
    const analysis::TableInfo& table = file.tables[i];
    if (table.kind == analysis::TABLE_NOT_ENUM || table.key_enum || !table.name || table.fields.empty()) continue;
    const auto location = file.class_locations.find(*table.name);
    if (location == file.class_locations.end()) continue;
    bool numbers = false;
    bool strings = false;
    bool others = false;
    for (const auto& [field, info] : table.fields) {
      std::optional<core::ValueType> type_fresh;
      const std::optional<core::ValueType>& type = analysis::queries::expr_display_type_view(file, info.value_expr, type_fresh);
      if (!type || type->is(core::TypeKind::Any) || type->is(core::TypeKind::Nil)) continue;
      // A plain number and a number literal set the same flag, so an enum holding both kinds does
      // not count as mixed.
      if (type->is(core::TypeKind::Number) || type->is(core::TypeKind::NumberLiteral)) {
        numbers = true;
      } else if (type->is(core::TypeKind::String)) {
        strings = true;
      } else {
        others = true;
      }
    }
    const std::string& name = *table.name;
    std::string message;
    // Tested before the mix: an enum with all three flags set gets this message alone.
    if (others) {
      message = "enum '" + name + "' has non-number, non-string values; enum values must be numbers or strings";
    } else if (numbers && strings) {
      message = "enum '" + name + "' has mixed value types; all values must be numbers or all strings";
    } else {
      // Reached with numbers only, strings only, or no flag at all because every value was skipped
      // above.
      continue;
    }
    push_diagnostic(codes::MIXED_ENUM_VALUES, out, std::move(message), location->second.start, location->second.end);
  }
}

const DiagnosticRule& rule_mixed_enum_values() {
  static const MixedEnumValues rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics

// Table literals against the classes the code gives them. A field is required unless it
// may be absent: optional, untyped, nil-admitting or a plain function, exempted by the
// store's declared-field lists, typed late by resolution, or present in the literal.
#include "engine/diagnostics/missing_fields.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/union_shaping.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/return_statements.hpp"
#include "engine/diagnostics/shared_class_typed_symbols.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::diagnostics {

using analysis::FileAnalysis;
using analysis::TableIndex;
using core::TypeKind;
using core::ValueType;

namespace {

// The earliest literal range of each table (by start, then end), sorted by table: one pass
// over the analysis's hash map instead of one per table asked.
class ConstructorRanges {
 public:
  explicit ConstructorRanges(const FileAnalysis& file) {
    ranges_.reserve(file.table_constructor_ranges.size());
    for (const auto& [range, id] : file.table_constructor_ranges) ranges_.emplace_back(id, range);
    std::sort(ranges_.begin(), ranges_.end(), [](const Entry& a, const Entry& b) {
      if (a.first != b.first) return a.first < b.first;
      return a.second.start != b.second.start ? a.second.start < b.second.start : a.second.end < b.second.end;
    });
    // The first entry of each table is its earliest range.
    ranges_.erase(std::unique(ranges_.begin(), ranges_.end(),
                              [](const Entry& a, const Entry& b) { return a.first == b.first; }),
                  ranges_.end());
  }

  // The literal's range; a table with several entries takes the earliest (map order is not used).
  std::optional<syntax::TextRange> of(TableIndex table) const {
    const auto it = std::lower_bound(ranges_.begin(), ranges_.end(), table,
                                     [](const Entry& e, TableIndex t) { return e.first < t; });
    if (it == ranges_.end() || it->first != table) return std::nullopt;
    return it->second;
  }

 private:
  using Entry = std::pair<TableIndex, syntax::TextRange>;
  std::vector<Entry> ranges_;
};

// The store lists the class's declared fields and this one is not among them.
bool exempt_by_store(const FileAnalysis& file, const std::string& class_name, const std::string& field) {
  if (!file.shared || !file.shared->classes.contains(class_name)) return false;
  const auto entry = file.shared->declared_class_fields.find(class_name);
  if (entry == file.shared->declared_class_fields.end()) return false;
  return !entry->second.contains(field);
}

bool is_function_type(const ValueType& type) {
  return type.kind() == TypeKind::Function || type.kind() == TypeKind::FunctionSig;
}

void report_missing(std::vector<Diagnostic>& out, std::string message, syntax::TextRange range) {
  push_diagnostic(codes::MISSING_FIELDS, out, std::move(message), range.start, range.end);
}

// Members of the class with its ancestors (no "__" names, none without a type).
std::vector<analysis::TypedField> class_members(const FileAnalysis& file, TableIndex class_table) {
  return analysis::collect_table_fields(file, file.expr_type_memo, class_table);
}

std::string first_sorted_field(const analysis::TableInfo& table) {
  std::string first;
  bool any = false;
  for (const auto& [name, field] : table.fields)
    if (!any || name < first) {
      first = name;
      any = true;
    }
  return first;
}

// The class among several that the literal fits, else the best candidate to report.
void check_against_class(const FileAnalysis& file, const ConstructorRanges& constructors, TableIndex table,
                         TableIndex class_table, std::vector<Diagnostic>& out, bool instance_literal);

void check_against_classes(const FileAnalysis& file, const ConstructorRanges& constructors, TableIndex table,
                           const std::vector<TableIndex>& classes, std::vector<Diagnostic>& out) {
  const analysis::TableInfo& literal = file.table(table);
  if (literal.fields.empty()) return;
  std::optional<TableIndex> best;
  std::size_t best_missing = 0;
  std::size_t best_wrong = 0;
  bool any_overlap = false;
  for (const TableIndex class_table : classes) {
    const std::optional<std::string>& class_name = file.table(class_table).name;
    if (!class_name) continue;
    bool overlap = false;
    std::size_t missing = 0;
    for (const analysis::TypedField& member : class_members(file, class_table)) {
      if (literal.fields.contains(member.name)) {
        overlap = true;
        continue;
      }
      if (member.optional || admits_nil(member.type) || is_function_type(member.type) ||
          exempt_by_store(file, *class_name, member.name))
        continue;
      ++missing;
    }
    std::size_t wrong = 0;
    if (const auto differences = analysis::compare_table_shapes(file, file.expr_type_memo, ValueType::table(table),
                                                                ValueType::table(class_table)))
      wrong = static_cast<std::size_t>(std::count_if(differences->begin(), differences->end(), [](const auto& d) {
        return d.kind == analysis::FieldMismatch::Kind::WrongType;
      }));
    if (missing == 0 && wrong == 0 && overlap) return;
    any_overlap = any_overlap || overlap;
    const std::size_t total = missing + wrong;
    if (!best || total < best_missing + best_wrong || (total == best_missing + best_wrong && wrong < best_wrong)) {
      best = class_table;
      best_missing = missing;
      best_wrong = wrong;
    }
  }
  if (!best) return;
  const std::optional<syntax::TextRange> range = constructors.of(table);
  if (!range) return;
  if (any_overlap) {
    check_against_class(file, constructors, table, *best, out, false);
    return;
  }
  report_missing(out,
                 "table literal cannot satisfy class '" + *file.table(*best).name + "': '" +
                     first_sorted_field(literal) + "' is not a field of it",
                 *range);
}

void check_against_class(const FileAnalysis& file, const ConstructorRanges& constructors, TableIndex table,
                         TableIndex class_table, std::vector<Diagnostic>& out, bool instance_literal) {
  const analysis::TableInfo& klass = file.table(class_table);
  if (!klass.name) return;
  const std::optional<syntax::TextRange> range = constructors.of(table);
  if (!range) return;
  const analysis::TableInfo& literal = file.table(table);
  const std::string& class_name = *klass.name;

  if (instance_literal) {
    std::vector<std::string> methods;
    for (const analysis::TypedField& member : class_members(file, class_table))
      if (is_function_type(member.type) && !member.optional && !literal.fields.contains(member.name))
        methods.push_back(member.name);
    if (!methods.empty()) {
      std::sort(methods.begin(), methods.end());
      report_missing(out,
                     "table literal cannot satisfy class '" + class_name + "': it requires methods (e.g. '" +
                         methods.front() + "') that only an instance provides",
                     *range);
      return;
    }
  }
  if (literal.fields.empty()) return;

  // Views into the class's field map, which outlives the report: a deep class holds every
  // ancestor's fields, and sorting copies of them cost more than the rest of the check.
  std::vector<std::string_view> missing;
  for (const auto& [name, field] : klass.fields) {
    if (field.optional || !field.ty || admits_nil(*field.ty) || field.ty->kind() == TypeKind::Function) continue;
    if (exempt_by_store(file, class_name, name)) continue;
    if (file.ir.late_class_fields.contains({class_table, name})) continue;
    if (literal.fields.contains(name)) continue;
    missing.push_back(name);
  }
  if (missing.empty()) return;
  std::sort(missing.begin(), missing.end());
  std::string message(missing.size() == 1 ? "missing required field '" : "missing required fields '");
  message += missing.front();
  for (std::size_t i = 1; i < missing.size(); ++i) {
    message += "', '";
    message += missing[i];
  }
  message += "' in class '";
  message += class_name;
  message += "'";
  report_missing(out, std::move(message), *range);
}

}  // namespace

void check_table_against_class(const FileAnalysis& file, TableIndex table, TableIndex class_table,
                               std::vector<Diagnostic>& out, bool instance_literal) {
  check_against_class(file, ConstructorRanges(file), table, class_table, out, instance_literal);
}

void MissingFields::check_file(const FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                               std::vector<Diagnostic>& out) const {
  const ConstructorRanges constructors(file);
  const auto& argument_tables = file.calls.table_literal_classes;
  // Every symbol has a version: the checks stop at the first that has none, after the
  // symbols before it.
  const std::shared_ptr<const ClassTypedSymbols> typed_symbols = class_typed_symbols(file);
  for (const ClassTypedSymbol& typed : typed_symbols->entries) {
    if (typed_symbols->first_without_versions && typed.symbol > *typed_symbols->first_without_versions) break;
    const analysis::SymbolVersion& first = file.symbols[typed.symbol].versions.front();
    if (!first.link) continue;
    // The literal a `---@class` block is attached to defines the class: its fields may be
    // assigned later, so nothing is missing from it.
    if (const auto bound = file.ir.symbol_classes.find(analysis::SymbolIndex(typed.symbol));
        bound != file.ir.symbol_classes.end() && bound->second == typed.table)
      continue;
    const std::optional<TableIndex> table = analysis::expr_table_id(file, *first.link, false);
    if (!table || argument_tables.contains(*table)) continue;
    check_against_class(file, constructors, *table, typed.table, out, false);
  }
  if (typed_symbols->first_without_versions) platform::invariant_stop(analysis::NO_VERSION_MESSAGE);

  // Sorted by table id: the map's own order is a hash order.
  std::vector<TableIndex> tables;
  tables.reserve(argument_tables.size());
  for (const auto& [table, classes] : argument_tables)
    if (!table.is_global()) tables.push_back(table);
  std::sort(tables.begin(), tables.end());
  for (const TableIndex table : tables) {
    const std::vector<TableIndex>& classes = argument_tables.at(table);
    if (file.calls.intersection_table_literals.contains(table)) {
      for (const TableIndex class_table : classes) check_against_class(file, constructors, table, class_table, out, false);
    } else if (classes.size() == 1) {
      check_against_class(file, constructors, table, classes.front(), out, false);
    } else {
      check_against_classes(file, constructors, table, classes, out);
    }
  }
}

const DiagnosticRule& rule_missing_fields() {
  static const MissingFields rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics

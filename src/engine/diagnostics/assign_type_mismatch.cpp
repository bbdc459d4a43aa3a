// Values assigned to variables declared with `---@type`, checked against the declared
// type. The declaration's own value counts only when it is a table constructor with a
// field (any other initialiser is typed by the annotation itself).
#include "engine/diagnostics/assign_type_mismatch.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/call_arguments.hpp"
#include "engine/analysis/compatibility_checks.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/type_relation.hpp"
#include "engine/analysis/versions.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/type_relations.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::FileAnalysis;
using analysis::SymbolIndex;
using analysis::TableIndex;
using analysis::TextRange;
using core::ValueType;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

std::vector<SyntaxNode> child_nodes(const SyntaxNode& node) {
  std::vector<SyntaxNode> out;
  for (const syntax::SyntaxElement child : node.children())
    if (!child.is_token()) out.push_back(child.as_node());
  return out;
}

// The value a later assignment to `name` wrote, as a node: the value at the target's
// position (the last one when there are fewer values), or a local's first value.
std::optional<SyntaxNode> assigned_value_node(const SyntaxNode& statement, const std::string& name) {
  const std::optional<SyntaxNode> values = statement.child_node_of_kind(SyntaxKind::ExpressionList);
  const std::vector<SyntaxNode> list = values ? child_nodes(*values) : std::vector<SyntaxNode>{};
  if (statement.kind() == SyntaxKind::LocalAssignStatement) {
    if (list.empty()) return std::nullopt;
    return list.front();
  }
  if (statement.kind() != SyntaxKind::AssignStatement) return std::nullopt;
  const std::optional<SyntaxNode> targets = statement.child_node_of_kind(SyntaxKind::VariableList);
  if (!targets) return std::nullopt;
  const std::vector<SyntaxNode> written = child_nodes(*targets);
  if (written.empty()) return std::nullopt;
  std::size_t position = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    std::vector<std::string> segments;
    written[i].static_path_segments(segments);
    if (segments.size() == 1 && segments.front() == name) {
      position = i;
      break;
    }
  }
  if (list.empty()) return std::nullopt;
  return list[std::min(position, list.size() - 1)];
}

struct AssignTypeChecker {
  const FileAnalysis& file;
  const syntax::SyntaxTree& tree;
  std::vector<InjectionCandidate>& candidates;
  std::vector<Diagnostic>& out;
  // Table constructor to its range (the first range by start when one table has several):
  // the file's own tables by position, one slot each, any other in the map.
  std::vector<std::optional<TextRange>> own_constructors;
  analysis::IdMap<TableIndex, TextRange> other_constructors;

  void note_constructor(TableIndex table, TextRange range) {
    if (table.value() < own_constructors.size()) {
      std::optional<TextRange>& slot = own_constructors[table.value()];
      if (!slot || range.start < slot->start) slot = range;
      return;
    }
    auto [it, fresh] = other_constructors.try_emplace(table, range);
    if (!fresh && range.start < it->second.start) it->second = range;
  }

  std::optional<TextRange> constructor_range(TableIndex table) const {
    if (table.value() < own_constructors.size()) return own_constructors[table.value()];
    const auto found = other_constructors.find(table);
    if (found == other_constructors.end()) return std::nullopt;
    return found->second;
  }

  std::optional<TextRange> range_of(const analysis::SymbolVersion& version, analysis::ExprId value,
                                    std::size_t position, const std::string& name) const {
    if (position == 0) {
      const std::optional<TableIndex> table = analysis::expr_table_id(file, value, false);
      if (!table || file.table(*table).fields.empty()) return std::nullopt;
      return constructor_range(*table);
    }
    const auto node_index = static_cast<std::uint32_t>(version.def.node_id->value());
    if (node_index >= tree.nodes().size()) return std::nullopt;
    const SyntaxNode statement(&tree, node_index);
    const std::optional<SyntaxNode> written = assigned_value_node(statement, name);
    if (!written) return std::nullopt;
    return core::argument_range(*written);
  }

  // A value that fails its declared type, kept until every symbol is compared: the texts
  // are written afterwards, so the comparisons and the text writing each run in one stretch
  // rather than taking turns in the instruction cache.
  struct Finding {
    ValueType actual;
    const ValueType* declared;
    std::string name;
    TextRange range;
    std::optional<std::vector<analysis::FieldMismatch>> mismatches;
  };
  std::vector<Finding> findings;

  void check_symbol(SymbolIndex symbol, const ValueType& declared) {
    const analysis::Symbol& record = file.symbol(symbol);
    std::string name;
    if (const std::string* text = record.name.text())
      name = *text;
    else if (record.name.function_ret())
      return;
    else
      name = "return";
    for (std::size_t i = 0; i < record.versions.size(); ++i) {
      const analysis::SymbolVersion& version = record.versions[i];
      // A version made by narrowing (a view of the symbol's own value, a join) assigns nothing.
      if (!analysis::version_assigns_value(file, symbol, i)) continue;
      // A declaration with a type keeps its written value as the link behind the type.
      const std::optional<analysis::ExprId> value = version.link ? version.link : version.source;
      if (!value || !version.def.node_id) continue;
      const std::optional<TextRange> range = range_of(version, *value, i, name);
      if (!range) continue;
      std::optional<ValueType> actual = analysis::queries::expr_display_type(file, *value);
      if (!actual || actual->is_assignable_to(declared)) continue;
      // A table checked against a class field by field keeps that comparison's list for the
      // explanation.
      std::optional<std::vector<analysis::FieldMismatch>> mismatches;
      if (analysis::is_table_subtype_explained(file, file.expr_type_memo, *actual, declared, mismatches)) {
        analysis::check_value_against_type(file, candidates, *actual, declared, range->start, range->end);
        continue;
      }
      findings.push_back(Finding{std::move(*actual), &declared, name, *range, std::move(mismatches)});
    }
  }

  void report_findings() {
    for (const Finding& finding : findings) {
      std::string message = "cannot assign '" + analysis::queries::type_to_text(file, finding.actual, 1) + "' to '" +
                            finding.name + "' (expected '" +
                            analysis::queries::type_to_text(file, *finding.declared, 1) + "')";
      if (finding.mismatches) {
        if (!finding.mismatches->empty()) append_field_differences(message, file, *finding.mismatches);
      } else {
        append_mismatch_explanation(message, file, finding.actual, *finding.declared);
      }
      push_diagnostic(codes::ASSIGN_TYPE_MISMATCH, out, std::move(message), finding.range.start, finding.range.end);
    }
  }
};

}  // namespace

void AssignTypeMismatch::check_types(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                     std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) const {
  const auto& declared = file.ir.declared_local_types;
  if (declared.empty()) return;
  AssignTypeChecker checker{file, tree, candidates, out, {}, {}, {}};
  checker.own_constructors.resize(file.tables.size());
  for (const auto& [range, table] : file.table_constructor_ranges) checker.note_constructor(table, range);
  // Symbols in id order, not hash order: which of two equal reports survives depends on it.
  std::vector<const std::pair<const SymbolIndex, ValueType>*> entries;
  entries.reserve(declared.size());
  for (const auto& entry : declared) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  for (const auto* entry : entries) checker.check_symbol(entry->first, entry->second);
  checker.report_findings();
}

const DiagnosticRule& rule_assign_type_mismatch() {
  static const AssignTypeMismatch rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics

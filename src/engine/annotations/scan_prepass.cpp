// The scan's prepass: the add-on namespace variable, the file's statement list and its string constants.
#include "engine/annotations/call_recognisers.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

bool is_select_two(const AstExpr& value) { return select_vararg_index(value) == 2u; }

// `file_string_constants` of the scan root, its candidates read from the statement parts the
// prepass has read already rather than from the statements again.
FileStringConstants root_string_constants(const ScanState& state) {
  FileStringConstants constants;
  for (const std::size_t i : state.local_statements) {
    const syntax::Statement& s = state.file_statements[i];
    const StatementParts& parts = state.statement_parts[i];
    if (!parts.has_names || !parts.has_values || parts.names_count != 1 || parts.values_count != 1) continue;
    if (s.node().parent() != state.scan_root) continue;
    const AstExpr& value = state.values(i)[0];
    if (value.kind() != AstExpr::Kind::Literal) continue;
    auto raw = value.node().string_literal_text();
    if (!raw) continue;
    constants.insert_or_assign(std::string(state.local_names(i)[0]), std::string(trim_quotes(*raw)));
  }
  keep_sole_bindings(constants, state.scan_root);
  return constants;
}

}  // namespace

// The names, targets and values of `local` statements and assignments, read once for all phases.
void read_statement_parts(ScanState& state) {
  // One entry per statement, appended in the loop: the ones of other statements stay blank.
  state.statement_parts.clear();
  state.statement_parts.reserve(state.file_statements.size());
  // Nearly every file statement is an assignment or a `local` with one name or target and one
  // value: room for that many up front saves most of the lists' regrowths.
  state.part_targets_.reserve(state.file_statements.size());
  state.part_values_.reserve(state.file_statements.size());
  for (std::size_t i = 0; i < state.file_statements.size(); ++i) {
    const syntax::Statement& s = state.file_statements[i];
    const bool local = s.kind() == syntax::Statement::Kind::LocalAssign;
    const auto at = static_cast<std::uint32_t>(i);
    StatementParts& parts = state.statement_parts.emplace_back();
    if (s.kind() == syntax::Statement::Kind::FunctionDefinition) state.function_statements.push_back(at);
    if (!local && s.kind() != syntax::Statement::Kind::Assign) continue;
    (local ? state.local_statements : state.assign_statements).push_back(at);
    parts.names_begin = static_cast<std::uint32_t>(local ? state.part_names_.size() : state.part_targets_.size());
    parts.values_begin = static_cast<std::uint32_t>(state.part_values_.size());
    bool leading = true;
    for (syntax::SyntaxElement e : s.node().children()) {
      if (!e.is_node()) continue;
      const SyntaxNode child = e.as_node();
      const SyntaxKind kind = child.kind();
      if (kind == (local ? SyntaxKind::NameList : SyntaxKind::VariableList) && !parts.has_names) {
        parts.has_names = true;
        for (syntax::SyntaxElement n : child.children()) {
          if (local) {
            if (n.is_token() && n.kind() == SyntaxKind::Name) state.part_names_.push_back(n.as_token().text());
          } else if (n.is_node() && (n.kind() == SyntaxKind::NameRef || n.kind() == SyntaxKind::DotAccess ||
                                     n.kind() == SyntaxKind::MethodCall || n.kind() == SyntaxKind::BracketAccess)) {
            state.part_targets_.push_back(n.as_node());
          }
        }
      } else if (kind == SyntaxKind::ExpressionList && !parts.has_values) {
        parts.has_values = true;
        for (syntax::SyntaxElement v : child.children()) {
          if (!v.is_node()) continue;
          auto value = AstExpr::cast(v.as_node());
          if (!value) {
            leading = false;
            continue;
          }
          state.part_values_.push_back(*value);
          if (leading) ++parts.leading_values;
        }
      }
    }
    parts.names_count =
        static_cast<std::uint32_t>((local ? state.part_names_.size() : state.part_targets_.size()) - parts.names_begin);
    parts.values_count = static_cast<std::uint32_t>(state.part_values_.size() - parts.values_begin);
  }
}

namespace {

// `local name, ns = ...`, `local ns = select(2, ...)` or `local ns, x = select(2, ...)`: the
// last such statement among the block's own wins.
std::optional<std::string_view> namespace_variable(const ScanState& state) {
  std::optional<std::string_view> found;
  for (const std::size_t i : state.local_statements) {
    const syntax::Statement& s = state.file_statements[i];
    if (s.node().parent() != state.scan_root) continue;
    const StatementParts& parts = state.statement_parts[i];
    if (!parts.has_names || !parts.has_values) continue;
    const auto names = state.local_names(i);
    const auto values = state.values(i);
    if (names.empty() || values.size() != 1) continue;
    if (names.size() >= 2) {
      if (values[0].kind() == AstExpr::Kind::VarArgs) {
        found = names[1];
      } else if (is_select_two(values[0])) {
        found = names[0];
      }
    } else if (is_select_two(values[0])) {
      found = names[0];
    }
  }
  return found;
}

}  // namespace

void run_prepass(ScanState& state) {
  flatten_block_statements(state.file_statements, state.scan_root);
  read_statement_parts(state);
  state.addon_ns_var = namespace_variable(state);
  state.string_constants = root_string_constants(state);
}

}  // namespace orvane::engine::annotations

// Doc comments, further values and class merges shared by `local` and assignments.
#include "engine/analysis/ir/statement_values.hpp"

#include <charconv>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/ir/table_merging.hpp"
#include "engine/analysis/table_operations.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/table_members.hpp"
#include "engine/annotations/node_reads.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxNode;

// Reads the documentation and values of `local` and assignment statements and feeds them into the
// analysis. `statement_docs` parses the comments once into a `StatementDocs`, which
// `statement_class_table` later queries for the class the statement declares. `StatementValues`
// lists the right-hand expressions, and `further_vararg_value` creates the extra values a final
// `...` yields. `merge_value_into_class` then moves a value's fields into the class table.
// `Correlations` must have its results noted before `commit` publishes them.
const annotations::AnnotationBlock& StatementDocs::block() const {
  static const annotations::AnnotationBlock empty;
  return parsed ? *parsed : empty;
}

std::optional<std::string> StatementDocs::class_name() const {
  if (!parsed || parsed->is_enum || !parsed->type_name) return std::nullopt;
  return parsed->type_name;
}

// The pointer aims into the shared block, so it lasts only as long as some owner of `parsed`. With
// `---@type A, B`, position 0 gives A, position 1 reads `declared_type_rest[0]` and gives B, and
// position 2 fails the size check and gives null.
const annotations::AnnotationType* StatementDocs::declared_type_at(std::size_t i) const {
  if (!parsed || !parsed->declared_type) return nullptr;
  if (i == 0) return &*parsed->declared_type;
  return i - 1 < parsed->declared_type_rest.size() ? &parsed->declared_type_rest[i - 1] : nullptr;
}

StatementDocs statement_docs(const SyntaxNode& statement) {
  return statement_docs(statement, syntax::subtree_token_span(statement));
}

StatementDocs statement_docs(const SyntaxNode& statement, const std::optional<syntax::TokenSpan>& tokens,
                             bool type_comments) {
  StatementDocs docs;
  if (!tokens) return docs;
  // Without a comment run above, `parsed` stays null and `block()` answers with its shared empty
  // block, so readers need no null check of their own.
  if (annotations::has_comment_run_above(statement.tree(), tokens->first))
    docs.parsed =
        std::make_shared<const annotations::AnnotationBlock>(annotations::collect_annotation_block(statement));
  if (type_comments) docs.trailing = annotations::trailing_type_comment_types(statement.tree(), tokens->last);
  return docs;
}

std::vector<AstExpr> statement_values(const SyntaxNode& statement) {
  const std::optional<SyntaxNode> list = statement.call_arguments();
  return list ? list->child_expressions() : std::vector<AstExpr>{};
}

static_assert(std::is_trivially_copyable_v<AstExpr> && std::is_trivially_destructible_v<AstExpr>,
              "the inline values are never destroyed");

StatementValues::StatementValues(const SyntaxNode& statement) {
  const std::optional<SyntaxNode> list = statement.call_arguments();
  if (!list) return;
  // The children child_expressions reads, in its order.
  for (const syntax::SyntaxElement child : list->children()) {
    if (!child.is_node()) continue;
    const std::optional<AstExpr> value = AstExpr::cast(child.as_node());
    if (!value) continue;
    if (size_ < INLINE) {
      ::new (static_cast<void*>(inline_ + size_ * sizeof(AstExpr))) AstExpr(*value);
    } else {
      // The first value past the inline room moves the list over: at the fifth value `size_` is 4,
      // so all four inline items are copied before the fifth is appended. From then on `data()`
      // sees a non-empty `spilled_` and ignores the inline buffer, which is why the copy must come
      // before the push.
      if (spilled_.empty()) spilled_.assign(inline_items(), inline_items() + size_);
      spilled_.push_back(*value);
    }
    ++size_;
  }
}

std::optional<std::uint64_t> select_vararg_position(const AstExpr& value) {
  if (value.kind() != AstExpr::Kind::Call) return std::nullopt;
  const SyntaxNode call = value.node();
  const std::optional<SyntaxNode> callee = call.call_target();
  if (!callee || annotations::sole_path_segment(*callee) != "select") return std::nullopt;
  const std::optional<SyntaxNode> arguments = call.call_arguments();
  if (!arguments) return std::nullopt;
  const std::vector<AstExpr> args = arguments->child_expressions();
  if (args.size() != 2 || args[1].kind() != AstExpr::Kind::VarArgs) return std::nullopt;
  const std::optional<std::string> text = args[0].node().number_literal_text();
  if (!text) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), n);
  // The whole text must be a plain decimal integer that fits 64 bits. "2" gives 2, while "0x10"
  // stops at the x, "1.5" stops at the dot, and an overflowing number reports an error, so these
  // give none.
  if (error != std::errc{} || end != text->data() + text->size()) return std::nullopt;
  return n;
}

ExprId further_vararg_value(AnalysisContext& ctx, std::uint64_t k, bool file_level, ScopeIndex scope) {
  // Position k counts from 0, so k == 1 is the second value. This branch returns before
  // `vararg_scopes` is touched; only `VarargValue` expressions get a scope entry.
  if (file_level && k == 1) return ctx.push_expr(Expr::TableConstructor{new_addon_namespace_table(ctx)});
  const ExprId value = ctx.push_expr(Expr::VarargValue{k, file_level});
  ctx.vararg_scopes.insert_or_assign(value, scope);
  return value;
}

void Correlations::note(const AnalysisData& data, ExprId value, SymbolIndex symbol) {
  const auto* call = data.expr(value).as<Expr::Call>();
  if (!call) return;
  record.results.emplace_back(call->result_index, symbol);
  // Each noted call overwrites the range, so one `Correlations` should collect the results of a
  // single call.
  record.call = call->range;
}

void Correlations::commit(AnalysisContext& ctx) const {
  // A lone result has nothing to correlate with. Otherwise each symbol receives a copy of the full
  // record, its own entry included, replacing what an earlier commit stored for it.
  if (record.results.size() < 2) return;
  for (const auto& [index, symbol] : record.results) ctx.ir_state.correlated_returns.insert_or_assign(symbol, record);
}

void merge_value_into_class(AnalysisContext& ctx, TableIndex class_table, ExprId value) {
  if (const std::optional<TableIndex> table = expr_table_id(ctx, value, false)) {
    merge_table_fields_into(ctx, class_table, *table);
    return;
  }
  // Reached only when the value has no table of its own, so a table found directly takes
  // precedence over the setmetatable target.
  const std::optional<ExprId> target = setmetatable_call_target(ctx, value);
  if (!target) return;
  if (const std::optional<TableIndex> table = expr_table_id(ctx, *target, false); table && !table->is_global())
    merge_table_fields_into(ctx, class_table, *table);
}

std::optional<TableIndex> statement_class_table(const AnalysisData& data, const StatementDocs& docs,
                                                const SyntaxNode& statement,
                                                const std::optional<syntax::TokenSpan>& tokens) {
  std::optional<std::string> name = docs.class_name();
  bool at_line = docs.block().class_line_start.has_value();
  TextSize offset = docs.block().class_line_start.value_or(0);
  // An enum block or one without a type name yields no name above, so the lookup falls back to the
  // comment text itself. Name, offset and `at_line` are then replaced together, because they must
  // describe the same class line.
  if (!name) {
    // The comment above, from the first token the walk already found.
    if (!tokens) return std::nullopt;
    std::optional<std::pair<std::string, TextSize>> above =
        annotations::class_name_above_token(statement.tree(), tokens->first);
    if (!above) return std::nullopt;
    name = std::move(above->first);
    at_line = true;
    offset = above->second;
  }
  const std::optional<DefinitionClass> found = class_for_definition(data, name, at_line, offset, statement);
  if (!found) return std::nullopt;
  return found->table;
}

}  // namespace orvane::engine::analysis::ir

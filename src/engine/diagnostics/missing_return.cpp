// A body ending in a call that never returns (its callee is `---@noreturn`) counts as
// returning, as do the loops and branches the block-exit test accepts.
#include "engine/diagnostics/missing_return.hpp"

#include <algorithm>
#include <unordered_set>

#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/syntax_walks.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/return_statements.hpp"
#include "engine/diagnostics/shared_exprs_by_kind.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::ExprId;
using analysis::FileAnalysis;
using analysis::Function;
using analysis::FunctionIndex;
using core::TypeKind;
using core::ValueType;

constexpr std::uint64_t kHeadLength = 40;

// A type that names no function gives false, so an unknown callee is taken to return and cannot
// excuse a missing return.
bool names_noreturn_function(const FileAnalysis& file, const ValueType& type) {
  const std::optional<FunctionIndex> f = named_function(type);
  return f && file.function(*f).noreturn;
}

// In a union, nil members are skipped and every other member must be noreturn: a noreturn function
// or nil passes, while adding one function that returns fails at once. The count keeps a union
// with nothing but nil members from passing for want of a counterexample.
bool callee_never_returns(const FileAnalysis& file, const ValueType& type) {
  if (!type.is(TypeKind::Union)) return names_noreturn_function(file, type);
  std::size_t counted = 0;
  for (const ValueType& member : type.members()) {
    if (member.is(TypeKind::Nil)) continue;
    if (!names_noreturn_function(file, member)) return false;
    ++counted;
  }
  return counted > 0;
}

// Calls are recorded by start offset because check_file meets them again as syntax nodes, not as
// expression ids, and the offset is what both sides share.
std::unordered_set<syntax::TextSize> never_returning_call_starts(const FileAnalysis& file) {
  std::unordered_set<syntax::TextSize> starts;
  const std::shared_ptr<const ExprsByKind> by_kind = exprs_by_kind(file);
  for (const analysis::ExprId id : by_kind->of(analysis::ExprKind::Call)) {
    const auto* call = file.expr(id).as<Expr::Call>();
    // Only statement calls matter here, and the entry for result 0 stands for the call, so its
    // other results are not examined.
    if (call->result_index != 0 || !call->as_statement) continue;
    // Declared outside the query because the reference it returns may refer to this storage, which
    // must live until the callee has been tested.
    std::optional<ValueType> callee_fresh;
    const std::optional<ValueType>& callee = analysis::queries::expr_display_type_view(file, call->callee, callee_fresh);
    if (callee && callee_never_returns(file, *callee)) starts.insert(call->range.start);
  }
  return starts;
}

// One fixed return that does not admit nil is enough. With `number?, string` the result is true;
// with `number?` alone, false. A vararg return is the last annotation and is left out of the
// count, so a function annotated with nothing else needs no value.
bool needs_value(const Function& f) {
  const std::size_t fixed =
      f.return_annotations.size() - (f.has_vararg_return && !f.return_annotations.empty() ? 1 : 0);
  if (fixed == 0) return false;
  return !std::all_of(f.return_annotations.begin(), f.return_annotations.begin() + fixed,
                      [](const ValueType& t) { return admits_nil(t); });
}

}  // namespace

// With start 100, end 500 and a text of 120 bytes, the minimum of 500, 140 and 120 gives 120. The
// loop reads no byte at the text's end. If start lies past the text, the final maximum returns
// start, so the range is empty rather than reversed.
std::uint64_t definition_head_end(std::string_view text, std::uint64_t start, std::uint64_t end) {
  std::uint64_t head = std::min({end, start + kHeadLength, static_cast<std::uint64_t>(text.size())});
  // A continuation byte is inside a character: back up to its first byte.
  while (head > start && head < text.size() && (static_cast<unsigned char>(text[head]) & 0xC0) == 0x80) --head;
  return std::max(head, start);
}

void MissingReturn::check_file(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                               std::vector<Diagnostic>& out) const {
  // Filled by the first function that needs a value and has a body, then reused, so a file without
  // such functions never pays for the call scan.
  std::optional<std::unordered_set<syntax::TextSize>> never_returns;
  for (std::size_t i = 0; i < file.functions.size(); ++i) {
    const Function& f = file.function(FunctionIndex(i));
    if (!needs_value(f)) continue;
    const std::optional<syntax::SyntaxNode> definition = recorded_node(tree, f.def_node.node_id);
    if (!definition) continue;
    const std::optional<syntax::SyntaxNode> body = definition->child_node_of_kind(syntax::SyntaxKind::Block);
    if (!body) continue;
    if (!never_returns) never_returns = never_returning_call_starts(file);
    // Captures the set by reference and dereferences it, so the set must be filled before the
    // block-exit test runs.
    const analysis::NeverReturns stops = [&](const syntax::SyntaxNode& call) {
      const std::optional<syntax::TextRange> range = call.text_range();
      return range && never_returns->contains(range->start);
    };
    if (analysis::block_always_exits(*body, stops)) continue;
    const std::optional<syntax::TextRange> range = definition->text_range();
    const std::uint64_t start = range ? range->start : 0;
    const std::uint64_t end = range ? definition_head_end(tree.source(), start, range->end) : 0;
    push_diagnostic(codes::MISSING_RETURN, out, "function with return type annotation is missing a return statement",
                    start, end);
  }
}

const DiagnosticRule& rule_missing_return() {
  static const MissingReturn rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics

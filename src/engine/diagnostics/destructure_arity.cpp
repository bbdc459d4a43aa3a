// Counts what a call returns from its callee's annotations, overloads, projections or
// return slots; any count that cannot be known (vararg, `any`, a call in the last slot)
// ends the check without a report.
#include "engine/diagnostics/destructure_arity.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "engine/analysis/queries/display.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/path_segment_count.hpp"
#include "engine/diagnostics/return_statements.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "engine/diagnostics/table_call_target.hpp"
#include "engine/diagnostics/shared_exprs_by_kind.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::ExprId;
using analysis::FileAnalysis;
using analysis::Function;
using analysis::FunctionIndex;
using core::TypeKind;
using syntax::SyntaxKind;

// The first call expression (result 0) of each range, built once per file at the first
// statement that needs it: most statements end before asking.
using CallsByRange = std::map<std::pair<syntax::TextSize, syntax::TextSize>, ExprId>;
class CallsAtRanges {
 public:
  // Holds the file by reference and starts empty; `check_file` passes one instance to all its
  // statements, so the map is built at most once per run.
  explicit CallsAtRanges(const FileAnalysis& file) : file_(file) {}
  const CallsByRange& get() {
    if (!calls_) {
      calls_.emplace();
      const std::shared_ptr<const ExprsByKind> by_kind = exprs_by_kind(file_);
      for (const ExprId id : by_kind->of(analysis::ExprKind::Call)) {
        const auto* call = file_.expr(id).as<Expr::Call>();
        // The key needs both ends of the range, because in `f()()` the inner and the outer call
        // start at the same offset. Entries for later results of a call are skipped, and the first
        // id stays when two share a range.
        if (call->result_index == 0) calls_->try_emplace({call->range.start, call->range.end}, id);
      }
    }
    return *calls_;
  }

 private:
  const FileAnalysis& file_;
  std::optional<CallsByRange> calls_;
};

// Tries the resolution recorded for this call first; a record without a function falls through to
// the displayed type of the callee expression. For a table, its own call signature wins over what
// `table_call_target` finds. No result means the statement goes unreported.
std::optional<FunctionIndex> callee_of(const FileAnalysis& file, ExprId call_id, const Expr::Call& call) {
  if (const auto record = file.calls.resolved_calls.find(call_id); record != file.calls.resolved_calls.end()) {
    if (record->second.function) return record->second.function;
  }
  const std::optional<core::ValueType> type = expr_display_type(file, call.callee);
  if (!type) return std::nullopt;
  if (type->is(TypeKind::Function)) return type->function_index();
  if (type->is(TypeKind::Table)) {
    const std::optional<analysis::TableIndex> table = type->table_index();
    if (!table) return std::nullopt;
    if (const auto& own = file.table(*table).call_signature) return own;
    return table_call_target(file, *table);
  }
  return std::nullopt;
}

// One callable overload with a vararg tail is enough to leave the number of returns without an
// upper limit.
bool open_ended_overload(const Function& f) {
  return std::any_of(f.overloads.begin(), f.overloads.end(),
                     [](const core::ResolvedOverload& o) { return !o.is_return_only && o.has_vararg_tail; });
}

// The return-slot symbols' largest index, or none when the function has no slot symbol.
struct Slot {
  analysis::SymbolIndex symbol;
  std::uint64_t index = 0;
};
// Symbols in `rets` whose name is not a return slot are passed over. Slot indexes count from 0, so
// callers add 1 to get a count; on equal indexes the later symbol is taken.
std::optional<Slot> last_return_slot(const FileAnalysis& file, const Function& f) {
  std::optional<Slot> last;
  for (const analysis::SymbolIndex ret : f.rets) {
    const auto* slot = file.symbol(ret).name.function_ret();
    if (slot && (!last || slot->index >= last->index)) last = Slot{ret, slot->index};
  }
  return last;
}

// Infers the count from the return slots: a highest slot index of 2 gives 3 values. No `rets` at
// all means unknown, while `rets` without a slot symbol means 0.
std::optional<std::size_t> slot_count(const FileAnalysis& file, const Function& f) {
  if (f.rets.empty()) return std::nullopt;
  const std::optional<Slot> last = last_return_slot(file, f);
  if (!last) return 0;
  const analysis::Symbol& symbol = file.symbol(last->symbol);
  // Only the first version that has a source expression is looked at. A call or `...` in the last
  // slot can expand to several values in Lua, so the index would then be no upper limit.
  for (const analysis::SymbolVersion& version : symbol.versions) {
    if (!version.source) continue;
    const Expr& value = file.expr(*version.source);
    if (value.as<Expr::Call>() || value.as<Expr::VarargValue>()) return std::nullopt;
    break;
  }
  // Unlike the source test above, this one covers all versions: a single `any` among them makes
  // the count unknown.
  for (const analysis::SymbolVersion& version : symbol.versions)
    if (version.resolved && union_contains_any(*version.resolved)) return std::nullopt;
  return last->index + 1;
}

// The function a `returns<F>` projection stands for at this call.
std::optional<FunctionIndex> projected_function(const FileAnalysis& file, ExprId call_id, const Expr::Call& call,
                                                const Function& f, const std::string& generic) {
  if (const auto record = file.calls.resolved_calls.find(call_id); record != file.calls.resolved_calls.end()) {
    if (record->second.projected_function) return record->second.projected_function;
  }
  // Finds the first parameter annotated as exactly the generic and reads the argument at the same
  // position. That parameter decides alone: if its argument is not a known function, the search
  // ends without trying later ones.
  for (std::size_t i = 0; i < f.param_annotations.size() && i < call.args.size(); ++i) {
    if (!f.param_annotations[i].is_simple(generic)) continue;
    const std::optional<core::ValueType> type = expr_display_type(file, call.args[i]);
    if (type && type->is(TypeKind::Function) && type->function_index()) return type->function_index();
    return std::nullopt;
  }
  return std::nullopt;
}

// Takes the first source that applies, in order: projections, return annotations, callable
// overloads, an explicit void return, return slots, an implicit nil return. No value means
// unknown, which differs from 0: unknown silences the check, while 0 can be reported.
std::optional<std::size_t> return_count(const FileAnalysis& file, ExprId call_id, const Expr::Call& call,
                                        FunctionIndex id) {
  const Function& f = file.function(id);
  if (!f.return_projections.empty()) {
    // The projection at the last return position decides (positions are few; no hash order).
    auto last = f.return_projections.begin();
    for (auto it = f.return_projections.begin(); it != f.return_projections.end(); ++it)
      if (it->first > last->first) last = it;
    const std::uint64_t offset = last->first;
    const std::string generic = std::visit([](const auto& p) { return std::string(p.generic); }, last->second);
    const std::optional<FunctionIndex> g_id = projected_function(file, call_id, call, f, generic);
    if (!g_id) return std::nullopt;
    const Function& g = file.function(*g_id);
    if (g.has_vararg_return) return std::nullopt;
    // When the callee annotates returns beyond the projected position, its own annotations give
    // the count. Otherwise the projected function's returns are added from that position on:
    // offset 1 with two annotated returns gives 1 + 2 = 3.
    if (f.return_annotations.size() > offset + 1) return f.return_annotations.size();
    if (!g.return_annotations.empty()) return offset + g.return_annotations.size();
    if (g.rets.empty()) return std::nullopt;
    const std::optional<Slot> slot = last_return_slot(file, g);
    return offset + (slot ? slot->index + 1 : 0);
  }
  const std::size_t annotated = f.return_annotations.size();
  const bool some_callable_overload = std::any_of(f.overloads.begin(), f.overloads.end(),
                                                  [](const core::ResolvedOverload& o) { return !o.is_return_only; });
  if (annotated > 0) {
    // For a function in `marked_functions` without callable overloads, a last annotation that is
    // or contains `any` is not taken as a count.
    const bool marked = id.is_global() && file.shared && file.shared->marked_functions.contains(id);
    if (marked && !some_callable_overload && union_contains_any(f.return_annotations.back())) return std::nullopt;
    // Takes the larger count, so a report needs even the most generous signature to fall short:
    // one annotated return and an overload with three give 3.
    return std::max(annotated, max_overload_returns(f.overloads));
  }
  if (some_callable_overload) return max_overload_returns(f.overloads);
  if (f.explicit_void_return) return 0;
  if (!f.rets.empty()) return slot_count(file, f);
  if (f.implicit_nil_return) return 0;
  return std::nullopt;
}

// The game API's `select(n, ...)` hands on what follows its n-th argument, as many values
// as the call gives it, unless it counts them (`select("#", ...)`).
bool passes_values_on(const FileAnalysis& file, const Expr::Call& call, const syntax::AstExpr& syntax_call) {
  // Only a symbol from the game API's own range counts, so a `select` defined in a workspace file
  // is still checked by its returns.
  const auto* ref = file.expr(call.callee).as<Expr::SymbolRef>();
  if (!ref || !ref->symbol.is_global() || !file.shared || ref->symbol.position() >= file.shared->stub_symbols_end)
    return false;
  const std::string* name = file.symbol(ref->symbol).name.text();
  if (!name || *name != "select") return false;
  const std::optional<syntax::SyntaxNode> args = syntax_call.node().call_arguments();
  const std::optional<syntax::AstExpr> first = args ? args->first_child_expression() : std::nullopt;
  const std::optional<std::string> counted = first ? first->node().string_literal_text() : std::nullopt;
  // The literal's text keeps its quotes, hence both spellings. A first argument that is no string
  // literal, such as `2` or a variable, matches neither and is treated as passing values on.
  return counted != "\"#\"" && counted != "'#'";
}

std::string plural(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

}  // namespace

// Gives 0 when no overload qualifies, which `std::max` in `return_count` absorbs.
std::size_t max_overload_returns(std::span<const core::ResolvedOverload> overloads) {
  std::size_t most = 0;
  for (const core::ResolvedOverload& o : overloads)
    if (!o.is_return_only && !o.has_vararg_tail) most = std::max(most, o.returns.size());
  return most;
}

bool union_contains_any(const core::ValueType& type) {
  if (type.is(TypeKind::Any)) return true;
  if (!type.is(TypeKind::Union)) return false;
  return std::any_of(type.members().begin(), type.members().end(), [](const core::ValueType& member) {
    return platform::grow_stack([&] { return union_contains_any(member); });
  });
}

namespace {

// Worked example: `local a, b, c = x, f()` has 3 targets and 2 values, so `k` = 3 - 2 + 1 = 2
// variables are left for `f()`. If `f` returns 1 value, the message says "f() returns 1 value but
// assigned to 2 variables".
void check_destructure(std::vector<Diagnostic>& out, const FileAnalysis& file, CallsAtRanges& call_ranges,
                       std::size_t targets, std::span<const syntax::AstExpr> values, syntax::TextRange statement) {
  const std::size_t v = values.size();
  // Without values, as in `local a, b`, there is nothing to compare; with at least as many values
  // as targets, the last call has to supply one value at most.
  if (v < 1 || v >= targets) return;
  const syntax::AstExpr& last = values.back();
  if (last.kind() != syntax::AstExpr::Kind::Call) return;
  const std::size_t k = targets - v + 1;
  const std::optional<syntax::TextRange> call_range = last.node().text_range();
  if (!call_range) return;
  // Asked for only after the cheap syntax tests, since the first `get` walks the file's calls. The
  // syntax call and the analysed call are matched by an identical text range.
  const CallsByRange& calls = call_ranges.get();
  const auto found = calls.find({call_range->start, call_range->end});
  if (found == calls.end()) return;
  const std::optional<ExprId> call_id = found->second;
  const Expr::Call& call = *file.expr(*call_id).as<Expr::Call>();
  const std::optional<FunctionIndex> callee = callee_of(file, *call_id, call);
  if (!callee) return;
  const Function& f = file.function(*callee);
  // These three cases leave the number of values open, so they must end the check before
  // `return_count` can produce a fixed number.
  if (f.has_vararg_return || open_ended_overload(f) || passes_values_on(file, call, last)) return;
  const std::optional<std::size_t> n = return_count(file, *call_id, call, *callee);
  if (!n || *n >= k) return;

  std::optional<std::string> name;
  const Expr& callee_expr = file.expr(call.callee);
  // A field call is named by its last field alone, so `a.b.f()` appears as `f()`. A callee that is
  // neither a field nor a named symbol gets the wording "function returns".
  if (const auto* field = callee_expr.as<Expr::FieldAccess>()) {
    name = field->name;
  } else if (const auto* ref = callee_expr.as<Expr::SymbolRef>()) {
    if (const std::string* text = file.symbol(ref->symbol).name.text()) name = *text;
  }
  const std::string counts = plural(*n, "value") + " but assigned to " + plural(k, "variable");
  push_diagnostic(codes::UNBALANCED_ASSIGNMENTS, out,
                  name ? *name + "() returns " + counts : "function returns " + counts, statement.start,
                  statement.end);
}

}  // namespace

void check_destructure_arity(std::vector<Diagnostic>& out, const FileAnalysis& file, std::size_t targets,
                             std::span<const syntax::AstExpr> values, syntax::TextRange statement) {
  // The call map lives for this one statement only, so a caller looping over many statements
  // rebuilds it whenever a statement gets that far.
  CallsAtRanges calls(file);
  check_destructure(out, file, calls, targets, values, statement);
}

void UnbalancedAssignments::check_file(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                       std::vector<Diagnostic>& out) const {
  CallsAtRanges calls(file);
  const std::vector<std::uint32_t> statements =
      nodes_by_kind(tree)->of_kinds({SyntaxKind::LocalAssignStatement, SyntaxKind::AssignStatement});
  for (const std::uint32_t index : statements) {
    const syntax::SyntaxNode node(&tree, index);
    std::size_t targets = 0;
    // The two statement kinds keep their targets under different nodes, a name list for `local`
    // and a variable list otherwise. A statement lacking its list is skipped.
    if (node.kind() == SyntaxKind::LocalAssignStatement) {
      const std::optional<syntax::SyntaxNode> names = node.child_node_of_kind(SyntaxKind::NameList);
      if (!names) continue;
      targets = name_count(*names);
    } else {
      const std::optional<syntax::SyntaxNode> vars = node.child_node_of_kind(SyntaxKind::VariableList);
      if (!vars) continue;
      targets = var_child_count(*vars);
    }
    // Fewer values than targets needs two targets at least: one target is never short.
    if (targets < 2) continue;
    std::vector<syntax::AstExpr> values;
    if (const std::optional<syntax::SyntaxNode> list = node.child_node_of_kind(SyntaxKind::ExpressionList))
      values = list->child_expressions();
    check_destructure(out, file, calls, targets, values, node.text_range().value_or(syntax::TextRange{0, 0}));
  }
}

const DiagnosticRule& rule_destructure_arity() {
  static const UnbalancedAssignments rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics

// Generic bindings against their constraints: each argument that bound a constrained
// generic of a call (including `keyof` constraints, by field name), then each variable
// declared as a generic class instance with type arguments.
#include "engine/diagnostics/generic_constraint_mismatch.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/analysis/annotation_checks.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/type_relation.hpp"
#include "engine/analysis/versions.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_class_typed_symbols.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

using analysis::FileAnalysis;
using core::TypeKind;
using core::ValueType;

namespace {

// The result is a view into the caller's text, so it lives only as long as that text. Blank input
// shrinks to an empty view, which check_binding tests for after cutting off `keyof `.
std::string_view trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::string mismatch_message(const FileAnalysis& file, const ValueType& bound, const std::string& constraint,
                             std::string_view generic) {
  return "type `" + analysis::queries::type_to_text(file, bound, 1) + "` does not satisfy constraint `" + constraint +
         "` on generic `" + std::string(generic) + "`";
}

// Three outcomes: null when the callee has no entry of that name, a pointer to an empty optional
// when the entry states no constraint, and a pointer to the text otherwise. Callers must test both
// levels before reading the text. The pointer refers into `callee`, and the first entry of the
// name wins.
const std::optional<std::string>* raw_constraint(const analysis::Function& callee, std::string_view name) {
  for (const analysis::GenericConstraintText& entry : callee.generic_constraints_raw)
    if (entry.name == name) return &entry.constraint;
  return nullptr;
}

// The table a `keyof` target names: the receiver for "self", else the table another
// binding of the call holds.
std::optional<analysis::TableIndex> keyof_target(const analysis::ResolvedCall& call, std::string_view target) {
  // A call without a receiver table yields none here, and check_binding then leaves the binding
  // unreported.
  if (target == "self") return call.receiver_table;
  for (const analysis::GenericBinding& other : call.bindings)
    if (other.name == target) {
      // The first binding with the target's name decides. If it holds something other than a
      // table, there are no fields to compare with, so the search ends without a result.
      if (other.type.kind() != TypeKind::Table) return std::nullopt;
      return other.type.table_index();
    }
  return std::nullopt;
}

// The argument that bound the generic reads an unannotated parameter whose type inference
// guessed from its function's use of it: the guess is no binding to check.
bool bound_by_inferred_param(const FileAnalysis& file, analysis::ExprId call_expr,
                             const analysis::GenericBinding& binding) {
  if (!binding.argument || file.resolve.inferred_params.empty()) return false;
  const auto* call = file.expr(call_expr).as<analysis::Expr::Call>();
  // The recorded argument index is checked against the arguments of the call expression before it
  // is used. An index past the end counts as not inferred, and the binding is still checked.
  if (!call || *binding.argument >= call->args.size()) return false;
  return analysis::reads_inferred_param(file, call->args[*binding.argument]);
}

// The raw text is looked at first because a `keyof` constraint is decided by field names, not by
// type relation. Once a `keyof` target is found, each path returns, so the typed constraints in
// `callee.generics` serve only the other texts and a `keyof` with a blank target. One binding
// gives at most one report.
void check_binding(const FileAnalysis& file, analysis::ExprId call_expr, const analysis::ResolvedCall& call,
                   const analysis::Function& callee, const analysis::GenericBinding& binding,
                   std::vector<Diagnostic>& out) {
  // A binding that is still a type variable has no concrete type to hold against the constraint.
  if (binding.type.kind() == TypeKind::TypeVariable || bound_by_inferred_param(file, call_expr, binding)) return;
  // The generic that the callee's `defclass` names is exempt, whatever constraint is stated for
  // it.
  if (callee.defclass && *callee.defclass == binding.name) return;
  const bool has_range = binding.argument.has_value();
  if (const std::optional<std::string>* raw = raw_constraint(callee, binding.name); raw && *raw) {
    const std::string_view text = **raw;
    // The prefix includes its space and is six characters long, so `keyof T` leaves `T`. A text
    // such as `keyofT` is not taken as a `keyof` constraint and goes on to the typed check.
    if (text.starts_with("keyof ")) {
      const std::string_view target = trim(text.substr(6));
      if (!target.empty()) {
        const std::optional<analysis::TableIndex> table = keyof_target(call, target);
        if (!table) return;
        // Only a string literal names one definite field. An argument typed as plain `string` has
        // no literal text and passes without a report.
        const std::string* literal = binding.type.string_text();
        if (!literal) return;
        const std::vector<std::string> names = analysis::class_field_names(file, *table);
        // The binary search relies on class_field_names returning sorted names; with another
        // order, fields that exist could be reported. A binding without an argument has no range
        // to attach a report to, so it ends here too.
        if (std::binary_search(names.begin(), names.end(), *literal) || !has_range) return;
        push_diagnostic(codes::GENERIC_CONSTRAINT_MISMATCH, out,
                        mismatch_message(file, binding.type, "keyof " + std::string(target), binding.name),
                        binding.argument_range.start, binding.argument_range.end);
        return;
      }
    }
  }
  for (const analysis::GenericParam& generic : callee.generics) {
    if (generic.name != binding.name) continue;
    // The first generic of the matching name settles the binding, whether it has no constraint,
    // satisfies it or has no argument to point at.
    if (!generic.constraint || satisfies_constraint(file, binding.type, *generic.constraint) || !has_range) return;
    push_diagnostic(codes::GENERIC_CONSTRAINT_MISMATCH, out,
                    mismatch_message(file, binding.type, analysis::queries::type_to_text(file, *generic.constraint, 1),
                                     binding.name),
                    binding.argument_range.start, binding.argument_range.end);
    return;
  }
}

// The name token of the declaration within its definition range, else the whole range.
syntax::TextRange declaration_range(const syntax::SyntaxTree& tree, const analysis::Symbol& symbol,
                                    const analysis::SymbolVersion& version) {
  syntax::TextRange range{version.def.start, version.def.end};
  const std::string* name = symbol.name.text();
  if (!name) return range;
  // Tokens are scanned from the start of the file, and the first equal name lying wholly inside
  // the definition range wins. With a definition at 10 to 30 and the name at 16 to 19, the result
  // is 16 to 19; the same name at 2 to 5 is passed over.
  for (std::uint32_t i = 0; i < tree.tokens().size(); ++i) {
    const syntax::SyntaxToken token(&tree, i);
    if (token.kind() != syntax::SyntaxKind::Name || token.text() != *name) continue;
    const syntax::TextRange at = token.text_range();
    if (at.start >= range.start && at.end <= range.end) return at;
  }
  return range;
}

// A symbol whose first version stands for a constant of `table`.
void check_class_instance(const FileAnalysis& file, const syntax::SyntaxTree& tree, const analysis::Symbol& symbol,
                          analysis::TableIndex table, std::vector<Diagnostic>& out) {
  // The symbol must have at least one version, since `front` on an empty vector is undefined.
  // Later versions are not looked at.
  const analysis::SymbolVersion& first = symbol.versions.front();
  if (first.alt_types.empty()) return;
  const analysis::TableInfo& klass = file.table(table);
  if (!klass.name || klass.generic_params.empty()) return;
  const syntax::TextRange range = declaration_range(tree, symbol, first);
  // Type arguments and constraints pair up by position, and the shorter list sets the limit. Two
  // constraints with one argument check just the first pair.
  const std::size_t count = std::min(klass.generic_constraints_raw.size(), first.alt_types.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<std::string>& text = klass.generic_constraints_raw[i];
    if (!text) continue;
    const std::optional<ValueType> constraint = constraint_text_type(file, *text);
    if (!constraint || satisfies_constraint(file, first.alt_types[i], *constraint)) continue;
    // The constraint list can be longer than the list of names, so the name is bounds-checked
    // apart from the loop limit and falls back to `?`.
    const std::string generic = i < klass.generic_params.size() ? klass.generic_params[i] : std::string("?");
    push_diagnostic(codes::GENERIC_CONSTRAINT_MISMATCH, out,
                    mismatch_message(file, first.alt_types[i], analysis::queries::type_to_text(file, *constraint, 1),
                                     generic),
                    range.start, range.end);
  }
}

}  // namespace

bool satisfies_constraint(const FileAnalysis& file, const ValueType& bound, const ValueType& constraint) {
  // A bound `string|nil` is compared as `string`, so an optional value can still satisfy a
  // `string` constraint.
  const ValueType rest = bound.without_nil();
  if (rest.is_empty_union() || rest.kind() == TypeKind::Nil) return false;
  return rest.is_assignable_to(constraint) || analysis::is_subtype(file, file.expr_type_memo, rest, constraint);
}

std::optional<ValueType> constraint_text_type(const FileAnalysis& file, std::string_view text) {
  const annotations::AnnotationType parsed = annotations::parse_annotation_type(text);
  return analysis::constraint_type_of_annotation(file, parsed, {});
}

std::vector<std::pair<analysis::ExprId, const analysis::ResolvedCall*>> calls_in_order(const FileAnalysis& file) {
  std::vector<std::pair<analysis::ExprId, const analysis::ResolvedCall*>> calls;
  calls.reserve(file.calls.resolved_calls.size());
  // The loop binds by reference so that `&call` is the address of the map's own element. The
  // returned pointers stay usable only while `resolved_calls` keeps those elements.
  for (const auto& [expr, call] : file.calls.resolved_calls) calls.emplace_back(expr, &call);
  std::sort(calls.begin(), calls.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return calls;
}

void GenericConstraintMismatch::check_file(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                           std::vector<Diagnostic>& out) const {
  if (file.is_meta_file) return;
  for (const auto& [expr, call] : calls_in_order(file)) {
    // A call with no resolved function has no declaration to read constraints from.
    if (call->bindings.empty() || !call->function) continue;
    const analysis::Function& callee = file.function(*call->function);
    for (const analysis::GenericBinding& binding : call->bindings) check_binding(file, expr, *call, callee, binding, out);
  }
  // The shared pointer is held in a local so that the entries stay alive throughout the loop
  // below.
  const std::shared_ptr<const ClassTypedSymbols> typed_symbols = class_typed_symbols(file);
  for (const ClassTypedSymbol& typed : typed_symbols->entries)
    check_class_instance(file, tree, file.symbols[typed.symbol], typed.table, out);
}

const DiagnosticRule& rule_generic_constraint_mismatch() {
  static const GenericConstraintMismatch rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics

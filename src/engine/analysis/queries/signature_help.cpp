// Signature help at an offset: the enclosing call, its callee by name path, the callee's
// own and overload signatures written as at that call, and the best fit for the arguments.
#include "engine/analysis/queries/signature_help.hpp"

#include <span>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/function_text.hpp"
#include "engine/analysis/queries/join_with_comma.hpp"
#include "engine/analysis/queries/label_forms.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using core::TypeKind;
using core::ValueType;
using syntax::SyntaxKind;

// Shown parameter count and vararg flag: what the active signature is chosen by.
struct SignatureArity {
  std::uint32_t params = 0;
  bool vararg = false;
};

// The two vectors run in parallel: an index chosen from arities is used as the index into
// signatures, so both must be pushed together and in the same order.
struct SignatureList {
  std::vector<CallSignature> signatures;
  std::vector<SignatureArity> arities;
};

// Joins the given parameter texts unchanged, so each one can be found again inside the label: {"a:
// number", "..."} with returns {"string"} gives "fun(a: number, ...): string". With no returns the
// label ends at the closing parenthesis.
std::string signature_label(const std::vector<std::string>& params, const std::vector<std::string>& returns) {
  std::string label = "fun(";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) label += ", ";
    label += params[i];
  }
  label += ")";
  if (!returns.empty()) label += ": " + join_with_comma(returns);
  return label;
}

// The call node around the token at the offset (the left one between two tokens).
std::optional<syntax::SyntaxNode> call_node_around(const syntax::SyntaxTree& tree, TextSize offset) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return std::nullopt;
  // Climbing from the token upwards finds the nearest call first, so inside the parentheses of g
  // in `f(g(x))` the result is g's call. Function bodies do not stop the climb.
  for (std::optional<syntax::SyntaxNode> node = at.left.parent(); node; node = node->parent()) {
    if (node->kind() == SyntaxKind::FunctionCall || node->kind() == SyntaxKind::MethodCall) return node;
  }
  return std::nullopt;
}

// The type of the last version that has one.
const ValueType* last_resolved_type(const FileAnalysis& file, SymbolIndex symbol) {
  // Walks backwards because later versions may carry no type; an earlier one then still answers.
  // The pointer leads into the symbol's own version list, and callee_type copies the type before
  // it goes on.
  const std::vector<SymbolVersion>& versions = file.symbol(symbol).versions;
  for (auto it = versions.rbegin(); it != versions.rend(); ++it)
    if (it->resolved) return &*it->resolved;
  return nullptr;
}

// None covers two cases here: the table has no such field, or the field's value has no displayable
// type. Either one ends the path walk in callee_type.
std::optional<ValueType> member_value_type(const FileAnalysis& file, TableIndex table, const std::string& name) {
  const FieldInfo* field = find_field(file, table, name);
  if (!field) return std::nullopt;
  return expr_display_type(file, field->value_expr);
}

// A method of the string library called on a string literal receiver: `("x"):upper()`.
std::optional<FunctionIndex> string_method_callee(const FileAnalysis& file, const syntax::SyntaxNode& call,
                                                  const std::string& name) {
  // A plain call can't have a literal receiver, so callers go on to the ordinary name lookup
  // whenever this returns none.
  if (call.kind() != SyntaxKind::MethodCall) return std::nullopt;
  const std::optional<ValueType> receiver = string_literal_type(call);
  if (!receiver || !receiver->is(TypeKind::String)) return std::nullopt;
  const std::optional<TableIndex> library = string_methods_table(file, ValueType::string());
  if (!library) return std::nullopt;
  const FieldInfo* field = find_field(file, *library, name);
  if (!field) return std::nullopt;
  VisitedSet visited;
  const std::optional<ValueType> type = display_type_of_expr(file, field->value_expr, visited, 0);
  if (!type || !type->is(TypeKind::Function) || !type->function_index()) return std::nullopt;
  return *type->function_index();
}

// The callee's type by its name path from the scope at the offset.
std::optional<ValueType> callee_type(const FileAnalysis& file, std::span<const std::string> path, ScopeIndex scope,
                                     TextSize offset) {
  const std::optional<SymbolIndex> symbol = lookup_name_at(file, SymbolNameRef::name(path.front()), scope, offset);
  if (!symbol) return std::nullopt;
  const ValueType* first = last_resolved_type(file, *symbol);
  if (!first) return std::nullopt;
  // A copy is taken because the loop replaces the type at each step. For `a.b.c` it starts as the
  // type of a, then becomes that of b, then c; a step whose type holds no table, or whose table
  // lacks the name, ends the walk with none.
  std::optional<ValueType> type = *first;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const std::optional<TableIndex> table = first_table_id(*type);
    if (!table) return std::nullopt;
    type = member_value_type(file, *table, path[i]);
    if (!type) return std::nullopt;
  }
  return type;
}

// Builds the function's own signature first and then its overloads, which is the order
// CallSignatures promises. The function's stored index does not depend on the call, but the type
// texts do, so the caller must have its call guard in place before coming here.
SignatureList own_and_overload_signatures(const FileAnalysis& file, FunctionIndex id, bool method) {
  const model::Function& f = file.function(id);
  SignatureList list;
  CallSignature own;
  for (std::size_t i = 0; i < f.args.size(); ++i) {
    const auto* name = file.symbol(f.args[i]).name.text();
    // The receiver is written before the colon, not among the arguments. Leaving self out keeps
    // the parameter positions in step with the commas counted in signatures_at.
    if (method && name && *name == "self") continue;
    own.parameters.push_back(function_param_text(file, f, i, 0));
    // The list of descriptions may be shorter than the list of arguments. An empty entry is pushed
    // in that case, since the docs must stay aligned with the parameters.
    own.parameter_docs.push_back(i < f.param_descriptions.size() ? f.param_descriptions[i] : std::nullopt);
  }
  if (f.is_vararg) {
    own.parameters.push_back(f.vararg_annotation ? vararg_label(*f.vararg_annotation) : "...");
    own.parameter_docs.push_back(f.vararg_description ? std::optional<std::string>(*f.vararg_description)
                                                      : std::nullopt);
  }
  own.label = signature_label(own.parameters, function_signature_text(file, id, 0));
  if (f.doc) own.documentation = *f.doc;
  // Sizes are read before the signature is moved away on the next line. The "..." entry counts as
  // a parameter here, so a function taking (a, ...) gets the count 2 and the vararg flag.
  list.arities.push_back({static_cast<std::uint32_t>(own.parameters.size()), f.is_vararg});
  list.signatures.push_back(std::move(own));
  for (const core::ResolvedOverload& overload : f.overloads) {
    // Skipped overloads leave no gap, so a position in the resulting list need not equal the
    // position in f.overloads.
    if (overload.is_return_only) continue;
    CallSignature entry;
    for (const core::ResolvedOverloadParam& p : overload.params) {
      if (method && p.name == "self") continue;
      entry.parameters.push_back(p.typ ? p.name + ": " + type_to_text(file, *p.typ, 1) : p.name);
      entry.parameter_docs.emplace_back();
    }
    std::vector<std::string> returns;
    for (const ValueType& r : overload.returns) returns.push_back(type_to_text(file, r, 1));
    entry.label = signature_label(entry.parameters, returns);
    list.arities.push_back({static_cast<std::uint32_t>(entry.parameters.size()), overload.is_vararg});
    list.signatures.push_back(std::move(entry));
  }
  return list;
}

// Formats a callee known just by its function type, with no function behind it. An optional
// parameter b of type number reads "b?: number". No arities are made, as this signature stands
// alone and the caller sets it active directly.
CallSignature shape_signature(const FileAnalysis& file, const core::FunctionShape& shape, bool method) {
  CallSignature entry;
  for (const core::ShapeParam& p : shape.params) {
    if (method && p.name == "self") continue;
    entry.parameters.push_back(p.name + (p.optional ? "?" : "") + ": " + type_to_text(file, p.ty, 1));
    entry.parameter_docs.emplace_back();
  }
  if (shape.is_vararg) {
    entry.parameters.push_back("...");
    entry.parameter_docs.emplace_back();
  }
  std::vector<std::string> returns;
  for (const ValueType& r : shape.returns) returns.push_back(type_to_text(file, r, 1));
  entry.label = signature_label(entry.parameters, returns);
  return entry;
}

// The first signature of the least distance from the argument count.
std::uint32_t closest_signature(std::span<const SignatureArity> arities, std::uint32_t arguments) {
  // With one signature there is nothing to choose, and an empty list also yields 0.
  if (arities.size() < 2) return 0;
  std::uint32_t best = 0;
  std::uint32_t best_distance = UINT32_MAX;
  for (std::size_t i = 0; i < arities.size(); ++i) {
    const SignatureArity& a = arities[i];
    std::uint32_t distance = 0;
    // The vararg case comes first, so even an exact count costs 1 there and a fixed signature that
    // fits exactly wins. Surplus arguments cost 1000 more than missing ones: for 2 arguments, a
    // signature of 1 parameter scores 1001 and one of 3 scores 1, so the latter is taken.
    if (arguments >= a.params && a.vararg)
      distance = 1;
    else if (arguments == a.params)
      distance = 0;
    else if (arguments < a.params)
      distance = a.params - arguments;
    else
      distance = arguments - a.params + 1000;
    // The strict comparison keeps the earlier signature on a tie, which favours the function's own
    // one.
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<std::uint32_t>(i);
    }
  }
  return best;
}

// Works in three stages: find the call and its argument list, resolve the callee by its name path,
// then format and rank the signatures. A failure in the first two gives none; there is no retry
// with an outer call.
std::optional<CallSignatures> signatures_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                            TextSize offset) {
  const std::optional<syntax::SyntaxNode> call = call_node_around(tree, offset);
  if (!call) return std::nullopt;
  const std::optional<syntax::SyntaxNode> list = call->child_node_of_kind(SyntaxKind::ArgumentList);
  if (!list) return std::nullopt;
  // The cursor is still in the callee.
  if (const std::optional<syntax::TextRange> range = list->text_range(); range && range->start > offset)
    return std::nullopt;
  std::uint32_t commas = 0;
  std::uint32_t commas_before = 0;
  bool has_argument = false;
  for (const syntax::SyntaxElement child : list->children()) {
    if (child.is_node()) has_argument = true;
    // Just the list's direct children are looked at, so commas inside a nested call or table do
    // not count. In `f(a, b)` the comma starts at 3: offset 3 gives active parameter 0, offset 4
    // gives 1.
    if (!child.is_token() || child.kind() != SyntaxKind::Comma) continue;
    ++commas;
    if (child.as_token().text_range().start < offset) ++commas_before;
  }
  CallSignatures result;
  result.active_parameter = commas_before;

  const std::optional<syntax::SyntaxNode> target = call->call_target();
  if (!target) return std::nullopt;
  const std::vector<std::string> path = target->static_path();
  if (path.empty()) return std::nullopt;
  const std::optional<ScopeIndex> scope = innermost_scope_at(file, offset);
  if (!scope) return std::nullopt;
  const bool method = call->is_method_syntax() || target->is_method_syntax();

  std::optional<FunctionIndex> function;
  // String methods are tried before the scope lookup, since a literal receiver has no name and the
  // path then holds the method name alone.
  if (path.size() == 1) function = string_method_callee(file, *call, path.front());
  if (!function) {
    const std::optional<ValueType> type = callee_type(file, path, *scope, offset);
    if (!type) return std::nullopt;
    if (type->is(TypeKind::FunctionSig)) {
      result.signatures.push_back(shape_signature(file, type->function_shape(), path.size() > 1 && method));
      result.active_signature = 0;
      return result;
    }
    if (!type->is(TypeKind::Function) || !type->function_index()) return std::nullopt;
    function = *type->function_index();
  }

  // Every type below is written as at this call; without its expression the callee is still
  // presented, and the secret test then sees no call.
  const QueryContextGuard call_guard(QueryContext::for_call(file, *function, call_expr_of_node(file, *call)));
  SignatureList signatures = own_and_overload_signatures(file, *function, method);
  // Commas plus one counts an argument still to be typed: `f(a, ` has one comma and counts as 2.
  // An empty list would count as 1 by that formula, hence the separate test, which picks the first
  // signature.
  result.active_signature = has_argument ? closest_signature(signatures.arities, commas + 1) : 0;
  result.signatures = std::move(signatures.signatures);
  return result;
}

}  // namespace

std::optional<CallSignatures> signature_help_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                TextSize offset) {
  // Stays in force for the whole query, including the callee lookup that runs before the call's
  // own context is known.
  const QueryContextGuard guard(QueryContext::for_offset(file, offset));
  return signatures_at(file, tree, offset);
}

}  // namespace orvane::engine::analysis::queries

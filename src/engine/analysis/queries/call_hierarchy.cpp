// Calls are counted through the one call expression per source call whose result index is
// zero; the later results of a multi-value call are views of the same call.
#include "engine/analysis/queries/call_hierarchy.hpp"

#include <unordered_map>

#include "engine/analysis/class_queries.hpp"
#include "engine/analysis/queries/access_paths/annotation_word.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/visited_set.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Answers hierarchy questions from facts the analysis already holds: symbol versions, display
// types, scopes and resolved calls. Item lookups try the variable at the offset before the member
// there, while class lookups try an annotation word first. Both call lists are built on
// each_resolved_call, which fixes their order; incoming calls climb the scopes to find the caller,
// and outgoing calls filter by byte range. Whether the first parameter is called self chooses ":"
// or "." in most names built here.
bool first_parameter_is_self(const FileAnalysis& analysis, FunctionIndex function) {
  const Function& f = analysis.function(function);
  if (f.args.empty()) return false;
  const std::string* name = analysis.symbol(f.args.front()).name.text();
  return name && *name == "self";
}

// The resolved type is preferred. A function type that carries no index still falls through to the
// source expression, which counts only when it is a function literal itself.
std::optional<FunctionIndex> version_function(const FileAnalysis& analysis, const SymbolVersion& version) {
  if (version.resolved && version.resolved->kind() == core::TypeKind::Function) {
    if (auto f = version.resolved->function_index()) return f;
  }
  if (version.source) {
    if (const auto* literal = analysis.expr(*version.source).as<Expr::FunctionLiteral>()) return literal->function;
  }
  return std::nullopt;
}

// Each query starts with an empty visited set and depth 0, so one lookup cannot cut another short.
std::optional<core::ValueType> fresh_display_type(const FileAnalysis& analysis, ExprId expr) {
  VisitedSet visited;
  return display_type_of_expr(analysis, expr, visited, 0);
}

std::optional<FunctionIndex> function_of_type(const std::optional<core::ValueType>& type) {
  if (!type || type->kind() != core::TypeKind::Function) return std::nullopt;
  return type->function_index();
}

// Gives a pointer into the table's stored name, so it must not outlive the analysis. Null stands
// for no type, a type that is not a table, a table type without an index, or an unnamed table.
const std::string* table_class_name(const FileAnalysis& analysis, const std::optional<core::ValueType>& type) {
  if (!type || type->kind() != core::TypeKind::Table) return nullptr;
  const std::optional<TableIndex> table = type->table_index();
  if (!table) return nullptr;
  const std::optional<std::string>& name = analysis.table(*table).name;
  return name ? &*name : nullptr;
}

// The zero-result call expressions with a resolution, in id order.
template <class Visit>
void each_resolved_call(const FileAnalysis& analysis, Visit&& visit) {
  const auto& resolved = analysis.calls.resolved_calls;
  if (resolved.empty()) return;
  // Going through the expressions and looking each id up, instead of walking the map, is what
  // gives the visits their id order. Records without a resolved function are skipped.
  for (std::size_t i = 0; i < analysis.exprs.size(); ++i) {
    const auto* call = analysis.exprs[i].as<Expr::Call>();
    if (!call || call->result_index != 0) continue;
    const auto entry = resolved.find(ExprId(i));
    if (entry == resolved.end() || !entry->second.function) continue;
    visit(*call, *entry->second.function);
  }
}

// The separator follows the callee's definition, not the way the call is written: a function whose
// first parameter is self shows ":" even when called with a dot. The owner is the receiver's class
// name, else the receiver variable's name; without either, the function's own symbol name is used.
std::string callee_display_name(const FileAnalysis& analysis, const Expr::Call& call, FunctionIndex callee) {
  const char* separator = first_parameter_is_self(analysis, callee) ? ":" : ".";
  if (const auto* access = analysis.expr(call.callee).as<Expr::FieldAccess>()) {
    if (const std::string* owner = table_class_name(analysis, fresh_display_type(analysis, access->receiver))) {
      return *owner + separator + access->name;
    }
    if (const auto* ref = analysis.expr(access->receiver).as<Expr::SymbolRef>()) {
      if (const std::string* owner = analysis.symbol(ref->symbol).name.text()) return *owner + separator + access->name;
    }
  }
  return function_symbol_name(analysis, callee).value_or("(anonymous)");
}

}  // namespace

std::string call_item_detail(const FileAnalysis& analysis, FunctionIndex function, const std::string& name) {
  const auto owner = analysis.ir.method_owner_names.find(function);
  if (owner == analysis.ir.method_owner_names.end()) return name;
  return owner->second + (first_parameter_is_self(analysis, function) ? ":" : ".") + name;
}

std::optional<CallItem> call_hierarchy_item_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                               TextSize offset) {
  if (const std::optional<NameAtOffset> found = symbol_at_offset(analysis, tree, offset)) {
    // Versions are tried from the first on. A variable with no function among them does not end
    // the search, and the member lookup below still runs.
    for (const SymbolVersion& version : analysis.symbol(found->symbol).versions) {
      if (const std::optional<FunctionIndex> f = version_function(analysis, version)) {
        return CallItem{*f, call_item_detail(analysis, *f, found->name)};
      }
    }
  }
  const std::optional<NameTarget> member = ident_at_offset(analysis, tree, offset);
  if (!member) return std::nullopt;
  const std::optional<FunctionIndex> f = function_of_type(fresh_display_type(analysis, member->value_expr));
  if (!f) return std::nullopt;
  const std::optional<std::string>& owner = analysis.table(member->owner).name;
  // Here the separator comes from the member's is_method flag, not from the first parameter, and
  // an unnamed owner table shows as "?".
  return CallItem{*f, owner.value_or("?") + (member->is_method ? ":" : ".") + member->name};
}

std::vector<IncomingCall> incoming_calls_in_file(const FileAnalysis& analysis, FunctionIndex target) {
  std::vector<IncomingCall> out;
  std::unordered_map<std::uint64_t, FunctionIndex> body_scopes;
  for (std::size_t i = 0; i < analysis.functions.size(); ++i) {
    // Keyed by body scope, so that the climb below can tell a function's scope from a plain
    // block's.
    body_scopes[analysis.functions[i].scope.value()] = FunctionIndex(i);
  }
  each_resolved_call(analysis, [&](const Expr::Call& call, FunctionIndex callee) {
    if (callee != target) return;
    IncomingCall entry{std::nullopt, call.range.start, call.range.end};
    // A call in an if block inside g starts in the block's scope, which is not in the map; its
    // parent, g's body scope, is, so g becomes the caller.
    std::optional<ScopeIndex> scope = body_scopes.empty() ? std::nullopt : innermost_scope_at(analysis, call.range.start);
    // Bounded by the scope count: a malformed parent chain never loops.
    for (std::size_t steps = 0; scope && steps <= analysis.scopes.size(); ++steps) {
      if (scope->is_global() || scope->value() >= analysis.scopes.size()) break;
      if (const auto body = body_scopes.find(scope->value()); body != body_scopes.end()) {
        entry.caller = body->second;
        break;
      }
      scope = analysis.scopes[scope->value()].parent;
    }
    // Added even when the climb found no function, which leaves the caller empty.
    out.push_back(entry);
  });
  return out;
}

std::vector<OutgoingCall> outgoing_calls_of(const FileAnalysis& analysis, FunctionIndex function) {
  if (function.value() >= analysis.functions.size()) return {};
  const DefNode& def = analysis.functions[function.value()].def_node;
  return outgoing_calls_within(analysis, TextRange{def.start, def.end});
}

std::vector<OutgoingCall> outgoing_calls_within(const FileAnalysis& analysis, TextRange def) {
  std::vector<OutgoingCall> out;
  std::vector<TextRange> nested;
  for (std::size_t i = 0; i < analysis.functions.size(); ++i) {
    const DefNode& other = analysis.functions[i].def_node;
    // The strict test on the start keeps the function itself out of its own nested list, while the
    // ends may coincide. With def at 10 to 100 and a nested function at 40 to 60, a call at 45 to
    // 50 is dropped and one at 70 to 80 is kept.
    if (other.start > def.start && other.end <= def.end) nested.push_back(TextRange{other.start, other.end});
  }
  std::unordered_map<std::uint64_t, std::size_t> slot_of_callee;
  each_resolved_call(analysis, [&](const Expr::Call& call, FunctionIndex callee) {
    if (call.range.start < def.start || call.range.end > def.end) return;
    for (const TextRange& inner : nested) {
      if (inner.start <= call.range.start && call.range.end <= inner.end) return;
    }
    // The slot is the position the new entry is about to take, so the push must follow directly
    // when the callee is new. Calls to a, b, a give two entries, with two ranges under a. The name
    // comes from the callee's first call, even if a later one goes through another receiver.
    auto [slot, added] = slot_of_callee.try_emplace(callee.value(), out.size());
    if (added) out.push_back(OutgoingCall{callee, callee_display_name(analysis, call, callee), {}});
    out[slot->second].ranges.push_back(call.range);
  });
  return out;
}

std::optional<std::string> type_hierarchy_item_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                  TextSize offset) {
  // A word that names no class does not end the lookup; the symbol at the offset is tried next.
  if (std::optional<std::string> word = annotation_word_at(tree, offset)) {
    if (analysis.classes.get(*word)) return word;
    if (analysis.shared && !analysis.shared->classes.empty() && analysis.shared->classes.contains(*word)) return word;
  }
  const std::optional<NameAtOffset> found = symbol_at_offset(analysis, tree, offset);
  if (!found) return std::nullopt;
  const std::vector<SymbolVersion>& versions = analysis.symbol(found->symbol).versions;
  // Goes from the newest version back and passes over those that resolve to no named table.
  for (auto version = versions.rbegin(); version != versions.rend(); ++version) {
    if (const std::string* name = table_class_name(analysis, version->resolved)) return *name;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries

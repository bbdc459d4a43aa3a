// Facts of a guard-function call in a condition recorded in the scope facts, per walk mode.
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/condition_walks.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/guard_functions.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"

namespace orvane::engine::analysis::narrowing {

using Kind = GuardKind::Kind;

namespace {

// Writes the facts a guard call proves into a target scope, choosing the store function by fact
// kind and walk mode. record_guard_call_facts takes the bound facts from guard_facts_of_call,
// resolves the first name of each path in the lookup scope, and sends one-name paths to
// record_symbol_fact and longer ones to record_path_fact. Some pairs of kind and mode record
// nothing, such as a Falsy fact under Assert.
void record_symbol_fact(AnalysisContext& ctx, ScopeIndex t, SymbolIndex s, const GuardKind& kind, WalkMode mode) {
  const std::string_view name = kind.type_name();
  switch (kind.kind()) {
    case Kind::Truthy:
      if (mode == WalkMode::Branch) return fact_symbol_truthy(ctx, t, s);
      fact_symbol_truthy_after(ctx, t, s);
      // Branch has returned above without this step; the other modes also apply the symbol's
      // type-test alias, with true as its outcome.
      return apply_type_test_alias(ctx, s, t, true);
    case Kind::Falsy:
      if (mode != WalkMode::Assert) fact_symbol_falsy(ctx, t, s);
      return;
    case Kind::NonNil:
      if (mode == WalkMode::Exit) return fact_symbol_non_nil_after(ctx, t, s);
      return fact_symbol_non_nil(ctx, t, s);
    case Kind::Nil:
      if (mode == WalkMode::Branch) fact_symbol_nil(ctx, t, s);
      return;
    case Kind::TypeIs:
      if (mode != WalkMode::Exit) return fact_symbol_type_test(ctx, t, s, name, true);
      // On Exit a test for `nil` records nothing, so the name must not go on to the type lookup.
      if (name == "nil") return;
      if (std::optional<core::ValueType> type = lua_type_name_to_type(name))
        push_narrowed_version(ctx, s, std::move(*type), t, true);
      return;
    case Kind::TypeIsNot:
      if (mode != WalkMode::Exit) return fact_symbol_type_test(ctx, t, s, name, false);
      // Not being of type `nil` is the same as being non-nil, so on Exit this takes the route of a
      // NonNil fact instead of excluding a type.
      if (name == "nil") return fact_symbol_non_nil_after(ctx, t, s);
      if (std::optional<core::ValueType> type = lua_type_name_to_type(name))
        push_excluded_version(ctx, s, std::move(*type), t, true);
      return;
  }
}

void record_path_fact(AnalysisContext& ctx, ScopeIndex lookup, ScopeIndex t, SymbolIndex s,
                      const std::vector<std::string>& path, const GuardKind& kind, WalkMode mode) {
  // The type-test store takes the symbol and the names after it, while the others take the whole
  // path: {a, b, c} becomes {b, c} here. The path must not be empty; the caller sends paths of two
  // or more names.
  const auto chain = [&] { return std::vector<std::string>(path.begin() + 1, path.end()); };
  switch (kind.kind()) {
    case Kind::Truthy: return fact_path_truthy(ctx, lookup, t, path);
    case Kind::Falsy:
      if (mode != WalkMode::Assert) fact_path_falsy(ctx, lookup, t, path);
      return;
    case Kind::NonNil:
      if (mode == WalkMode::Assert) {
        fact_path_non_nil_plain(ctx, path, t);
        return;
      }
      return fact_path_non_nil(ctx, lookup, t, path);
    case Kind::Nil:
      // A nil field is falsy; only a branch can use it.
      if (mode == WalkMode::Branch) fact_path_falsy(ctx, lookup, t, path);
      return;
    case Kind::TypeIs: return fact_path_type_test(ctx, t, s, chain(), kind.type_name(), true);
    case Kind::TypeIsNot: return fact_path_type_test(ctx, t, s, chain(), kind.type_name(), false);
  }
}

}  // namespace

void record_guard_call_facts(AnalysisContext& ctx, const syntax::SyntaxNode& call, ScopeIndex lookup_scope,
                             ScopeIndex target_scope, bool polarity, WalkMode mode) {
  for (const BoundGuardFact& fact : guard_facts_of_call(ctx, call, lookup_scope, polarity)) {
    const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(fact.path.front()), lookup_scope);
    // An unresolved name costs only its own fact; the loop goes on with the rest.
    if (!symbol) continue;
    if (fact.path.size() == 1) {
      record_symbol_fact(ctx, target_scope, *symbol, fact.kind, mode);
    } else {
      record_path_fact(ctx, lookup_scope, target_scope, *symbol, fact.path, fact.kind, mode);
    }
  }
}

}  // namespace orvane::engine::analysis::narrowing

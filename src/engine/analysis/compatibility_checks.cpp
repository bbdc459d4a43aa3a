// Compatibility checks the type rules lean on.
#include "engine/analysis/compatibility_checks.hpp"

#include <algorithm>

#include "engine/analysis/chain_guard.hpp"
#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/field_mismatches.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/type_relation.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

// A symbol whose name has no text is not self.
bool named_self(const AnalysisData& data, SymbolIndex symbol) {
  const std::string* name = data.symbol(symbol).name.text();
  return name && *name == "self";
}

// The type of the parameter at `position`: the version of its symbol numbered by
// the earlier positions sharing that symbol; Any when unknown.
ValueType parameter_type(const AnalysisData& data, const std::vector<SymbolIndex>& args, std::size_t position) {
  if (position >= args.size()) return ValueType::any();
  const SymbolIndex symbol = args[position];
  // A repeated parameter name shares one symbol, with one version per occurrence. For the symbols
  // s, t, s, position 2 has one earlier s and so reads version 1 of s.
  const auto earlier = static_cast<std::size_t>(std::count(args.begin(), args.begin() + position, symbol));
  const Symbol& s = data.symbol(symbol);
  if (earlier >= s.versions.size() || !s.versions[earlier].resolved) return ValueType::any();
  return *s.versions[earlier].resolved;
}

// The test is one-way: `a` must be the subclass of `b`. Callers that accept either direction ask
// twice with the arguments swapped.
bool tables_related(const AnalysisData& data, const ValueType& a, const ValueType& b) {
  const std::optional<TableIndex> ta = a.table_index();
  const std::optional<TableIndex> tb = b.table_index();
  return ta && tb && is_subclass_of(data, *ta, *tb);
}

// The expected side of a signature comparison: a function type or a function record.
struct ExpectedSignature {
  // Exactly one of the two pointers must be set before any method is called: each method tests
  // `shape` and otherwise dereferences `function`. Both only borrow, from the expected type and
  // from `data`, so this object must not outlive them.
  const core::FunctionShape* shape = nullptr;
  const Function* function = nullptr;

  std::size_t count() const { return shape ? shape->params.size() : function->args.size(); }
  bool vararg() const { return shape ? shape->is_vararg : function->is_vararg; }
  bool has_self(const AnalysisData& data) const {
    if (shape) return !shape->params.empty() && shape->params.front().name == "self";
    return !function->args.empty() && named_self(data, function->args.front());
  }
  ValueType param(const AnalysisData& data, std::size_t position) const {
    if (!shape) return parameter_type(data, function->args, position);
    // A position past the end yields Any, so surplus parameters of the actual function are judged
    // by the count check rather than by type.
    return position < shape->params.size() ? shape->params[position].ty : ValueType::any();
  }
  ValueType first_result() const {
    // For a function record only the annotations are read; one without them gives Any and its
    // inferred returns are not consulted.
    const std::vector<ValueType>& returns = shape ? shape->returns : function->return_annotations;
    return returns.empty() ? ValueType::any() : returns.front();
  }
};

}  // namespace

// Answers true whenever either side is not a function this check can read, so callers must not
// take true as proof that both are functions. The parameter count is compared first, then the
// required parameters, then the first result.
bool function_signature_compatible(const AnalysisData& data, const ValueType& actual, const ValueType& expected) {
  const std::optional<FunctionIndex> af = actual.function_index();
  if (!af) return true;
  ExpectedSignature e;
  if (expected.is(TypeKind::FunctionSig)) {
    e.shape = &expected.function_shape();
  } else if (const std::optional<FunctionIndex> ef =
                 expected.function_index()) {
    e.function = &data.function(*ef);
  } else {
    return true;
  }
  const Function& a = data.function(*af);
  const bool actual_self = !a.args.empty() && named_self(data, a.args.front());
  const bool expected_self = e.has_self(data);
  // Self is set aside only when both sides have it; otherwise it takes part as an ordinary first
  // parameter.
  const std::size_t skip = actual_self && expected_self ? 1 : 0;
  const std::size_t considered = a.args.size() - skip;
  std::size_t trailing = 0;
  // Counts optional parameters from the end and stops at the first required one, so an optional
  // parameter before a required one remains required. For self, a, b, c with b and c optional and
  // self skipped, three are considered, two are trailing and one is required. Positions beyond
  // `param_optional` count as required.
  for (std::size_t i = a.args.size(); i > skip && trailing < considered; --i) {
    if (i - 1 >= a.param_optional.size() || !a.param_optional[i - 1]) break;
    ++trailing;
  }
  const std::size_t required = considered - trailing;
  // The subtraction cannot wrap: `skip` is 1 only if the expected side has a self and hence a
  // parameter. Two required parameters against one expected fail, while extra expected parameters
  // are accepted. A vararg on either side lifts this check.
  if (!a.is_vararg && !e.vararg() && e.count() - skip < required) return false;

  const ResolvedTypes resolved = data.expr_type_memo;
  for (std::size_t p = skip; p < skip + required; ++p) {
    const SymbolIndex symbol = a.args[p];
    const std::string* name = data.symbol(symbol).name.text();
    // A parameter named `_` is declared as ignored, so its type is not compared.
    if (name && *name == "_") continue;
    // An unused self is not held against a function type without one.
    if (p == 0 && actual_self && !expected_self && !data.referenced_symbols.contains(symbol)) continue;
    const ValueType have = parameter_type(data, a.args, p);
    const ValueType want = e.param(data, p);
    // Parameters fit when either type accepts the other, so a function taking a narrower class
    // than expected still passes. The result below is compared in one direction only.
    const bool fits = have.is_assignable_to(want) || want.is_assignable_to(have) ||
                      tables_related(data, have, want) || tables_related(data, want, have) ||
                      is_subtype(data, resolved, have, want) || is_subtype(data, resolved, want, have);
    if (!fits) return false;
  }

  ValueType result = ValueType::any();
  // An annotated return takes precedence over the type worked out from the return statements. If
  // neither is known, the result stays Any.
  if (!a.return_annotations.empty()) {
    result = a.return_annotations.front();
  } else if (std::optional<ValueType> slot = data.services->return_slot_type(data, a.rets, 0)) {
    result = std::move(*slot);
  }
  const ValueType wanted = e.first_result();
  return result.is_assignable_to(wanted) || tables_related(data, result, wanted) ||
         is_subtype(data, resolved, result, wanted);
}

// Adds one candidate for each field of an unnamed table that the expected class does not declare.
// Named tables are skipped because they are classes in their own right, and a table without fields
// has nothing to report.
void check_value_against_type(const AnalysisData& data, std::vector<InjectionCandidate>& out,
                              const ValueType& actual, const ValueType& expected, TextSize start, TextSize end) {
  const std::optional<TableIndex> literal = actual.table_index();
  if (!literal) return;
  const TableInfo& table = data.table(*literal);
  if (table.name || table.fields.empty()) return;
  auto named = [&](const ValueType& t) -> std::optional<TableIndex> {
    const std::optional<TableIndex> id = t.table_index();
    return id && data.table(*id).name ? id : std::nullopt;
  };
  std::optional<TableIndex> target = named(expected);
  if (!target && expected.is(TypeKind::Union)) {
    for (const ValueType& m : expected.members()) {
      const std::optional<TableIndex> cls = named(m);
      // The first named member that the literal fits without mismatches becomes the target, so the
      // order of the union matters. If no member fits, nothing is added, as there is no single
      // class to hold the fields against.
      if (cls && has_no_field_mismatches(data, data.expr_type_memo, *literal, *cls)) {
        target = cls;
        break;
      }
    }
  }
  if (!target) return;
  const std::vector<TypedField> declared = class_typed_fields(data, *target);
  for (const auto& entry : table.fields) {
    const auto& name = entry.first;
    const bool known =
        std::any_of(declared.begin(), declared.end(), [&](const TypedField& f) { return f.name == name; });
    // All candidates of one call carry the same range, the one the caller passed, and not the
    // position of the single field.
    if (!known) out.push_back(InjectionCandidate{name, *target, ScopeIndex(0), start, end, false});
  }
}

// Types recorded for the expression itself win over those found further in. Otherwise the walk
// goes through inner expressions until it finds recorded types, reaches a symbol or has nowhere
// left to go; the last case gives an empty list.
std::vector<ValueType> expr_declared_types(const AnalysisData& data, ExprId expr) {
  const auto& candidates = data.call_candidate_types;
  auto recorded = [&](ExprId e) -> const std::vector<ValueType>* {
    if (candidates.empty()) return nullptr;
    auto it = candidates.find(e);
    return it == candidates.end() ? nullptr : &it->second;
  };
  ExprId e = expr;
  ChainGuard seen;
  // A chain that loops back ends here with an empty result instead of running forever.
  while (seen.visit(e)) {
    if (const std::vector<ValueType>* types = recorded(e)) return *types;
    const Expr& x = data.expr(e);
    if (const auto* ref = x.as<Expr::SymbolRef>()) {
      const Symbol& s = data.symbol(ref->symbol);
      // The version is checked because it indexes `versions` directly below.
      if (ref->version >= s.versions.size()) return {};
      const SymbolVersion& v = s.versions[ref->version];
      // The version's own alternatives come before the types recorded for its source. The source
      // is looked up once and not walked, so a symbol always ends the search.
      if (!v.alt_types.empty()) return v.alt_types.vector();
      if (v.source) {
        if (const std::vector<ValueType>* types = recorded(*v.source)) return *types;
      }
      return {};
    }
    const std::optional<ExprId> inner = view_inner_expr(x);
    if (!inner) return {};
    e = *inner;
  }
  return {};
}

}  // namespace orvane::engine::analysis

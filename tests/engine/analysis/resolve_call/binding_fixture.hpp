// Test helper for generic binding and contextual typing: a hand-built context whose
// expressions resolve through type resolution, with parameters, arguments and calls.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_services.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::testing {

// The annotation matcher asks the services for argument types: answer through resolution.
class ResolvingServices : public AnalysisServices {
 public:
  std::optional<core::ValueType> resolve_expr(AnalysisContext& ctx, ExprId expr) const override {
    return resolve::resolve_expr(ctx, expr);
  }
};

struct BindingFixture {
  ContextBuilder b;

  explicit BindingFixture(StoreRef store = TestStoreBuilder().build()) : b(std::move(store)) {
    b.ctx().services = std::make_shared<ResolvingServices>();
  }
  AnalysisContext& ctx() { return b.ctx(); }

  // A parameter symbol in the root scope; its first version typed when a type is given.
  SymbolIndex param(std::string name, std::optional<core::ValueType> type = std::nullopt) {
    const SymbolIndex s = b.local(std::move(name), b.root());
    if (type) b.resolve(s, 0, *type);
    return s;
  }
  // A function with these parameters (one annotation text per parameter, "" for none).
  FunctionIndex function(std::vector<SymbolIndex> params, std::vector<std::string> annotations = {},
                         std::vector<GenericParam> generics = {}) {
    Function f;
    f.args = std::move(params);
    for (const std::string& text : annotations)
      f.param_annotations.push_back(text.empty() ? annotations::AnnotationType{}
                                                 : annotations::parse_annotation_type(text));
    for (const GenericParam& g : generics) f.generic_constraints_raw.push_back({g.name, std::nullopt});
    f.generics = std::move(generics);
    return b.function(std::move(f));
  }
  ExprId arg(core::ValueType type) { return b.constant(std::move(type)); }
  ExprId untyped() { return b.expr(Expr::Unknown{}); }
  ExprId string_arg(std::string text) {
    const ExprId e = b.constant(core::ValueType::string_literal(text));
    ctx().string_values.insert_or_assign(e, std::move(text));
    return e;
  }
  ExprId literal(FunctionIndex f) { return b.expr(Expr::FunctionLiteral{f}); }
  // The stored type of a parameter's first version, or none.
  std::optional<core::ValueType> type_of(SymbolIndex s) { return ctx().symbol(s).versions.at(0).resolved; }
  // Resolution reads the memo: size it once every expression is made.
  void ready() { resolve::size_memo(ctx()); }
};

}  // namespace orvane::engine::analysis::testing

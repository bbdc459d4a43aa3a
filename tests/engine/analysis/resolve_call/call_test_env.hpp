// Test helper: a hand-built context whose hooks record the cross-file requests and
// answer the secret-context questions as a test sets them, with calls made by hand.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {

using Type = std::optional<core::ValueType>;

// Stands in for the hooks a real run would install. Requests for global symbols are logged instead
// of answered, the two secret-context questions return whatever the test has set, and nested calls
// go to the real resolver.
class CallTestHooks : public resolve::ResolveHooks {
 public:
  void deferred_global_symbol_type(AnalysisContext&, std::uint64_t id) const override { asked.push_back(id); }
  bool call_secret_cleared(AnalysisContext&, FunctionIndex, std::span<const ExprId>, TextSize, bool) const override {
    return cleared;
  }
  bool call_preconditions_satisfied(AnalysisContext&, FunctionIndex, std::span<const ExprId>, TextSize,
                                    bool) const override {
    return preconditions;
  }
  // Forwarding to the real function lets an argument or callee that is itself a call be resolved
  // in the same way as the outer one.
  std::optional<core::ValueType> resolve_call(AnalysisContext& ctx, ExprId id, Expr::Call& call) const override {
    return resolve_call::resolve_call(ctx, id, call);
  }

  // The hook methods are const, so the log has to be mutable for them to append to it. Ids are
  // kept in the order asked, repeats included.
  mutable std::vector<std::uint64_t> asked;
  // Both answers start as false, so a test has to opt in before a call counts as cleared or its
  // preconditions as met.
  bool cleared = false;
  bool preconditions = false;
};

// The hooks are shared between this object and the context, so changing `hooks->cleared` after
// construction affects later calls, and `hooks->asked` can be read once they have run.
struct CallEnv {
  ContextBuilder b;
  std::shared_ptr<CallTestHooks> hooks = std::make_shared<CallTestHooks>();

  explicit CallEnv(StoreRef store = TestStoreBuilder().build()) : b(std::move(store)) {
    b.ctx().resolve_state.hooks = hooks;
  }
  AnalysisContext& ctx() { return b.ctx(); }

  // A parameter or local symbol named `name` in the root scope, typed when given.
  SymbolIndex param(std::string name, Type type = std::nullopt) {
    const SymbolIndex s = b.local(std::move(name), b.root());
    if (type) b.resolve(s, 0, *type);
    return s;
  }
  FunctionIndex function(std::vector<std::string> params = {}) {
    Function f;
    for (auto& p : params) f.args.push_back(param(std::move(p)));
    // Gives every parameter an annotation entry, so the two lists can be walked by the same index;
    // the entries themselves are left at their default.
    f.param_annotations.resize(f.args.size());
    return b.function(std::move(f));
  }
  ExprId string_arg(std::string text) {
    // The literal type is built before `text` is moved into the map on the next line. Reversing
    // the two steps would build it from a moved-from string.
    const ExprId e = b.constant(core::ValueType::string_literal(text));
    ctx().string_values.insert_or_assign(e, std::move(text));
    return e;
  }
  ExprId number_arg(std::string text) {
    // Unlike a string argument, the type is plain number; the written text is kept only in
    // `number_values`.
    const ExprId e = b.constant(core::ValueType::number());
    ctx().number_values.insert_or_assign(e, std::move(text));
    return e;
  }
  // A call expression pushed into the context, with one range per argument.
  std::pair<ExprId, Expr::Call> call(ExprId callee, std::vector<ExprId> args, std::uint32_t return_index = 0,
                                     bool is_method = false) {
    Expr::Call c;
    c.callee = callee;
    std::vector<TextRange> ranges;
    for (std::size_t i = 0; i < args.size(); ++i) {
      // Gives each argument a range of its own that does not overlap the others: argument 0 gets 1
      // to 5 and argument 1 gets 11 to 15, so a position identifies one argument.
      ranges.push_back(TextRange{static_cast<TextSize>(10 * i + 1), static_cast<TextSize>(10 * i + 5)});
    }
    c.args = ArgumentBlock(args, ranges);
    c.result_index = return_index;
    c.method_call = is_method;
    return {b.expr(c), c};
  }
  // Pushes the call and then runs the resolver on it directly, without going through the hooks.
  Type resolve(ExprId callee, std::vector<ExprId> args, std::uint32_t return_index = 0, bool is_method = false) {
    auto [id, c] = call(callee, std::move(args), return_index, is_method);
    return resolve_call::resolve_call(ctx(), id, c);
  }
};

}  // namespace orvane::engine::analysis::testing

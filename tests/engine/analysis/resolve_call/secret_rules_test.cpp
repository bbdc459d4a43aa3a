// The secret-value rules at call sites: preconditions, clearing by a literal argument,
// by the secret context or through an inner call, and the secret-argument policies.
#include <gtest/gtest.h>

#include "call_test_env.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using namespace core::test;
using core::ValueType;
using namespace resolve_call;

// Lets a test hand a finished result type straight to apply_secret_rules together with a callee
// that carries secret metadata, so no call resolution runs in between.
struct SecretEnv : CallEnv {
  FunctionIndex secret_function(std::vector<std::string> params, core::SecretMeta meta,
                                std::vector<ValueType> returns = {}) {
    const FunctionIndex f = function(std::move(params));
    // The record is created from its parameter names first and then edited through function_mut,
    // which puts metadata and declared returns in place before the rules look the function up by
    // index.
    Function& fn = ctx().function_mut(f);
    fn.secret = core::SecretMetaBox(std::move(meta));
    fn.return_annotations = std::move(returns);
    return f;
  }
  // Only appends a range and nothing here removes it, so a test that needs the state without a
  // secret context has to check it before calling this.
  void with_secret_context() { ctx().narrowing.secret_ranges.push_back(SecretRange{{}, b.root(), 0, 100}); }
  ValueType apply(FunctionIndex f, ValueType result, std::vector<ExprId> args, bool is_method = false) {
    // The callee is a new constant for each call, so two applications in one test share the
    // function record but not the callee expression.
    return apply_secret_rules(ctx(), std::move(result), b.constant(Fn(f.value())), args, 5, is_method);
  }
};

// The exemption refers to its parameter by name. A function given this metadata needs a parameter
// called "kind", and the literal passed there decides: "a" or "b" clears the secret, "c" or "z"
// does not.
core::SecretMeta unless_kind() {
  core::SecretMeta meta;
  meta.unless = core::SecretExemption{"kind", {"a", "b"}};
  return meta;
}

// With params left empty a secret in any position counts, even one landing on "self"; with names
// given, only arguments that fall on those parameters do.
core::SecretMeta policy(core::SecretArgPolicy p, std::vector<std::string> params = {}) {
  core::SecretMeta meta;
  meta.args = core::SecretArgs{p, std::move(params)};
  return meta;
}

TEST(SecretRules, PreconditionsDropNil) {
  SecretEnv e;
  // The metadata is present but empty, with no exemption and no argument policy, so a change to
  // the union can come only from the precondition rule.
  const FunctionIndex f = e.secret_function({}, core::SecretMeta{});
  e.hooks->preconditions = true;
  EXPECT_EQ(D(e.apply(f, Join({Str(), Nil()}), {})), D(Join({Str(), Nil()})));  // no secret context in the file
  e.with_secret_context();
  EXPECT_EQ(D(e.apply(f, Join({Str(), Nil()}), {})), D(Str()));
  // The range is still in place here, so this shows that the context alone does not drop Nil; the
  // hook has to agree as well.
  e.hooks->preconditions = false;
  EXPECT_EQ(D(e.apply(f, Join({Str(), Nil()}), {})), D(Join({Str(), Nil()})));
}

TEST(SecretRules, ClearingByLiteralOrContext) {
  struct Case {
    const char* name;
    const char* literal;
    bool context_clears;
    ValueType want;
  };
  // With the exemption list {"a", "b"}, passing "c" leaves Sec(Num()) as it is, and the same "c"
  // gives Num() once the context clears it. The literal and the context are therefore separate
  // ways to the same result.
  const std::vector<Case> cases = {
      {"listed literal", "a", false, Num()},
      {"other listed literal", "b", false, Num()},
      {"unlisted literal keeps the secret", "c", false, Sec(Num())},
      {"unlisted literal, the context clears", "c", true, Num()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new environment per case keeps the appended range and the hook flag of the last case from
    // clearing the secret in another one.
    SecretEnv e;
    const FunctionIndex f = e.secret_function({"kind"}, unless_kind());
    if (c.context_clears) {
      e.with_secret_context();
      e.hooks->cleared = true;
    }
    EXPECT_EQ(D(e.apply(f, Sec(Num()), {e.string_arg(c.literal)})), D(c.want));
  }
}

TEST(SecretRules, ClearingThroughTheInnerCallOfAReturnProjection) {
  SecretEnv e;
  const FunctionIndex inner = e.secret_function({"kind"}, unless_kind());
  // The outer function has no exemption of its own, so if its result loses the secret, the reason
  // must lie in the call passed as its argument.
  const FunctionIndex outer = e.secret_function({"f"}, core::SecretMeta{});
  // The projection ties the returns of the outer function to its argument. That link makes the
  // rules look into the inner call and apply the exemption found there.
  e.ctx().function_mut(outer).vararg_projection = annotations::UtilityReturns{"F", std::nullopt};
  const auto [inner_call, inner_expr] = e.call(e.b.constant(Fn(inner.value())), {e.string_arg("a")});
  EXPECT_EQ(D(e.apply(outer, Sec(Str()), {inner_call})), D(Str()));
  // Same functions, but "z" is not an exempt literal, so the inner call keeps its secret and the
  // outer result does too.
  const auto [kept_call, kept_expr] = e.call(e.b.constant(Fn(inner.value())), {e.string_arg("z")});
  EXPECT_EQ(D(e.apply(outer, Sec(Str()), {kept_call})), D(Sec(Str())));
}

TEST(SecretRules, SecretArgumentPolicies) {
  using P = core::SecretArgPolicy;
  // declared_returns becomes the return annotations of the callee, and each entry of arg_types
  // becomes one constant argument, in order.
  struct Case {
    const char* name;
    core::SecretMeta meta;
    std::vector<ValueType> declared_returns;
    std::vector<ValueType> arg_types;
    ValueType result;
    bool is_method;
    ValueType want;
  };
  // All cases share the parameters (self, value). With "value" listed, arguments (Sec(Str), Str)
  // put the secret on self and the result stays Num(); (Str, Sec(Str)) puts it on value and gives
  // Sec(Num()). In a method call self is not among the arguments, so a single Sec(Str) lands on
  // value and counts.
  const std::vector<Case> cases = {
      {"tainted result inherits secrecy", policy(P::AllowedWhenTainted), {}, {Sec(Str())}, Num(), false, Sec(Num())},
      {"tables are never wrapped", policy(P::AllowedWhenTainted), {}, {Sec(Str())}, Tbl(), false, Tbl()},
      {"no secret argument", policy(P::AllowedWhenTainted), {}, {Str()}, Num(), false, Num()},
      {"not allowed drops undeclared secrecy", policy(P::NotAllowed), {}, {Sec(Str())}, Sec(Str()), false, Str()},
      {"untainted as not allowed", policy(P::AllowedWhenUntainted), {}, {Sec(Num())}, Sec(Str()), false, Str()},
      {"declared secret returns stay", policy(P::NotAllowed), {Sec(Str())}, {Sec(Num())}, Sec(Str()), false,
       Sec(Str())},
      {"only listed parameters count", policy(P::AllowedWhenTainted, {"value"}), {}, {Sec(Str()), Str()}, Num(),
       false, Num()},
      {"a listed parameter counts", policy(P::AllowedWhenTainted, {"value"}), {}, {Str(), Sec(Str())}, Num(), false,
       Sec(Num())},
      {"method call skips self", policy(P::AllowedWhenTainted, {"value"}), {}, {Sec(Str())}, Num(), true,
       Sec(Num())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecretEnv e;
    const FunctionIndex f = e.secret_function({"self", "value"}, c.meta, c.declared_returns);
    std::vector<ExprId> args;
    for (const ValueType& t : c.arg_types) args.push_back(e.b.constant(t));
    EXPECT_EQ(D(e.apply(f, c.result, args, c.is_method)), D(c.want));
  }
}

TEST(SecretRules, OnlyFunctionRecordsHaveRules) {
  SecretEnv e;
  // This policy would turn Num() into Sec(Num()) for a secret argument, so an unchanged result
  // below means that the function's metadata was not consulted.
  const FunctionIndex f = e.secret_function({"value"}, policy(core::SecretArgPolicy::AllowedWhenTainted));
  TableInfo callable;
  callable.call_signature = f;
  const TableIndex t = e.b.table(std::move(callable));
  const ExprId secret_arg = e.b.constant(Sec(Str()));
  // The table is callable through this very function, yet its metadata is not followed from
  // call_signature. The argument is passed as a pointer and a length of one, so secret_arg must
  // outlive the call.
  EXPECT_EQ(D(apply_secret_rules(e.ctx(), Num(), e.b.constant(Tbl(t.value())), {&secret_arg, 1}, 0, false)),
            D(Num()));
  // An alias is looked through to the function it names, so here the policy does apply.
  EXPECT_EQ(D(apply_secret_rules(e.ctx(), Num(), e.b.constant(Alias("A", Fn(f.value()))), {&secret_arg, 1}, 0, false)),
            D(Sec(Num())));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

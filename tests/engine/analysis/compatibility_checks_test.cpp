// Compatibility checks of the type rules: function values against function types,
// fields a literal injects into a class, declared types through views.
#include <gtest/gtest.h>

#include "engine/analysis/compatibility_checks.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/fake_services.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::field_of;
using testing::table_of;

// One parameter description feeds both builders below, so a function record and a signature can be
// written alike in the case tables.
struct Param {
  const char* name;
  ValueType type;
  bool optional = false;
};

// Tests compare two forms of function type: records stored in the context, whose parameters are
// symbols, and free-standing signatures with names and types written inline. The builder is a
// member, so each test starts with a fresh context.
class Signatures : public ::testing::Test {
 protected:
  // A function record whose parameters are own symbols typed as given.
  ValueType function(std::vector<Param> params, std::vector<ValueType> returns = {}, bool vararg = false) {
    Function f;
    // Each record gets a scope of its own under the root, which keeps equal parameter names from
    // different functions apart.
    const ScopeIndex scope = b.scope(b.root());
    for (const Param& p : params) {
      const SymbolIndex s = b.local(p.name, scope);
      // The type goes on version 0, the version a freshly declared local already has.
      b.resolve(s, 0, p.type);
      f.args.push_back(s);
      // Pushed in step with args, since the two lists are matched by position.
      f.param_optional.push_back(p.optional);
    }
    f.return_annotations = std::move(returns);
    f.is_vararg = vararg;
    return ValueType::function(b.function(f));
  }
  // Static because a signature carries its parameters itself and needs no symbols from the
  // context.
  static ValueType sig(std::vector<Param> params, std::vector<ValueType> returns = {}, bool vararg = false) {
    core::FunctionShape shape;
    for (const Param& p : params) shape.params.push_back({p.name, p.type, p.optional});
    shape.returns = std::move(returns);
    shape.is_vararg = vararg;
    return ValueType::function_sig(std::move(shape));
  }
  // Argument order matters: the value's own function type comes first, the type it is checked
  // against second.
  bool compatible(const ValueType& actual, const ValueType& expected) {
    return function_signature_compatible(b.ctx(), actual, expected);
  }
  ContextBuilder b;
};

TEST_F(Signatures, MethodsAgainstFunctionTypes) {
  const ValueType object = ValueType::table(b.table(table_of({"Obj"})));
  const ValueType method = function({{"self", object}, {"x", ValueType::number()}});
  // The symbol behind the method's first parameter, taken from the record so that the test can
  // later mark it as read.
  const SymbolIndex self = b.ctx().function(*method.function_index()).args[0];
  EXPECT_TRUE(compatible(method, sig({{"obj", object}, {"n", ValueType::number()}})));
  // Without a self on the expected side, self counts as a required parameter.
  EXPECT_FALSE(compatible(method, sig({{"n", ValueType::number()}})));
  // Compared with the expected first parameter only when the body reads self.
  EXPECT_TRUE(compatible(method, sig({{"s", ValueType::string()}, {"n", ValueType::number()}})));
  // This one insertion flips the result of the same comparison: once self is read, its type Obj is
  // held against string and fails. The mark stays set for the last check, where both sides name
  // their first parameter self and the mismatch is still skipped.
  b.ctx().referenced_symbols.insert(self);
  EXPECT_FALSE(compatible(method, sig({{"s", ValueType::string()}, {"n", ValueType::number()}})));
  // Both sides with self: the first parameters are skipped.
  EXPECT_TRUE(compatible(method, sig({{"self", ValueType::string()}, {"n", ValueType::number()}})));
}

TEST_F(Signatures, ArityParametersAndFirstResult) {
  const ValueType number = ValueType::number();
  const ValueType maybe = ValueType::union_of({ValueType::string(), ValueType::number()});
  struct Case {
    const char* what;
    ValueType actual;
    ValueType expected;
    bool fits;
  };
  // Arity counts required parameters: two against one fails, unless the second is optional or the
  // expected side is vararg. A parameter passes if either type is assignable to the other, so
  // string|number fits number. Results past the first are ignored, and an expected type without
  // returns accepts any result. If either side is not a function, the check has nothing to compare
  // and answers true.
  const std::vector<Case> cases = {
      {"trailing optional", function({{"a", number}, {"b", number, true}}), sig({{"a", number}}), true},
      {"both required", function({{"a", number}, {"b", number}}), sig({{"a", number}}), false},
      {"vararg expected", function({{"a", number}, {"b", number}}), sig({{"a", number}}, {}, true), true},
      {"underscore never compared", function({{"_", ValueType::string()}}), sig({{"a", number}}), true},
      {"either way assignable", function({{"a", maybe}}), sig({{"a", number}}), true},
      {"unrelated parameter", function({{"a", ValueType::boolean()}}), sig({{"a", number}}), false},
      {"only the first result", function({}, {ValueType::string(), number}), sig({}, {ValueType::string()}), true},
      {"wrong first result", function({}, {number}), sig({}, {ValueType::string()}), false},
      {"no expected returns", function({}, {number}), sig({}), true},
      {"expected function record", function({{"a", number}}), function({{"x", number}}, {}), true},
      {"not a function value", number, sig({}), true},
      {"not a function type", function({{"a", number}, {"b", number}}), number, true},
  };
  for (const Case& c : cases) EXPECT_EQ(compatible(c.actual, c.expected), c.fits) << c.what;
}

TEST_F(Signatures, ResultFromTheReturnSlotsWhenUnannotated) {
  auto fake = testing::install_fake_services(b.ctx());
  // Stands in for inference: slot 0 is a number and later slots are unknown. The functions below
  // have no return annotations, so their first result has to come from here.
  fake->slot_type = [](std::span<const SymbolIndex>, std::uint64_t slot) {
    return slot == 0 ? std::optional<ValueType>(ValueType::number()) : std::nullopt;
  };
  EXPECT_TRUE(compatible(function({}), sig({}, {ValueType::number()})));
  EXPECT_FALSE(compatible(function({}), sig({}, {ValueType::string()})));
}

TEST(InjectionCandidates, LiteralFieldsTheClassLacks) {
  ContextBuilder b;
  const ExprId v = b.constant(ValueType::number());
  const TableIndex base = b.table(table_of({"Base", {{"a", field_of(v, ValueType::number())}}}));
  // Cls declares nothing itself and has "a" through Base. A literal with "a" and "zz" therefore
  // lacks a match for "zz" alone.
  const TableIndex cls = b.table(table_of({"Cls", {}, {base}}));
  const TableIndex other = b.table(table_of({"Other", {{"q", field_of(v, ValueType::string())}}}));
  const TableIndex literal = b.table(table_of({std::nullopt, {{"a", field_of(v)}, {"zz", field_of(v)}}}));
  const TableIndex empty = b.table();
  std::vector<InjectionCandidate> out;
  // The last two arguments are carried into the candidate unchanged, which is why 4 and 8 appear
  // in the expected value below.
  check_value_against_type(b.ctx(), out, ValueType::table(literal), ValueType::table(cls), 4, 8);
  EXPECT_EQ(out, (std::vector<InjectionCandidate>{{"zz", cls, ScopeIndex(0), 4, 8, false}}));
  // Cleared between checks so that each expectation sees just the candidates of the calls after
  // it.
  out.clear();
  // Of the two union members, only Cls receives the candidate. The result matches the plain Cls
  // check, apart from the positions.
  check_value_against_type(b.ctx(), out, ValueType::table(literal),
                           ValueType::union_of({ValueType::table(other), ValueType::table(cls)}), 1, 2);
  EXPECT_EQ(out, (std::vector<InjectionCandidate>{{"zz", cls, ScopeIndex(0), 1, 2, false}}));
  out.clear();
  // An empty literal has no field to offer, and a class value is not treated as a literal. Neither
  // call adds to the list.
  check_value_against_type(b.ctx(), out, ValueType::table(empty), ValueType::table(cls), 0, 0);
  check_value_against_type(b.ctx(), out, ValueType::table(cls), ValueType::table(base), 0, 0);
  check_value_against_type(b.ctx(), out, ValueType::table(literal), ValueType::table(other), 0, 0);
  EXPECT_EQ(out.size(), 2u);  // only the last: Other has no typed a or zz
  out.clear();
  // Stricter than the plain check against Other, which reported two fields: inside a union the
  // same mismatch reports none.
  check_value_against_type(b.ctx(), out, ValueType::table(literal), ValueType::union_of({ValueType::table(other), ValueType::number()}), 0, 0);
  EXPECT_TRUE(out.empty());  // no member without differences
}

TEST(DeclaredTypes, ThroughVersionsAndViews) {
  ContextBuilder b;
  const ExprId call = b.expr(Expr::Call{});
  // The types are recorded for the call expression, not for x. The first check has to go from the
  // view to x, then to the source of its version 0, to find number.
  b.ctx().call_candidate_types[call] = {ValueType::number()};
  const SymbolIndex x = b.local("x", b.root(), call);
  const SymbolIndex y = b.local("y", b.root());
  // Unlike x, y has no source expression, so its declared type can come only from the version's
  // alternatives.
  b.ctx().symbol_mut(y).versions[0].alt_types = {ValueType::string()};
  EXPECT_EQ(expr_declared_types(b.ctx(), b.expr(Expr::NonNilView{b.ref(x, 0)})), std::vector<ValueType>{ValueType::number()});
  // The narrowing wraps y and also names the call. The answer is string, from y; following the
  // call would have given number.
  EXPECT_EQ(expr_declared_types(b.ctx(), b.expr(Expr::ClassNarrow{b.ref(y, 0), call})),
            std::vector<ValueType>{ValueType::string()});
  // x has no version 5. The query answers with an empty list instead of stopping.
  EXPECT_EQ(expr_declared_types(b.ctx(), b.ref(x, 5)), std::vector<ValueType>{});
  // The call itself has a declared type, but a falsy view of it passes none on.
  EXPECT_EQ(expr_declared_types(b.ctx(), b.expr(Expr::FalsyView{call})), std::vector<ValueType>{});
  // Built in two steps because an expression needs an id before it can refer to itself. The loop
  // must end with an empty list, not with the number known for the call it first wrapped.
  const ExprId self = b.expr(Expr::SameAs{call});
  b.ctx().expr_mut(self) = Expr::SameAs{self};
  EXPECT_EQ(expr_declared_types(b.ctx(), self), std::vector<ValueType>{});
}

}  // namespace
}  // namespace orvane::engine::analysis

// Overload choice: arity, the literal filters, scoring by argument fit against the own
// parameter list, and ties settled by distance or answered with the tied returns.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/own_parameters.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ResolvedOverload;
using core::ValueType;
using resolve_call::choose_overload;

using short_types::N;
using short_types::S;
using short_types::NIL;
ValueType lit(std::string s) { return ValueType::string_literal(std::move(s)); }
ValueType or_nil(ValueType t) { return ValueType::union_pair(std::move(t), NIL); }

// An absent `typ` is a parameter without a type, as the `self` entries use; `optional` lets a call
// omit the parameter.
struct P {
  std::string name;
  std::optional<ValueType> typ;
  bool optional = false;
};
// The cases fill this by position, so the field order matters: in `{params, returns, false, true}`
// the last flag means return-only. Reordering the three flags would still compile and silently
// change what the cases test.
struct O {
  std::vector<P> params;
  std::vector<ValueType> returns;
  bool vararg = false;
  bool return_only = false;
  bool vararg_tail = false;
};
// `text` is the literal's value as recorded for the expression, separate from its type. A variable
// of string type leaves it out.
struct Arg {
  ValueType type;
  std::optional<std::string> text = std::nullopt;
};

ResolvedOverload make(const O& o) {
  ResolvedOverload r;
  for (const P& p : o.params) r.params.push_back({p.name, p.typ, p.optional});
  r.returns = o.returns;
  r.is_vararg = o.vararg;
  r.is_return_only = o.return_only;
  r.has_vararg_tail = o.vararg_tail;
  return r;
}

// Also filled by position, so new fields belong at the end. Expecting `chosen` -1 with no
// `tie_returns` means that no overload applies; -1 with `tie_returns` means that several fit
// equally well.
struct ChoiceCase {
  std::string name;
  std::vector<O> overloads;
  std::vector<Arg> args;
  // -1: no overload chosen.
  int chosen = -1;
  // Expected count of leading overload parameters that the written arguments do not cover: 1 when
  // an implicit receiver fills `self`, otherwise 0.
  std::uint64_t self_offset = 0;
  std::optional<ValueType> tie_returns = std::nullopt;
  // The function's own parameter types (one symbol each).
  std::vector<ValueType> own = {};
  // How many leading parameters the call supplies implicitly; the own list is read from here too.
  // With own types {N, N, S}, offset 1 and arguments {S, S}, the own list is read as N, S and
  // misfits once. The overload (N, S) also misfits once, so the own list keeps the call. With own
  // types {N, N} and offset 0 it misfits twice, and the overload wins.
  std::uint64_t param_offset = 0;
  // Matters when overloads tie, since the answer then joins their returns at this index. At index
  // 1, returns {N, S} and {N} give S or nil, because the shorter list has nothing there. If the
  // shorter one has a vararg tail, its last return repeats and the join is S or N.
  std::uint64_t return_index = 0;
};

const O ONE_NUMBER{{{"x", N}}, {lit("one")}};
const O SELF_ONLY{{{"self", std::nullopt}}, {lit("s")}};
// One argument S is read differently by the two call forms. At offset 0 it fills `self` and the
// required `name` is missing, so nothing is chosen; at offset 1 `self` is already supplied and S
// fits `name`.
const O SELF_NAMED{{{"self", std::nullopt}, {"name", S}}, {lit("named")}};
// Paired with the `b` overload to test the literal filter. The argument "b" leaves only the
// second, "z" leaves neither, and a plain string variable cannot tell them apart, so both stay and
// tie.
const O LITERAL_A{{{"kind", lit("a")}}, {lit("A")}};
const O LITERAL_B{{{"kind", lit("b")}}, {lit("B")}};

std::vector<ChoiceCase> cases() {
  return {
      {"no overloads", {}, {{N}}},
      {"arity: a required parameter is missing", {{{{"x", N}, {"y", N}}, {lit("a")}}}, {{N}}},
      {"arity: too many arguments for a fixed list", {ONE_NUMBER}, {{N}, {N}}},
      {"arity: a vararg list takes more", {{{{"x", N}}, {lit("a")}, true}}, {{N}, {N}}, 0},
      {"return-only overloads are never chosen", {{{}, {lit("r")}, false, true}}, {}},
      // A `:` call supplies a leading "self" (param_offset 1); a `.` call passes it first.
      {"only self, no arguments", {SELF_ONLY}, {}, 0, 1, std::nullopt, {}, 1},
      {"only self, one argument, fixed", {SELF_ONLY}, {{N}}, -1, 0, std::nullopt, {}, 1},
      {"only self, one argument, vararg",
       {{{{"self", std::nullopt}}, {lit("s")}, true}},
       {{N}},
       0,
       1,
       std::nullopt,
       {},
       1},
      {"a `.` call: the receiver is the first argument", {SELF_NAMED}, {{N}, {S}}, 0},
      {"a `.` call without the receiver lacks the named argument", {SELF_NAMED}, {{S}}},
      {"a `:` call: the named argument comes first", {SELF_NAMED}, {{S}}, 0, 1, std::nullopt, {}, 1},
      {"a literal argument picks its literal overload", {LITERAL_A, LITERAL_B}, {{lit("b"), "b"}}, 1},
      {"a literal no overload takes: nothing is chosen", {LITERAL_A, LITERAL_B}, {{lit("z"), "z"}}},
      {"one literal overload left needs the literal: a variable misses it",
       {{{{"self", std::nullopt}, {"kind", lit("a")}}, {lit("A")}}},
       {{S}},
       -1,
       0,
       std::nullopt,
       {},
       1},
      {"one literal overload left, met byte for byte",
       {{{{"self", std::nullopt}, {"kind", lit("a")}}, {lit("A")}}},
       {{lit("a"), "a"}},
       0,
       1,
       std::nullopt,
       {},
       1},
      {"an explicit literal mismatch rules an overload out",
       {LITERAL_A, {{{"kind", S}}, {lit("S")}}},
       {{lit("z"), "z"}},
       1},
      {"the nearest parameter count wins among perfect fits",
       {ONE_NUMBER, {{{"x", N}, {"y", N, true}}, {lit("two")}}},
       {{N}},
       0},
      {"the nearest wins whatever the order",
       {{{{"x", N}, {"y", N, true}}, {lit("two")}}, ONE_NUMBER},
       {{N}},
       1},
      {"a fit only without nil loses to a perfect fit",
       {ONE_NUMBER, {{{"x", or_nil(N)}}, {lit("nilable")}}},
       {{or_nil(N)}},
       1},
      {"same lists, perfect fits: the tie answers the returns at the index",
       {{{{"x", N}}, {N, S}}, {{{"x", N}}, {N}}},
       {{N}},
       -1,
       0,
       ValueType::union_pair(S, NIL),
       {},
       0,
       1},
      {"a vararg tail repeats the last return in a tie",
       {{{{"x", N}}, {N, S}}, {{{"x", N}}, {N}, false, false, true}},
       {{N}},
       -1,
       0,
       ValueType::union_pair(S, N),
       {},
       0,
       1},
      {"no arguments: the fewest parameters win", {{{{"x", N, true}}, {lit("one")}}, {{}, {lit("none")}}}, {}, 1},
      {"no arguments: a parameterless vararg overload counts as one, the tie covers all tied",
       {{{}, {lit("vararg")}, true}, {{{"x", N, true}}, {lit("one")}}},
       {},
       -1,
       0,
       ValueType::union_pair(lit("vararg"), lit("one"))},
      {"no arguments: two without parameters tie, the returns of every tied one join",
       {{{}, {lit("a")}}, {{}, {lit("b")}}, {{{"x", N, true}}, {lit("one")}}},
       {},
       -1,
       0,
       ValueType::union_of({lit("a"), lit("b"), lit("one")})},
      {"a misfit the own list shares: the own list applies", {ONE_NUMBER}, {{S}}, -1, 0, std::nullopt, {N}},
      {"the own list misfits more: the overload is chosen",
       {{{{"x", N}, {"y", S}}, {lit("o")}}},
       {{S}, {S}},
       0,
       0,
       std::nullopt,
       {N, N}},
      {"the own list is read after the implicit receiver",
       {{{{"x", N}, {"y", S}}, {lit("o")}}},
       {{S}, {S}},
       -1,
       0,
       std::nullopt,
       {N, N, S},
       1},
      {"an own parameter taking anything beats a misfitting overload",
       {ONE_NUMBER},
       {{S}},
       -1,
       0,
       std::nullopt,
       {ValueType::any()}},
      {"a variable against two literal overloads: the fallback keeps both, both fit, a tie",
       {LITERAL_A, LITERAL_B},
       {{S}},
       -1,
       0,
       ValueType::union_pair(lit("A"), lit("B"))},
  };
}

// Each case gets a fresh context, because symbols, expression ids and recorded literal texts live
// in it and would otherwise leak into the next case.
TEST(OverloadChoice, ChoosesByArityLiteralsFitAndDistance) {
  for (const ChoiceCase& c : cases()) {
    ContextBuilder b;
    Function f;
    for (const ValueType& t : c.own) {
      // The name is taken from the list size before the push, giving p0, p1 and so on, so that
      // each own parameter is a distinct symbol. The next test covers a repeated one.
      const SymbolIndex s = b.local("p" + std::to_string(f.args.size()), b.root());
      b.resolve(s, 0, t);
      f.args.push_back(s);
    }
    const FunctionIndex function = b.function(std::move(f));
    std::vector<ExprId> args;
    for (const Arg& a : c.args) {
      args.push_back(b.constant(a.type));
      // Keyed by the id just appended, so the push has to come first. The type alone does not
      // record the text here.
      if (a.text) b.ctx().string_values[args.back()] = *a.text;
    }
    std::vector<ResolvedOverload> overloads;
    for (const O& o : c.overloads) overloads.push_back(make(o));
    const OverloadChoice got = choose_overload(b.ctx(), overloads, args, c.return_index, function, c.param_offset);
    if (c.chosen < 0) {
      EXPECT_FALSE(got.chosen.has_value()) << c.name;
    } else {
      // The result holds an overload and not an index, so cases with competing overloads give them
      // different parameters or returns to make the winner identifiable.
      EXPECT_EQ(got.chosen, overloads[c.chosen]) << c.name;
    }
    // Checked even when nothing is chosen, in which case the offset must be 0.
    EXPECT_EQ(got.self_offset, c.self_offset) << c.name;
    EXPECT_EQ(got.tie_returns, c.tie_returns) << c.name;
  }
}

// The nth occurrence of a symbol in the list reads its version n, counted from 0. In {x, y, x, x}
// the first x reads N and the second reads S, while the third asks for a version 2 that does not
// exist and has no type. `y` was never resolved, and index 4 is past the list; both also give
// nullopt.
TEST(OwnParamType, ARepeatedParameterReadsItsLaterVersion) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  b.resolve(x, 0, N);
  // Adds the second version of `x`, which must exist before the next line can give version 1 a
  // type.
  b.assign(x, b.root());
  b.resolve(x, 1, S);
  const SymbolIndex y = b.local("y", b.root());
  Function f;
  f.args = {x, y, x, x};
  const FunctionIndex function = b.function(std::move(f));
  const std::vector<std::optional<ValueType>> want = {N, std::nullopt, S, std::nullopt, std::nullopt};
  for (std::uint64_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(resolve_call::own_param_type(b.ctx(), function, k), want[k]) << k;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

// Self type arguments, receiver bindings and string-named types on small annotated
// snippets, as the IR build leaves them (no call has been resolved yet).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/resolve/resolve_fixture.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using testing::build_only;
using testing::Resolved;

using testing::short_types::N;
using testing::short_types::S;

// A read of the last version of the named symbol.
ExprId read_of(Resolved& r, std::string_view name) {
  const std::optional<SymbolIndex> symbol = r.symbol_named(name);
  // EXPECT does not end a helper or its caller, so a missing name is reported here and a
  // placeholder id is returned to keep the test running to its other checks.
  EXPECT_TRUE(symbol) << name;
  if (!symbol) return ExprId(0);
  // The read is a new expression with no list recorded on it, so a lookup has to go through the
  // symbol's version. The symbol needs at least one version, because the index is the count minus
  // one.
  return r.ctx.push_expr(Expr::SymbolRef{*symbol, r.ctx.symbol(*symbol).versions.size() - 1});
}

// The first call whose callee is a field access of that name, or a read of that name.
const Expr::Call* call_named(const Resolved& r, std::string_view name) {
  // Goes by expression index, so when several calls share a name the one built first is returned.
  // A dot call and a colon call both match through the field access; callers that care check
  // method_call themselves.
  for (std::size_t i = 0; i < r.ctx.exprs.size(); ++i) {
    const auto* call = r.ctx.exprs[i].as<Expr::Call>();
    if (!call) continue;
    const Expr& callee = r.ctx.expr(call->callee);
    if (const auto* access = callee.as<Expr::FieldAccess>(); access && access->name == name) return call;
    if (const auto* ref = callee.as<Expr::SymbolRef>()) {
      // The name may have no text, in which case text() gives null and the symbol cannot match.
      const std::string* text = r.ctx.symbol(ref->symbol).name.text();
      if (text && *text == name) return call;
    }
  }
  ADD_FAILURE() << "no call of " << name;
  return nullptr;
}

// Reports an unknown class without stopping the test; TableIndex(0) is then only a filler, and
// later expectations on it mean nothing.
TableIndex class_named(const Resolved& r, std::string_view name) {
  const TableIndex* id = r.ctx.classes.get(name);
  EXPECT_TRUE(id) << name;
  return id ? *id : TableIndex(0);
}

// Declared with a dot and an explicit self, so get can be called both as list:get(i) and as
// List.get(list, i). Its body is empty, which leaves the annotations as the source of its types.
constexpr std::string_view LIST = R"(
---@class List<T>
local List = {}

---@generic T
---@param self List<T>
---@param i integer
---@return T
function List.get(self, i) end
)";

TEST(SelfTypeArgsSnippets, ADeclaredInstanceTypeGivesItsArgumentsToItsReads) {
  // The local is assigned nil, so "string" can come only from the declared type and not from a
  // constructed value.
  Resolved r = build_only(std::string(LIST) + R"(
---@type List<string>
local names = nil
local function use(value) end
use(names)
)");
  EXPECT_EQ(collect_self_type_args(r.ctx, read_of(r, "names")), std::vector<ValueType>{S});
  // The argument the IR build made for the read.
  const Expr::Call* use = call_named(r, "use");
  // Must be an ASSERT, since the next line dereferences the call and takes its first argument.
  ASSERT_TRUE(use && use->args.size() == 1);
  EXPECT_EQ(collect_self_type_args(r.ctx, use->args[0]), std::vector<ValueType>{S});
}

TEST(SelfTypeArgsSnippets, AMethodCallBindsItsGenericFromTheReceiver) {
  Resolved r = build_only(std::string(LIST) + R"(
---@type List<number>
local numbers = nil
local first = numbers:get(1)
local plain = List.get(numbers, 1)
)");
  // Finds get by its first parameter being annotated with a parameterized type, List<T>. The loop
  // keeps the last match, which is enough while the snippet declares one such function.
  std::optional<FunctionIndex> get;
  for (std::size_t i = 0; i < r.ctx.functions.size(); ++i)
    if (!r.ctx.functions[i].param_annotations.empty() &&
        r.ctx.functions[i].param_annotations[0].as<annotations::ty::Parameterized>())
      get = FunctionIndex(i);
  ASSERT_TRUE(get);
  const Expr::Call* method = call_named(r, "get");
  // Both calls in the snippet match the name "get", so this pins down that the colon call was
  // found before its callee is used.
  ASSERT_TRUE(method && method->method_call);
  BindingMap expected;
  expected.emplace("T", N);
  // The callee goes in, not the receiver: the receiver is taken from the field access. numbers is
  // List<number> and self is List<T>, so T pairs with number.
  EXPECT_EQ(receiver_type_arg_bindings(r.ctx, *get, method->callee), expected);
  // List.get(numbers, 1): the receiver is the class itself, which has no type arguments.
  const Expr::Call* plain = nullptr;
  // The dot call is picked by shape, as the non-method call with two arguments, because its name
  // would also find the colon call.
  for (std::size_t i = 0; i < r.ctx.exprs.size(); ++i)
    if (const auto* call = r.ctx.exprs[i].as<Expr::Call>(); call && !call->method_call && call->args.size() == 2)
      plain = call;
  ASSERT_TRUE(plain);
  EXPECT_TRUE(receiver_type_arg_bindings(r.ctx, *get, plain->callee).empty());
}

TEST(SelfTypeArgsSnippets, ClassChainsFollowTheArgumentsGivenToParents) {
  Resolved r = build_only(R"(
---@class Base<U>
---@field value U
local Base = {}

---@class Derived<T>: Base<T>
local Derived = {}
)");
  const TableIndex base = class_named(r, "Base");
  const TableIndex derived = class_named(r, "Derived");
  // Traced for Derived<number>: the first entry binds T to number; the second is Base, whose
  // argument T is replaced through the first entry, so U becomes number.
  const auto chain = class_chain_bindings(r.ctx, derived, std::vector<ValueType>{N});
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0].first, derived);
  EXPECT_EQ(chain[1].first, base);
  BindingMap t_is_number;
  t_is_number.emplace("T", N);
  BindingMap expected;
  // Built with the same substitution the chain uses, so the comparison does not depend on how a
  // substituted type is represented next to a plain number.
  expected.emplace("U", substitute_type_vars_fresh(r.ctx, ValueType::type_variable("T"), t_is_number));
  EXPECT_EQ(chain[1].second, expected);

  // A read of `value` through a Derived<number> instance sees Base's binding.
  const ExprId receiver = r.ctx.push_expr(Expr::Constant{ValueType::table(derived)});
  // class_chain_bindings is handed its arguments, but field_generic_bindings reads them from the
  // receiver expression, so the list has to be recorded there.
  r.ctx.call_candidate_types[receiver] = {N};
  // Only Base declares value, so the answer is Base's map with U and not the map of Derived with
  // T.
  EXPECT_EQ(field_generic_bindings(r.ctx, receiver, derived, "value"), expected);
}

TEST(SelfTypeArgsSnippets, StringArgumentsNameClassesThroughLocalsAndLists) {
  Resolved r = build_only(R"(
---@class Frame
local Frame = {}
---@class Texture
local Texture = {}

local kind = "Frame"
make(kind)
make("Frame, Texture")
local other = 1
make(other)
)");
  const TableIndex frame = class_named(r, "Frame");
  const TableIndex texture = class_named(r, "Texture");
  // Collects the calls by their single argument and relies on expression order matching source
  // order, so adding another one-argument call to the snippet would shift the indexes below.
  std::vector<const Expr::Call*> calls;
  for (std::size_t i = 0; i < r.ctx.exprs.size(); ++i)
    if (const auto* call = r.ctx.exprs[i].as<Expr::Call>(); call && call->args.size() == 1) calls.push_back(call);
  ASSERT_EQ(calls.size(), 3u);
  // The argument is a read of kind, not a literal, so the string has to be found through the
  // local's value.
  EXPECT_EQ(backtick_argument_type(r.ctx, calls[0]->args[0], S), ValueType::table(frame));
  // A comma-separated string names several classes and gives their intersection, in the order
  // written.
  EXPECT_EQ(backtick_argument_type(r.ctx, calls[1]->args[0], S),
            ValueType::intersection({ValueType::table(frame), ValueType::table(texture)}));
  // No string stands behind this argument, so the type passed in comes back unchanged.
  EXPECT_EQ(backtick_argument_type(r.ctx, calls[2]->args[0], N), N);
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call

// The return types of a function by slot index, by overload position, and as the list
// documentation and resolution read.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/return_types.hpp"
#include "engine/analysis/resolve_call/return_fixture.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using testing::ContextBuilder;
using testing::return_slot;
using testing::text_of;

std::vector<std::string> texts(const std::vector<std::optional<core::ValueType>>& types) {
  std::vector<std::string> out;
  for (const auto& t : types) out.push_back(text_of(t));
  return out;
}
// Rendering plain and optional types to the same kind of list lets a result with untyped entries
// be compared with plain expected types.
std::vector<std::string> texts(const std::vector<core::ValueType>& types) {
  std::vector<std::string> out;
  for (const auto& t : types) out.push_back(text_of(t));
  return out;
}

// The defaults describe a return-only overload with a fixed number of values; a case passes
// `false` or a tail flag only where it departs from that.
core::ResolvedOverload returning(std::vector<core::ValueType> returns, bool return_only = true, bool tail = false) {
  core::ResolvedOverload o;
  o.returns = std::move(returns);
  o.is_return_only = return_only;
  o.has_vararg_tail = tail;
  return o;
}

TEST(ReturnTypesByIndex, AscendingDistinctIndexesNotPadded) {
  ContextBuilder b;
  const FunctionIndex f = b.function();
  // Slots are added out of order and index 0 twice, so the query has to sort them and merge the
  // two types of one index.
  return_slot(b, f, 2, Num());
  return_slot(b, f, 0, Str());
  return_slot(b, f, 0, Nil());
  return_slot(b, f, 3, std::nullopt);
  // A named symbol in the list is no return slot.
  const SymbolIndex named = b.local("x", b.root());
  // The symbol goes straight into `rets`, past `return_slot`, so the list holds an entry that the
  // query must skip.
  b.ctx().function_mut(f).rets.push_back(named);
  const std::vector<std::string> expected = {text_of(Join({Str(), Nil()})), text_of(Num()), text_of(std::nullopt)};
  // Indexes 0, 2 and 3 give three entries: string or nil, number, and an untyped one that stays
  // empty. Index 1 has no slot and gets no placeholder.
  EXPECT_EQ(texts(return_types_by_index(b.ctx(), b.ctx().function(f).rets)), expected);
  EXPECT_TRUE(return_types_by_index(b.ctx(), {}).empty());
}

TEST(ReturnTypesByPosition, MissingPositionsGiveNilOrTheVarargTail) {
  struct Case {
    const char* what;
    std::vector<core::ResolvedOverload> overloads;
    std::vector<core::ValueType> expected;
  };
  // With one overload returning a string and another a number and a string, position 0 joins
  // string and number. Position 1 joins nil, for the value the first overload lacks, with string.
  // If the first overload has a vararg tail, its last type fills position 1 instead of nil.
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"one and two values", {returning({Str()}), returning({Num(), Str()})}, {Join({Str(), Num()}), Join({Nil(), Str()})}},
      {"a vararg tail repeats its last",
       {returning({Str()}, true, true), returning({Num(), Bool()})},
       {Join({Str(), Num()}), Join({Str(), Bool()})}},
      {"equal types once", {returning({Str()}), returning({Str()})}, {Str()}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(return_types_by_position(c.overloads)), texts(c.expected)) << c.what;
}

TEST(FunctionReturnTypes, OverloadsSlotsAndImplicitNil) {
  struct Case {
    const char* what;
    std::vector<core::ResolvedOverload> overloads;
    std::vector<std::optional<core::ValueType>> slots;  // one slot per index
    bool implicit_nil;
    std::vector<core::ValueType> expected;
  };
  // Return-only overloads replace the slots entirely, while an overload without that flag leaves
  // the slots in charge. Implicit nil is joined into each index, but it adds nothing to any, to
  // nil or to a union that already has nil. With no slots it creates no entry, so the list stays
  // empty.
  const std::vector<Case> cases = {
      {"return-only overloads win", {returning({Str()}), returning({Num(), Num()})}, {Tbl()}, false,
       {Join({Str(), Num()}), Join({Nil(), Num()})}},
      {"other overloads do not count", {returning({Str()}, false)}, {Tbl()}, false, {Tbl()}},
      {"untyped index is any", {}, {Str(), std::nullopt}, false, {Str(), Any()}},
      {"implicit nil joins", {}, {Str(), Join({Num(), Bool()})}, true, {Join({Str(), Nil()}), Join({Num(), Bool(), Nil()})}},
      {"implicit nil leaves any, nil and nilable unions", {}, {std::nullopt, Nil(), Join({Str(), Nil()})}, true,
       {Any(), Nil(), Join({Str(), Nil()})}},
      {"no returns", {}, {}, true, {}},
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    Function fn;
    fn.overloads = c.overloads;
    fn.implicit_nil_return = c.implicit_nil;
    const FunctionIndex f = b.function(fn);
    // The position in `slots` is the return index, so an entry without a type still takes up its
    // index.
    for (std::size_t i = 0; i < c.slots.size(); ++i) return_slot(b, f, i, c.slots[i]);
    EXPECT_EQ(texts(function_return_types(b.ctx(), b.ctx().function(f))), texts(c.expected)) << c.what;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

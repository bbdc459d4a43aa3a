// Members after "." and ":": kinds and the ":" filter, visibility from methods and
// subclasses, parents, shapes, call results, string receivers, the global table.
#include "engine/analysis/queries/completion/members.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/queries/completion/completion_cases.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace completion_testing;

// Completes after "." and ":" on many kinds of receiver and compares the complete list of members,
// so a member too many fails as surely as one missing. Class tests append a tail to this shared
// text, and where the tail puts the cursor decides which private and protected fields are visible.
// The text is 309 bytes long and the expected offsets count from its start: "local a = Animal."
// adds 17 and gives 326. Any edit here shifts the offsets in the visibility test.
constexpr const char* kMemberClasses =
    "---@class Animal\n"
    "---@field private secret number\n"
    "---@field protected guarded number\n"
    "---@field name string\n"
    "local Animal = {}\n"
    "function Animal:speak() end\n"
    "---@type fun(): number\n"
    "Animal.sig = nil\n"
    "Animal.unknown = undefined_thing\n"
    "---@class Dog : Animal\n"
    "---@field name string\n"
    "local Dog = {}\n"
    "function Dog:bark() end\n";

std::string with_classes(std::string_view tail) { return std::string(kMemberClasses) + std::string(tail); }

// Completes one class pair from six places. Private fields show in the class's own methods and
// through its name, protected ones also in a subclass method, and neither through an instance
// outside. `name` is declared on both Animal and Dog but must be listed once.
TEST(MemberCompletion, DotColonAndVisibility) {
  // The joined texts are kept in named strings because a case holds only a character pointer; a
  // temporary passed straight into the table would be gone before the cases run.
  const std::string outside_dot = with_classes("---@type Animal\nlocal pet\nlocal a = pet.<|>");
  const std::string class_name = with_classes("local a = Animal.<|>");
  const std::string outside_colon = with_classes("local a = Animal:<|>");
  // The method written in the tail becomes a member itself, which is why `walk` here, and `run` in
  // the Dog tails, appear among the expected names.
  const std::string own_method = with_classes("function Animal:walk()\n  local x = self.<|>\nend");
  const std::string sub_method = with_classes("function Dog:run()\n  local x = self.<|>\nend");
  const std::string sub_colon = with_classes("function Dog:run()\n  self:<|>\nend");
  const CompletionCase cases[] = {
      {"an instance outside: public fields, methods, unknown-typed fields as Field", outside_dot.c_str(),
       ItemLines{{"name 5 0name {m o349 r349}", "sig 5 0sig {m o349 r349}", "speak 2 0speak {m o349 r349}",
              "unknown 5 0unknown {m o349 r349}"}}},
      // The class's own name stands for the class: its code may reach every field.
      {"the class by its name", class_name.c_str(),
       ItemLines{{"guarded 5 0guarded {m o326 r326}", "name 5 0name {m o326 r326}", "secret 5 0secret {m o326 r326}",
              "sig 5 0sig {m o326 r326}", "speak 2 0speak {m o326 r326}", "unknown 5 0unknown {m o326 r326}"}}},
      {"after ':' only functions: no plain, signature-typed or unknown fields", outside_colon.c_str(),
       ItemLines{{"speak 2 0speak {m o326 r326}"}}},
      {"own method sees private and protected", own_method.c_str(),
       ItemLines{{"guarded 5 0guarded {m o349 r349}", "name 5 0name {m o349 r349}", "secret 5 0secret {m o349 r349}",
              "sig 5 0sig {m o349 r349}", "speak 2 0speak {m o349 r349}", "unknown 5 0unknown {m o349 r349}",
              "walk 2 0walk {m o349 r349}"}}},
      {"subclass method: protected but not private, the subclass's own entry once", sub_method.c_str(),
       ItemLines{{"bark 2 0bark {m o345 r345}", "guarded 5 0guarded {m o345 r345}", "name 5 0name {m o345 r345}",
              "run 2 0run {m o345 r345}", "sig 5 0sig {m o345 r345}", "speak 2 0speak {m o345 r345}",
              "unknown 5 0unknown {m o345 r345}"}}},
      {"subclass, ':'", sub_colon.c_str(),
       ItemLines{{"bark 2 0bark {m o335 r335}", "run 2 0run {m o335 r335}", "speak 2 0speak {m o335 r335}"}}},
  };
  expect_completion_cases(cases, testing::empty_store());
}

TEST(MemberCompletion, ReceiversOfOtherShapes) {
  // The call result gets its members from the table that `make` returns. After `_G.` the local `v`
  // is listed even inside its own declaration, unlike in scope completion, and `_G` appears as a
  // Variable in group 1 instead of as 9 in group 3.
  const CompletionCase cases[] = {
      {"a call result", "local function make() return {alpha = 1, beta = 'b'} end\nlocal v = make().<|>",
       ItemLines{{"alpha 5 0alpha {m o74 r74}", "beta 5 0beta {m o74 r74}"}}},
      {"a table shape type", "---@type { width: number, run: fun(n: number) }\nlocal shape\nlocal w = shape.<|>",
       ItemLines{{"run 2 0run {m o76 r76}", "width 5 0width {m o76 r76}"}}},
      {"a shape's function member after ':'", "---@type { width: number, run: fun(n: number) }\nlocal shape\nshape:<|>",
       ItemLines{{"run 2 0run {m o66 r66}"}}},
      {"a parenthesised non-string expression", "local t = {a = 1}\nlocal v = (t).<|>", kNoList},
      {"an unknown receiver", "local v = nothing_here.<|>", kNoList},
      {"the member start at the file's start", ".<|>", kNoList},
      {"_G: the file's top-level names, then the store's", "local v = _G.<|>",
       ItemLines{{"v 6 0v {m o13 r13}", "_G 6 1_G {m o13 r13}"}}},
  };
  expect_completion_cases(cases, testing::empty_store());
}

// `b` is marked optional by its annotation, so neither form gives it a placeholder. A ":" call
// passes the receiver by itself and the numbering starts at `a`; a "." call has to write it, so
// `self` takes number 1 and `a` moves to 2.
TEST(MemberCompletion, CallSnippetsOfMethods) {
  const char* lua =
      "local T = {}\n---@param b? number\nfunction T:m(a, b) end\n";
  // Both tails are two bytes after 56 bytes of shared text, hence 58 in both rows.
  const std::string colon = std::string(lua) + "T:<|>";
  const std::string dot = std::string(lua) + "T.<|>";
  const CompletionCase cases[] = {
      {"method form skips self", colon.c_str(), ItemLines{{"m 2 0m ins=m(${1:a}) fmt=2 {m o58 r58}"}}, {true, false}},
      {"dot form writes self", dot.c_str(), ItemLines{{"m 2 0m ins=m(${1:self}, ${2:a}) fmt=2 {m o58 r58}"}}, {true, false}},
  };
  expect_completion_cases(cases, testing::empty_store());
}

TEST(MemberCompletion, StoreReceivers) {
  // Lua's grammar does not accept a bare string literal before ":", yet the half-typed form is
  // answered like the parenthesised one. The offset is the position after the colon, so the
  // parentheses account for the difference between 16 and 14.
  const CompletionCase cases[] = {
      {"string literal in parentheses then ':'", "local v = ('x'):upp<|>", ItemLines{{"upper 2 0upper {m o16 r16}"}}},
      {"a bare string literal then ':'", "local v = 'x':upp<|>", ItemLines{{"upper 2 0upper {m o14 r14}"}}},
      {"_G after ':' gives functions only, as methods", "_G:CreateFr<|>",
       ItemLines{{"CreateFrame 2 0CreateFrame {m o3 r3}", "CreateFromMixins 2 0CreateFromMixins {m o3 r3}"}}},
  };
  // These names come from the annotation store; the empty store used by the other member tests
  // would not supply them. The lists are compared whole, so another function in that store
  // beginning with "CreateFr" would change the last row.
  expect_completion_cases(cases, testing::annotation_store());
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

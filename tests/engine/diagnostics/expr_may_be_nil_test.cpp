// Whether a value may be nil behind its type: each source of doubt, and the values
// that are trusted.
#include <gtest/gtest.h>

#include <string>

#include "diagnostic_harness.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/diagnostics/expr_may_be_nil.hpp"

namespace orvane::engine::diagnostics {
namespace {

// The value of the last `probe` assignment of the fixture.
analysis::ExprId probe_value(const analysis::FileAnalysis& file) {
  // Symbols are searched in index order and the first match wins, so a fixture should assign
  // `probe` in one symbol only. The last version of that symbol is the one judged.
  // `versions.back()` is read without a size check and relies on a named symbol having at least
  // one version.
  for (std::size_t i = 0; i < file.symbols.size(); ++i) {
    const std::string* text = file.symbols[i].name.text();
    // The name may have no text, so the pointer is tested before it is compared. A `probe` whose
    // last version has no source expression is passed over, and the search goes on.
    if (text && *text == "probe" && file.symbols[i].versions.back().source)
      return *file.symbols[i].versions.back().source;
  }
  // ADD_FAILURE marks the test failed without leaving the function, so expression 0 is returned
  // merely to satisfy the return type. The test fails even if the verdict on expression 0 happens
  // to match the expected one.
  ADD_FAILURE() << "no probe";
  return analysis::ExprId(0);
}

// The analysed fixture stays alive in this frame until the verdict is computed, because the
// expression id only has meaning together with the file it came from.
bool probe_may_be_nil(const std::string& source, const testing::HarnessOptions& options = {}) {
  const testing::AnalysedFixture fixture = testing::analyse_fixture(source, options);
  return expr_may_be_nil(fixture.file, probe_value(fixture.file));
}

TEST(ExprMayBeNil, SourcesOfDoubtAndTrustedValues) {
  // Many rows work as pairs that differ in one thing. `b:get()` on a Base parameter is trusted
  // until a Derived class overrides `get`, although both bodies return a literal. `p or 1` is
  // trusted because the right side is always truthy, while `1 or p` is doubtful because of its
  // right operand. A `number!` local set to nil stays doubtful, and a plain `number` local set to
  // 1 does not.
  const struct {
    const char* what;
    const char* source;
    bool may_be_nil;
  } cases[] = {
      {"unannotated parameter", "local function f(p)\n  local probe = p\nend\n", true},
      {"annotated parameter", "---@param p number\nlocal function f(p)\n  local probe = p\nend\n", false},
      {"literal", "local probe = 1\n", false},
      {"field of an anonymous table", "local t = { x = 1 }\nlocal probe = t.x\n", true},
      {"typed field of a named class",
       "---@class Point\n---@field x number\n\n---@param p Point\nlocal function f(p)\n  local probe = p.x\nend\n",
       false},
      {"map read with a computed key",
       "---@param m table<string, number>\n---@param k string\nlocal function f(m, k)\n  local probe = m[k]\nend\n",
       true},
      {"local holding a field read", "local t = { x = 1 }\nlocal v = t.x\nlocal probe = v\n", true},
      {"local holding a literal", "local v = 1\nlocal probe = v\n", false},
      {"or: doubtful left, always-truthy right", "local function f(p)\n  local probe = p or 1\nend\n", false},
      {"or: doubtful right", "local function f(p)\n  local probe = 1 or p\nend\n", true},
      {"and: doubtful left", "local function f(p)\n  local probe = p and 1\nend\n", true},
      {"and of trusted values", "local probe = 1 and 2\n", false},
      {"generic element of an array parameter",
       "---@generic T\n---@param list T[]\n---@return T\nlocal function first(list) return list[1] end\n"
       "local probe = first({ 1 })\n",
       true},
      {"method a subclass overrides",
       "---@class Base\nlocal Base = {}\nfunction Base:get() return 1 end\n"
       "---@class Derived : Base\nlocal Derived = {}\nfunction Derived:get() return 2 end\n"
       "---@param b Base\nlocal function f(b)\n  local probe = b:get()\nend\n",
       true},
      {"local declared non-nil by the author", "---@type number!\nlocal v = nil\nlocal probe = v\n", true},
      {"local declared with a plain type", "---@type number\nlocal v = 1\nlocal probe = v\n", false},
      {"method nothing overrides",
       "---@class Base\nlocal Base = {}\nfunction Base:get() return 1 end\n"
       "---@param b Base\nlocal function f(b)\n  local probe = b:get()\nend\n",
       false},
  };
  // The label is streamed into the assertion, so a failing row is named and the remaining rows
  // still run.
  for (const auto& c : cases) EXPECT_EQ(probe_may_be_nil(c.source), c.may_be_nil) << c.what;
}

TEST(ExprMayBeNil, GlobalKnownInSomeFlavorsOnly) {
  analysis::testing::TestStoreBuilder builder;
  const analysis::SymbolIndex retail = builder.global("RetailThing", {core::ValueType::number()});
  // This limits RetailThing to flavor 1, while Everywhere keeps the default and so has no limit.
  // Both globals must be in the builder before `build()` produces the store.
  builder.symbol_at(retail).flag_b = 1;
  builder.global("Everywhere", {core::ValueType::number()});
  testing::HarnessOptions options;
  options.store = builder.build();
  EXPECT_TRUE(probe_may_be_nil("local probe = RetailThing\n", options)) << "file without flavors";
  EXPECT_FALSE(probe_may_be_nil("local probe = Everywhere\n", options)) << "no flavor limit";
  // The same options object is carried through the checks, so their order matters: the first two
  // run with no file flavors set. Flavor set 1 is covered by the global's own set, which removes
  // the doubt. Set 3 adds a flavor in which the global is not known, and the doubt returns.
  options.analysis.file_flavors = core::FlavorSet(1);
  EXPECT_FALSE(probe_may_be_nil("local probe = RetailThing\n", options)) << "retail file";
  options.analysis.file_flavors = core::FlavorSet(3);
  EXPECT_TRUE(probe_may_be_nil("local probe = RetailThing\n", options)) << "retail and classic file";
}

TEST(ExprMayBeNil, ReassignmentsFromItselfAreFollowedSixteenSteps) {
  // Each `v = v` adds one more version of `v` whose source is the version before it. With 15
  // copies, following `v` backwards passes 15 copies and then meets `t.x`, which is doubtful. With
  // 17 copies, sixteen steps still end on a copy, and the value then counts as not nil.
  const auto source = [](int copies) {
    std::string text = "local t = { x = 1 }\nlocal v = t.x\n";
    for (int i = 0; i < copies; ++i) text += "v = v\n";
    return text + "local probe = v\n";
  };
  EXPECT_TRUE(probe_may_be_nil(source(15))) << "the field read is reached";
  EXPECT_FALSE(probe_may_be_nil(source(17))) << "the walk stops on a copy";
}

TEST(ExprMayBeNil, LongAndChainIsJudgedOncePerTerm) {
  // `and` groups to the left, so the source becomes 3000 nested nodes with the unannotated `p`
  // innermost. The doubt about `p` has to travel through each of them to reach `probe`.
  std::string source = "local function f(p)\n  local probe = p";
  for (int i = 0; i < 3000; ++i) source += " and 1";
  source += "\nend\n";
  const testing::AnalysedFixture fixture = testing::analyse_fixture(source);
  MayBeNilMemo memo;
  EXPECT_TRUE(expr_may_be_nil_cached(memo, fixture.file, probe_value(fixture.file)));
  // The memo starts empty and is filled by the single call above, so its size shows that the
  // results of the nested terms were stored. The bound is a minimum because operands may add
  // entries of their own.
  EXPECT_GE(memo.size(), 3000U);
}

}  // namespace
}  // namespace orvane::engine::diagnostics

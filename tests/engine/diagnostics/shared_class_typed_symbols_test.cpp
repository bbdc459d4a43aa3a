// The listing of symbols declared as a table type holds exactly the own symbols whose first
// version stands for a table constant, in id order, with that constant's table; within a pass
// the rules share one listing.
#include "engine/diagnostics/shared_class_typed_symbols.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::analyse_fixture;
using testing::AnalysedFixture;

// "name:class" per entry, class being the listed table's name ("?" when it has none).
std::vector<std::string> listed(const AnalysedFixture& fixture, const ClassTypedSymbols& symbols) {
  std::vector<std::string> out;
  for (const ClassTypedSymbol& typed : symbols.entries) {
    const std::string* name = fixture.file.symbols[typed.symbol].name.text();
    const std::optional<std::string>& table = fixture.file.table(typed.table).name;
    out.push_back((name ? *name : std::string("?")) + ":" + (table ? *table : std::string("?")));
  }
  return out;
}

TEST(ClassTypedSymbols, ListsTableConstantsInIdOrder) {
  // Class-typed locals with and without a value, a class-typed parameter, and the others
  // that are no table constant: a plain table, a string, an untyped value, a union.
  const AnalysedFixture fixture = analyse_fixture(
      "---@class Foo\n---@field a number\nlocal Foo = {}\n"
      "---@class Bar\nlocal Bar = {}\n"
      "---@type Foo\nlocal f = { a = 1 }\n"
      "---@type string\nlocal s = 'x'\n"
      "local plain = {}\n"
      "---@type Bar\nlocal b\n"
      "---@param p Foo\nlocal function use(p) return p.a end\n"
      "---@type Foo|nil\nlocal maybe\n"
      "print(Foo, Bar, f, s, plain, b, use, maybe)\n");
  const ClassTypedSymbols symbols = list_class_typed_symbols(fixture.file);
  EXPECT_EQ(listed(fixture, symbols), (std::vector<std::string>{"Foo:Foo", "Bar:Bar", "f:Foo", "b:Bar", "p:Foo"}));
  EXPECT_FALSE(symbols.first_without_versions);
  for (std::size_t i = 1; i < symbols.entries.size(); ++i)
    EXPECT_LT(symbols.entries[i - 1].symbol, symbols.entries[i].symbol);
}

TEST(ClassTypedSymbols, OnePassSharesOneListing) {
  const AnalysedFixture fixture = analyse_fixture("---@class Foo\nlocal Foo = {}\n---@type Foo\nlocal f = {}\n");
  EXPECT_NE(class_typed_symbols(fixture.file), class_typed_symbols(fixture.file));
  const SharedClassTypedSymbols pass(fixture.file);
  EXPECT_EQ(class_typed_symbols(fixture.file), class_typed_symbols(fixture.file));
}

}  // namespace
}  // namespace orvane::engine::diagnostics

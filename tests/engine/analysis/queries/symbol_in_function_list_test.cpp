// The type of the version a name token read, through the offset-to-version record.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/queries/symbol_in_function_list.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using core::ValueType;
using testing::ContextBuilder;

TEST(SymbolInFunctionList, AnswersTheResolvedTypeOfTheVersionRecordedAtTheOffset) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  // The two assignments return distinct version positions, and only `second` gets a type below.
  // `untyped` therefore gives offset 30 a version that exists but has no type, which must answer
  // nullopt like a missing version.
  const std::uint64_t second = b.assign(x, b.root());
  const std::uint64_t untyped = b.assign(x, b.root());
  b.resolve(x, 0, ValueType::number());
  b.resolve(x, second, ValueType::string());
  // The lookup is by exact offset: 15 lies between the records at 10 and 20 and yields nothing,
  // not the type of the nearest token before it.
  b.ctx().name_versions.assign(10, 0);
  b.ctx().name_versions.assign(20, second);
  b.ctx().name_versions.assign(30, untyped);
  // No call to assign returned 7, so a record naming an unknown position has to give nullopt, not
  // a read past the symbol's versions.
  b.ctx().name_versions.assign(40, 7);

  struct Case {
    std::string name;
    TextSize offset;
    std::optional<ValueType> expected;
  };
  const std::vector<Case> cases = {
      {"first version", 10, ValueType::number()},
      {"a later version", 20, ValueType::string()},
      {"a version without a resolved type", 30, std::nullopt},
      {"a position the symbol does not have", 40, std::nullopt},
      {"no name token at the offset", 15, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(symbol_in_function_list(b.ctx(), x, c.offset), c.expected);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

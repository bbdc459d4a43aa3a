// The dotted names of function definitions.
#include <gtest/gtest.h>

#include "engine/annotations/dotted_definitions.hpp"
#include "engine/annotations/lua_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;

// A dot and a colon split alike, so obj.method and obj:method give the same segments. A name
// without a dot gives no entry, whether it is global or local.
TEST(DottedDefinitions, EntriesOfDottedNames) {
  using V = std::vector<std::string>;
  const std::pair<const char*, std::optional<V>> cases[] = {
      {"function obj.method() end", V{"obj", "method"}},
      {"function obj:method() end", V{"obj", "method"}},
      {"function a.b.c:d() end", V{"a", "b", "c", "d"}},
      {"function f() end", std::nullopt},
      {"local function f() end", std::nullopt},
      {"local f = function() end", std::nullopt},
  };
  for (const auto& [source, expected] : cases) {
    SCOPED_TRACE(source);
    const Lua lua(source);
    const syntax::SyntaxNode definition = lua.nth(syntax::SyntaxKind::FunctionDefinition);
    const std::optional<DottedDefinitionEntry> entry = dotted_definition_entry(definition);
    // ASSERT ends the test on a mismatch, so past the next line both optionals hold a value and
    // can be dereferenced.
    ASSERT_EQ(entry.has_value(), expected.has_value());
    if (!entry) continue;
    EXPECT_EQ(entry->segments, *expected);
    EXPECT_EQ(entry->definition, definition);
  }
}

// The value here is itself the dotted path obj.method, yet it gives no entry, because the node
// must be a function definition.
TEST(DottedDefinitions, OnlyFunctionDefinitionsHaveEntries) {
  const Lua lua("local v = obj.method");
  EXPECT_FALSE(dotted_definition_entry(lua.first_value().node()));
  EXPECT_FALSE(dotted_definition_entry(lua.root()));
}

}  // namespace
}  // namespace orvane::engine::annotations

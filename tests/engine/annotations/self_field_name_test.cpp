// The `self.NAME` field a node names: two-segment paths rooted at `self` only.
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/self_field_name.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using testing::Lua;
using Names = std::unordered_set<std::string>;

TEST(CollectSelfFieldName, TwoSegmentSelfPathsOnly) {
  struct Case {
    const char* source;
    SyntaxKind kind;
    std::size_t nth;
    Names want;
  };
  // A longer path such as self.a.b is not cut down to "a", and the bracket form gives nothing even
  // when its key is a constant string.
  const Case cases[] = {
      {"self.a = 1", SyntaxKind::DotAccess, 0, {"a"}},
      {"self.a.b = 1", SyntaxKind::DotAccess, 0, {}},
      {"other.a = 1", SyntaxKind::DotAccess, 0, {}},
      {"self['a'] = 1", SyntaxKind::BracketAccess, 0, {}},
      {"self[k] = 1", SyntaxKind::BracketAccess, 0, {}},
      {"self = 1", SyntaxKind::NameRef, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Lua lua(c.source);
    Names names;
    collect_self_field_name(lua.tree, lua.nth(c.kind, c.nth).index(), names);
    EXPECT_EQ(names, c.want);
  }
}

TEST(CollectSelfFieldName, AddsToTheSetOnceAndIgnoresBadIndexes) {
  const Lua lua("self.a = 1\nself.a = 2\nself.b = 3\n");
  // The seeded name shows that calls add to the caller's set and do not clear it, so results from
  // many nodes can be gathered in one set.
  Names names{"kept"};
  for (std::size_t i = 0; i < 3; ++i) collect_self_field_name(lua.tree, lua.nth(SyntaxKind::DotAccess, i).index(), names);
  // An index of 1073741824 lies far past the nodes of this three-line source; the call must return
  // with the set unchanged.
  collect_self_field_name(lua.tree, 1u << 30, names);
  EXPECT_EQ(names, (Names{"kept", "a", "b"}));
}

}  // namespace
}  // namespace orvane::engine::annotations

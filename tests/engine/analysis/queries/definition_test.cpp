// Go to definition and type definition through the real pipeline: locals and their
// versions, members, constructor keys, annotation words, stub globals, and the merging of
// stored locations.
#include "engine/analysis/queries/definition.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

// Local targets as the source text they cover, external ones as "path@start".
std::vector<std::string> definition_texts(const QuerySnippet& s, const std::vector<DefinitionTarget>& targets) {
  std::vector<std::string> out;
  for (const DefinitionTarget& t : targets) {
    if (const auto* local = t.as_local()) {
      // The end of a range is exclusive, so the length is the end minus the start.
      out.push_back(std::string(s.tree->source().substr(local->range.start, local->range.end - local->range.start)));
    } else {
      // A target is either local or external, so one that is not local can be read as external
      // without a check.
      const core::ExternalLocation& e = t.as_external()->location;
      out.push_back(e.path.str() + "@" + std::to_string(e.start));
    }
  }
  return out;
}

TEST(DefinitionAt, TargetsInTheQueriedFile) {
  struct Case {
    const char* name;
    const char* lua;
    std::vector<std::string> expected;
  };
  // The expected text shows how much a target covers. A local leads to its whole statement and a
  // parameter to its whole function. A key asked about on the spot gives just `k`, while the same
  // field read from elsewhere gives `k = 1`. In `local x = x` the right side is read before the
  // new local exists, so it leads to the outer one. An empty list means that there is nowhere to
  // go.
  const Case cases[] = {
      {"a later use reads the first version", "local x = 1\nx = 2\nprint(<|>x)", {"local x = 1"}},
      {"an assignment's own version", "local x = 1\n<|>x = 2", {"x = 2"}},
      {"a parameter: the function that declares it", "local function f(a)\n  return <|>a\nend",
       {"local function f(a)\n  return a\nend"}},
      {"local x = x reads the outer x", "local x = 1\ndo\n  local x = <|>x\nend", {"local x = 1"}},
      {"a constructor key is its own definition", "local t = { <|>k = 1 }", {"k"}},
      {"a field of a local table", "local t = { k = 1 }\nprint(t.<|>k)", {"k = 1"}},
      {"a method", "local t = {}\nfunction t:m() end\nt:<|>m()", {"t:m"}},
      {"an unknown member gives nothing", "local t = {}\nprint(t.<|>zz)", {}},
      {"a class named in an annotation", "---@class Foo\nlocal Foo = {}\n---@type Fo<|>o\nlocal f", {"---@class Foo"}},
      {"an alias named in an annotation", "---@alias Mode 'a'|'b'\n---@type Mo<|>de\nlocal m", {"---@alias Mode 'a'|'b'"}},
      {"a keyword", "lo<|>cal x = 1", {}},
      {"the end of the text", "local x = 1<|>", {}},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(c.lua);
    EXPECT_EQ(definition_texts(s, definition_at(s.file, *s.tree, s.offset)), c.expected) << c.name;
  }
}

TEST(DefinitionAt, StubGlobalsAndClassesAreExternal) {
  const QuerySnippet s = analyze_snippet("local f = CreateFrame<|>('Frame')\n---@type Fra<|>me\nlocal g",
                                         testing::annotation_store());
  for (const TextSize offset : s.marks) {
    // Stepping back one byte puts the offset inside the name, since the first mark stands right
    // after `CreateFrame`.
    const std::vector<DefinitionTarget> targets = definition_at(s.file, *s.tree, offset - 1);
    // This has to hold before `front()` is called, which is undefined on an empty vector.
    ASSERT_FALSE(targets.empty()) << offset;
    const auto* external = targets.front().as_external();
    ASSERT_NE(external, nullptr) << offset;
    // The exact file depends on the store, so only the presence of a path is checked.
    EXPECT_FALSE(external->location.path.str().empty());
  }
}

TEST(TypeDefinitionAt, TheDeclarationOfTheType) {
  struct Case {
    const char* name;
    const char* lua;
    std::vector<std::string> expected;
  };
  // Put before each case, so that all of them can name Foo and a found target is the same
  // annotation line.
  const std::string prelude = "---@class Foo\nlocal Foo = {}\n";
  // In the union, `number` has no declaration to go to, so the search moves on to Foo. A variable
  // that holds only a number therefore gives an empty list.
  const Case cases[] = {
      {"a variable of a class", "---@type Foo\nlocal f = Foo\nprint(f<|>)", {"---@class Foo"}},
      {"a member holding a class", "local t = { foo = Foo }\nprint(t.foo<|>)", {"---@class Foo"}},
      {"a union's first member with a declaration", "---@type number|Foo\nlocal u\nprint(u<|>)", {"---@class Foo"}},
      {"a number", "local n = 1\nprint(n<|>)", {}},
      {"an unknown member", "local t = {}\nprint(t.<|>zz)", {}},
  };
  for (const Case& c : cases) {
    // The marks after a name need the step back, so that the offset falls on its last character.
    const QuerySnippet s = analyze_snippet(prelude + c.lua);
    EXPECT_EQ(definition_texts(s, type_definition_at(s.file, *s.tree, s.offset - 1)), c.expected) << c.name;
  }
}

TEST(AppendExternalLocations, OwnDeclarationAndRepeatsLeftOut) {
  const auto at = [](const char* path, TextSize start) {
    core::ExternalLocation l;
    l.path = path;
    l.start = start;
    l.end = start + 3;
    return l;
  };
  const core::ExternalLocation primary = at("addon/a.lua", 10);
  // The first entry repeats the primary. The two spellings of b.lua name the same file at the same
  // start, so they count as one location, and the spelling that comes first is kept.
  const std::vector<core::ExternalLocation> list = {at("addon/a.lua", 10), at("addon/./b.lua", 4), at("addon/b.lua", 4),
                                                    at("addon/c.lua", 7)};
  const auto starts = [](const std::vector<DefinitionTarget>& targets) {
    std::vector<std::string> out;
    for (const DefinitionTarget& t : targets) {
      out.push_back(t.as_external()->location.path.str() + "@" + std::to_string(t.as_external()->location.start));
    }
    return out;
  };
  // The primary leads the result and the others follow in list order: four entries and the primary
  // come down to three targets.
  EXPECT_EQ(starts(append_external_locations(&primary, list, std::nullopt)),
            (std::vector<std::string>{"addon/a.lua@10", "addon/./b.lua@4", "addon/c.lua@7"}));
  // This file's own declaration at the same start stands for the primary.
  EXPECT_EQ(starts(append_external_locations(&primary, list, 10)),
            (std::vector<std::string>{"addon/./b.lua@4", "addon/c.lua@7"}));
  // A null primary is allowed and adds nothing.
  EXPECT_TRUE(append_external_locations(nullptr, {}, std::nullopt).empty());
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

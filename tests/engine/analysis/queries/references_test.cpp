// References in one file through the real pipeline: symbols with shadowing and their own
// local statements, members through constructors, dots and colons, `---@param` and
// `---@field` names, member-naming string arguments, and the shared counterparts.
#include "engine/analysis/queries/references.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

// Each range as "start:text".
std::vector<std::string> reference_texts(const QuerySnippet& s, const std::vector<TextRange>& ranges) {
  std::vector<std::string> out;
  for (const TextRange& r : ranges) {
    // Ranges are half-open, so `end - start` is the length: a reference to `x` at [6, 7) becomes
    // "6:x". Order and duplicates are kept, so comparing the vectors checks both.
    out.push_back(std::to_string(r.start) + ":" + std::string(s.tree->source().substr(r.start, r.end - r.start)));
  }
  return out;
}

// The marked offsets as the "start:name" each reference should be.
std::vector<std::string> expected_at(const QuerySnippet& s, std::size_t from, std::string_view name) {
  std::vector<std::string> out;
  // Starting at `from` leaves out earlier marks, such as a declaration the query was told to drop.
  // Marks are compared with range starts in the parsed source, so they have to be offsets into the
  // text without markers.
  for (std::size_t i = from; i < s.marks.size(); ++i) out.push_back(std::to_string(s.marks[i]) + ":" + std::string(name));
  return out;
}

// Resolves the name under `s.offset`, so a test that wants another cursor sets `offset` first. A
// gtest `ASSERT_` cannot be used in a function that returns a value; after a failed `EXPECT_TRUE`
// the default target avoids reading an empty optional.
ReferenceTarget symbol_target_at(const QuerySnippet& s) {
  const std::optional<NameAtOffset> name = symbol_at_offset(s.file, *s.tree, s.offset);
  EXPECT_TRUE(name);
  return name ? ReferenceTarget::symbol(name->symbol, name->name) : ReferenceTarget::symbol(SymbolIndex(), "");
}

// The first mark is the cursor; every later mark starts an expected reference.
TEST(ReferencesTo, LocalSymbolsAndShadowing) {
  struct Case {
    const char* name;
    const char* lua;
    std::size_t cursor;  // the mark the query starts from; every other mark starts a reference
  };
  // Two adjacent marks give the same offset twice: one is the cursor, the other the expected
  // declaration. The first case has marks 6, 6, 12 and 24, so it expects "6:x", "12:x" and "24:x".
  // In `local x = x + 1` the right-hand `x` is still the outer one, because a Lua local comes into
  // scope after its own initializer.
  const Case cases[] = {
      {"uses and assignments", "local <|><|>x = 1\n<|>x = 2\nprint(<|>x)", 0},
      {"local x = x names the outer x", "local <|><|>x = 1\ndo\n  local x = <|>x + 1\n  print(x)\nend", 0},
      {"an inner local of the name is another symbol",
       "local <|><|>v = 1\nlocal function f()\n  local v = 2\n  return v\nend\nprint(<|>v)", 0},
      {"member names and keys of the name are not the local",
       "local <|><|>a = 1\nlocal t = { a = 2 }\nprint(t.a, <|>a)\nt:a()", 0},
      {"a parameter and its documented name", "---@param <|>n? number\nlocal function f(<|><|>n)\n  return <|>n\nend", 1},
  };
  for (const Case& c : cases) {
    QuerySnippet s = analyze_snippet(c.lua);
    // The parameter case starts from mark 1, because mark 0 sits on the `---@param` name, which is
    // itself an expected reference.
    s.offset = s.marks[c.cursor];
    const ReferenceTarget target = symbol_target_at(s);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < s.marks.size(); ++i) {
      if (i != c.cursor) expected.push_back(std::to_string(s.marks[i]) + ":" + target.name());
    }
    EXPECT_EQ(reference_texts(s, references_to(s.file, *s.tree, target, true, false)), expected) << c.name;
  }
}

TEST(ReferencesTo, WithoutTheDeclarationOnlyTheFirstDefinitionGoes) {
  QuerySnippet s = analyze_snippet("local <|>x = 1\n<|>x = 2\nprint(<|>x)");
  const ReferenceTarget target = symbol_target_at(s);
  // Mark 0, the declaration, drops out even though the cursor is on it. The assignment `x = 2`
  // still counts as a reference, which leaves "12:x" and "24:x".
  EXPECT_EQ(reference_texts(s, references_to(s.file, *s.tree, target, false, false)), expected_at(s, 1, "x"));
}

TEST(ReferencesTo, MembersThroughKeysDotsAndColons) {
  // The four marks are the constructor key, the colon definition, the dot read and the colon call.
  // The local `count` and the `count` of `U` carry no mark, so returning either would fail the
  // comparison.
  const QuerySnippet s = analyze_snippet(
      "local T = { <|>count = 0 }\nfunction T:<|>count() end\nprint(T.<|>count)\nT:<|>count()\n"
      "local count = 1\nprint(count)\nlocal U = { count = 2 }\nprint(U.count)");
  // Resolving `T.count` supplies the owner table; the name alone could not tell this member from
  // `U.count`.
  const std::optional<NameTarget> member = ident_at_offset(s.file, *s.tree, s.marks[2]);
  ASSERT_TRUE(member);
  const ReferenceTarget target = ReferenceTarget::member(member->owner, "count");
  EXPECT_EQ(reference_texts(s, references_to(s.file, *s.tree, target, true, false)), expected_at(s, 0, "count"));
}

TEST(ReferencesTo, AFilesOwnDefinitionOfASharedMemberIsItsDeclaration) {
  // The class lives in the store; this file defines one of its methods and calls it.
  testing::TestStoreBuilder b;
  const TableIndex box = b.class_table("Box");
  // Typing the global as the class table ties `Box` in the snippet to `box`, so the target can be
  // built from the store's own index.
  b.global("Box", {core::ValueType::table(box)});
  const QuerySnippet s = analyze_snippet("function Box:<|>open() end\nBox:<|>open()\nBox.<|>open(Box)\n", b.build());
  const ReferenceTarget target = ReferenceTarget::member(box, "open");
  EXPECT_EQ(reference_texts(s, references_to(s.file, *s.tree, target, true, false)), expected_at(s, 0, "open"));
  EXPECT_EQ(reference_texts(s, references_to(s.file, *s.tree, target, false, false)), expected_at(s, 1, "open"));
}

TEST(ReferencesTo, FieldAnnotationsOfTheClassDeclaration) {
  const QuerySnippet s = analyze_snippet(
      "---@class Point\n---@field <|>x number\n---@field private y number\nlocal Point = {}\n"
      "function Point:len() return self.<|>x end\nlocal p = Point\nprint(p.<|>x)");
  // The cursor read goes through the alias `p`, so its owner has to resolve to the class table for
  // the `---@field` and `self.x` mentions to match.
  const std::optional<NameTarget> member = ident_at_offset(s.file, *s.tree, s.marks[2]);
  ASSERT_TRUE(member);
  const ReferenceTarget target = ReferenceTarget::member(member->owner, "x");
  EXPECT_EQ(reference_texts(s, references_to(s.file, *s.tree, target, true, false)), expected_at(s, 0, "x"));
  // Without the declaration the `---@field` mention goes.
  EXPECT_EQ(reference_texts(s, references_to(s.file, *s.tree, target, false, false)), expected_at(s, 1, "x"));
}

TEST(ReferencesTo, MemberNamingStringArguments) {
  // `keyof Handlers` is what makes a string argument of `call` name a member; the cases then
  // differ only in the literal's delimiters.
  const std::string prelude =
      "---@class Handlers\n---@field Update fun()\nlocal Handlers = {}\n\n"
      "---@param name keyof Handlers\nlocal function call(name) end\n";
  struct Case {
    const char* call;
    const char* expected;  // the text the reference covers
  };
  const Case cases[] = {
      {"call(\"Update\")", "Update"},
      {"call('Update')", "Update"},
      {"call([==[Update]==])", "Update"},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(prelude + c.call + "\nlocal h = Handlers.Update");
    // `Update` also occurs in the prelude and in the call, so `rfind` is needed to land on the
    // closing `Handlers.Update`.
    const std::optional<NameTarget> member =
        ident_at_offset(s.file, *s.tree, static_cast<TextSize>(s.tree->source().rfind("Update")));
    ASSERT_TRUE(member) << c.call;
    const ReferenceTarget target = ReferenceTarget::member(member->owner, "Update");
    const std::vector<TextRange> ranges = references_to(s.file, *s.tree, target, true, false);
    const std::size_t call_at = s.tree->source().find(c.call);
    std::vector<TextRange> in_call;
    for (const TextRange& r : ranges) {
      // Keeps only what lies inside the call, which drops the `---@field` mention and the final
      // `Handlers.Update`.
      if (r.start >= call_at && r.end <= call_at + std::strlen(c.call)) in_call.push_back(r);
    }
    ASSERT_EQ(in_call.size(), 1u) << c.call;
    const TextRange r = in_call.front();
    // The range has to exclude the delimiters. In `call([==[Update]==])` it starts 9 bytes into
    // the call, after `call(` and the four-byte `[==[`, so replacing it leaves the literal well
    // formed.
    EXPECT_EQ(s.tree->source().substr(r.start, r.end - r.start), c.expected) << c.call;
    // Replaced by a new name, the call still parses and names that member.
    std::string renamed(s.tree->source());
    renamed.replace(r.start, r.end - r.start, "Refresh");
    EXPECT_NE(renamed.find("Refresh"), std::string::npos) << renamed;
    const syntax::SyntaxTree reparsed = syntax::parser::parse(renamed);
    EXPECT_TRUE(reparsed.errors().empty()) << renamed;
  }
}

TEST(ReferencesTo, FileGlobalsMatchTheSharedGlobal) {
  testing::TestStoreBuilder b;
  b.global("Shared", {core::ValueType::number()});
  const StoreRef store = b.build();
  struct Case {
    const char* lua;
    bool strict;
    std::size_t expected;
  };
  // Without strict matching a file-level `local Shared` counts as the shared global, giving 2 for
  // its declaration and its read; strict matching gives 0. A local inside a function gives 0 even
  // without strict matching.
  const Case cases[] = {
      {"Shared = 1\nprint(Shared)", false, 2},
      {"Shared = 1\nprint(Shared)", true, 2},
      {"local Shared = 1\nprint(Shared)", false, 2},
      {"local Shared = 1\nprint(Shared)", true, 0},
      {"local function f()\n  local Shared = 1\n  return Shared\nend", false, 0},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(c.lua, store);
    // The target is the store's symbol, not one declared in the snippet, so the file's own
    // `Shared` has to be matched to it.
    const auto it = s.file.store().scope0_symbols.find(SymbolNameRef::name("Shared"));
    ASSERT_NE(it, s.file.store().scope0_symbols.end());
    const ReferenceTarget target = ReferenceTarget::symbol(it->second, "Shared");
    EXPECT_EQ(references_to(s.file, *s.tree, target, true, c.strict).size(), c.expected) << c.lua << c.strict;
  }
}

TEST(SharedReferenceTarget, FileLevelNamesAndClassMembers) {
  testing::TestStoreBuilder b;
  b.global("Shared", {core::ValueType::number()});
  const StoreRef store = b.build();
  const QuerySnippet s = analyze_snippet("Sh<|>ared = 1\nlocal function f()\n  local Sh<|>ared = 2\nend\nlocal t<|>t = {}", store);
  const auto at = [&](std::size_t mark) {
    const std::optional<NameAtOffset> name = symbol_at_offset(s.file, *s.tree, s.marks[mark]);
    EXPECT_TRUE(name) << mark;
    return shared_reference_target(s.file, ReferenceTarget::symbol(name->symbol, name->name));
  };
  const std::optional<ReferenceTarget> global = at(0);
  ASSERT_TRUE(global);
  EXPECT_TRUE(global->as_symbol()->symbol.is_global());
  EXPECT_FALSE(at(1)) << "a local inside a function has no counterpart";
  EXPECT_FALSE(at(2)) << "a name the store lacks";
  EXPECT_FALSE(shared_reference_target(s.file, *global)) << "a shared target stays as it is";
  // A file-level `local` of a shared global's name is that file's own: no other file sees it.
  const QuerySnippet l = analyze_snippet("local Sh<|>ared = 1\nprint(Sh<|>ared)\n", store);
  for (const TextSize offset : l.marks) {
    const std::optional<NameAtOffset> name = symbol_at_offset(l.file, *l.tree, offset);
    ASSERT_TRUE(name) << offset;
    EXPECT_FALSE(shared_reference_target(l.file, ReferenceTarget::symbol(name->symbol, name->name))) << offset;
  }
}

TEST(ParamAnnotationName, NamesOfParamLines) {
  struct Case {
    const char* comment;
    std::optional<std::string> name;
    TextSize start = 0;
  };
  // In `--- @param  opt? string` the name starts at 12, after three dashes, a space, `@param` and
  // two spaces, and ends at 15, before the `?`. `self`, `...`, a two-dash comment and a tag with
  // no name give no result.
  const Case cases[] = {
      {"---@param count number", "count", 10},
      {"--- @param  opt? string", "opt", 12},
      {"---@param self Foo", std::nullopt},
      {"---@param ... any", std::nullopt},
      {"---@return number", std::nullopt},
      {"-- @param x number", std::nullopt},
      {"---@param", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<ParamAnnotationName> found = param_annotation_name(c.comment);
    EXPECT_EQ(found ? std::optional<std::string>(found->name) : std::nullopt, c.name) << c.comment;
    if (found && c.name) {
      EXPECT_EQ(found->start, c.start) << c.comment;
      EXPECT_EQ(found->end, c.start + c.name->size()) << c.comment;
    }
  }
}

TEST(FindNameTokenInRange, FirstNameStartingInTheRange) {
  const QuerySnippet s = analyze_snippet("local abc = 1\nlocal d = abc + abc");
  // The three names start at 6, 24 and 30; searching from 10 skips the first.
  const TextSize second = static_cast<TextSize>(s.tree->source().find("abc", 10));
  EXPECT_EQ(find_name_token_in_range(*s.tree, 0, 100, "abc"), 6u);
  // Offset 7 lies inside the first `abc`, which no longer counts because the token's start
  // decides. The end of 100 is past the 33-byte source and is accepted.
  EXPECT_EQ(find_name_token_in_range(*s.tree, 7, 100, "abc"), second);
  EXPECT_EQ(find_name_token_in_range(*s.tree, 7, second - 1, "abc"), std::nullopt);
  EXPECT_EQ(find_name_token_in_range(*s.tree, 50, 10, "abc"), std::nullopt) << "a reversed range";
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

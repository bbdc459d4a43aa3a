// Declaration equivalence over real scans: moves and description edits are not changes,
// anything else a reader could see is.
#include "workspace/rebuild/declaration_equivalence.hpp"

#include <gtest/gtest.h>

#include "engine/annotations/file_scan.hpp"
#include "engine/annotations/global_scan.hpp"
#include "syntax/parser.hpp"
#include "workspace/rebuild/names_by_position.hpp"

namespace orvane::workspace {
namespace {

using engine::annotations::ExternalGlobal;
using engine::annotations::FileAnnotationIndex;

// Parses short Lua texts, scans them for globals or annotations, and compares two versions of the
// same declarations. Equivalence ignores position and wording, while the display comparison
// notices wording and is asked only about pairs that are already equivalent. A reworded
// description therefore passes the first and fails the second, and a changed type fails the first.
std::vector<ExternalGlobal> globals_of(const std::string& text) {
  auto tree = syntax::parser::parse(text);
  return engine::annotations::scan_globals(tree, 0, std::filesystem::path("/w/a.lua"), false, false, {}).globals;
}

FileAnnotationIndex annotations_of(const std::string& text) {
  auto tree = syntax::parser::parse(text);
  return engine::annotations::scan_file_annotation_declarations(tree, 0);
}

// same_display is read only in rows where equivalent is true; in the others its value has no
// effect.
struct GlobalCase {
  const char* what;
  const char* before;
  const char* after;
  bool equivalent;
  bool same_display;
};

TEST(DeclarationEquivalence, Globals) {
  // The rows below each change one thing in this text, so a failing row points at the part that
  // was compared wrongly.
  const char* base = "---Adds.\n---@param x number the count\n---@return number total\nfunction Add(x) return x end\n";
  const GlobalCase cases[] = {
      {"moved down", base, "\n\n\n---Adds.\n---@param x number the count\n---@return number total\nfunction Add(x) return x end\n",
       true, true},
      {"description", base, "---Adds more.\n---@param x number the count\n---@return number total\nfunction Add(x) return x end\n",
       true, false},
      {"parameter text", base, "---Adds.\n---@param x number how many\n---@return number total\nfunction Add(x) return x end\n",
       true, false},
      {"return label", base, "---Adds.\n---@param x number the count\n---@return number sum\nfunction Add(x) return x end\n",
       true, false},
      {"parameter type", base, "---Adds.\n---@param x string the count\n---@return number total\nfunction Add(x) return x end\n",
       false, false},
      {"renamed", base, "---Adds.\n---@param x number the count\n---@return number total\nfunction Sum(x) return x end\n",
       false, false},
  };
  for (const auto& c : cases) {
    auto a = globals_of(c.before);
    auto b = globals_of(c.after);
    // Guards the access to element 0, and shows that the scan found the one function in both
    // versions.
    ASSERT_EQ(a.size(), 1u) << c.what;
    ASSERT_EQ(b.size(), 1u) << c.what;
    EXPECT_EQ(declarations_equivalent(a[0], b[0]), c.equivalent) << c.what;
    if (c.equivalent) { EXPECT_EQ(display_texts_equal(a[0], b[0]), c.same_display) << c.what; }
  }
}

// One base text against three edits: a move, a rewording and a change of types. The alias is left
// alone by the rewording, so that edit is checked on the classes.
TEST(DeclarationEquivalence, ClassesAliasesAndEvents) {
  auto base = annotations_of(
      "---@class Point\n---@field x number the x\nlocal P = {}\n---@alias Mode 'a'|'b'\nlocal m\n");
  auto moved = annotations_of(
      "\n\n---@class Point\n---@field x number the x\nlocal P = {}\n\n---@alias Mode 'a'|'b'\nlocal m\n");
  auto described = annotations_of(
      "---A point.\n---@class Point\n---@field x number the x axis\nlocal P = {}\n---@alias Mode 'a'|'b'\nlocal m\n");
  // Both declarations change, the field from number to string and one alias member from 'b' to
  // 'c', so the class list and the alias list each have their own reason to differ.
  auto retyped = annotations_of(
      "---@class Point\n---@field x string the x\nlocal P = {}\n---@alias Mode 'a'|'c'\nlocal m\n");
  ASSERT_EQ(base.classes.size(), 1u);
  ASSERT_EQ(base.aliases.size(), 1u);
  // Proves that the blank lines shifted the class in the scan. With equal lines, the checks on
  // moved would say nothing about positions being ignored.
  ASSERT_NE(base.classes[0].class_line, moved.classes[0].class_line);

  EXPECT_TRUE(lists_equivalent(base.classes, moved.classes));
  EXPECT_TRUE(lists_equivalent(base.aliases, moved.aliases));
  EXPECT_TRUE(lists_equivalent(base.classes, described.classes));
  EXPECT_FALSE(list_display_texts_equal(base.classes, described.classes));
  EXPECT_TRUE(list_display_texts_equal(base.classes, moved.classes));
  EXPECT_FALSE(lists_equivalent(base.classes, retyped.classes));
  EXPECT_FALSE(lists_equivalent(base.aliases, retyped.aliases));
  // A file path filled in on one side only is not a change.
  auto with_path = moved.aliases;
  with_path[0].origin = "/w/a.lua";
  EXPECT_TRUE(lists_equivalent(base.aliases, with_path));
}

// Lists are compared place by place, so A, B, A differs from B, A, A. Grouping by name gives A the
// indices 0 and 2 and B the index 1; the other list would give 1 and 2 for A and 0 for B, the same
// number per name.
TEST(DeclarationEquivalence, OrderMattersForListsButNotForNames) {
  auto a = globals_of("function A() end\nfunction B() end\nfunction A() end\n");
  auto b = globals_of("function B() end\nfunction A() end\nfunction A() end\n");
  EXPECT_FALSE(lists_equivalent(a, b));
  auto by_name = group_indices_by_name(a);
  EXPECT_EQ(by_name["A"], (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(by_name["B"], (std::vector<std::size_t>{1}));
}

}  // namespace
}  // namespace orvane::workspace

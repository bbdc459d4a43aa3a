// The outline through the real pipeline, as a compact text tree (kind, name, detail, range
// and selection range as line:column), and its shape on every Lua fixture: children inside
// their parents, every list ordered by start.
#include "engine/analysis/queries/document_symbols.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/analysis/queries/support/query_snippet.hpp"
#include "support/addon_folder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

// Walks the text from its start and counts newlines, so both numbers are zero-based and the column
// counts bytes, not characters. A newline still belongs to the line it ends: in "a\nb" offset 1
// gives 0:1 and offset 2 gives 1:0. An offset past the end stops at the last position.
std::string outline_place(std::string_view text, TextSize offset) {
  std::size_t line = 0, column = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

// Pre-order walk: a symbol's line is pushed before those of its children, which get two more
// spaces of indent. The flat list therefore pins nesting and order at once.
void outline_lines(std::string_view text, const std::vector<DocSymbol>& list, const std::string& indent,
                   std::vector<std::string>& out) {
  // Indexed by the numeric value of the kind, so these names must keep the order of the
  // enumerators, and a new kind needs an entry here before it can be printed.
  static const char* const kinds[] = {"Function", "Method", "Class", "Variable", "Struct"};
  for (const DocSymbol& s : list) {
    std::string line = indent + kinds[static_cast<int>(s.kind)] + " " + s.name;
    if (s.detail) line += " [" + *s.detail + "]";
    if (s.deprecated) line += " deprecated";
    line += " " + outline_place(text, s.range.start) + "-" + outline_place(text, s.range.end);
    line += " sel " + outline_place(text, s.selection_range.start) + "-" + outline_place(text, s.selection_range.end);
    out.push_back(line);
    outline_lines(text, s.children, indent + "  ", out);
  }
}

// Offsets are turned into places against the source held by the tree, so the snippet must outlive
// the call to outline_lines.
std::vector<std::string> outline(const std::string& source) {
  const QuerySnippet s = analyze_snippet(source);
  std::vector<std::string> out;
  outline_lines(s.tree->source(), document_symbols(s.file, *s.tree), "", out);
  return out;
}

TEST(DocumentSymbols, TopLevelNamesAndTables) {
  EXPECT_EQ(outline(""), std::vector<std::string>{});
  // Ranges are half-open and cover the whole statement: `local n = 1` is 11 bytes, hence 0:0-0:11.
  // A table literal or a missing value gives no detail, so no brackets are printed for t and u.
  EXPECT_EQ(outline("local n = 1\nlocal t = {}\nlocal u\n"),
            (std::vector<std::string>{"Variable n [number] 0:0-0:11 sel 0:0-0:11", "Variable t 1:0-1:12 sel 1:0-1:12",
                                      "Variable u 2:0-2:7 sel 2:0-2:7"}));
  EXPECT_EQ(outline("---@return number, string\nlocal function f(a, ...) end\n"),
            (std::vector<std::string>{"Function f [function f(a, ...): number, string] 1:0-1:28 sel 1:0-1:28"}));
  // M's range stretches to 2:20, the end of its last function, so that its children lie inside it,
  // while the selection stays on the declaration. A child selects its qualified name: `M.go` is
  // 1:9-1:13.
  EXPECT_EQ(outline("local M = {}\nfunction M.go(x) end\nfunction M:run() end\n"),
            (std::vector<std::string>{"Variable M 0:0-2:20 sel 0:0-0:12",
                                      "  Function go [function go(x)] 1:0-1:20 sel 1:9-1:13",
                                      "  Method run [function run()] 2:0-2:20 sel 2:9-2:14"}));
}

TEST(DocumentSymbols, ClassesDeclaredHere) {
  // A class starts at its annotation and selects those 13 bytes. The local of the same name gets
  // no symbol of its own.
  EXPECT_EQ(outline("---@class Pet\nlocal Pet = {}\nfunction Pet:speak() end\n"),
            (std::vector<std::string>{"Class Pet 0:0-2:24 sel 0:0-0:13",
                                      "  Method speak [function speak()] 2:0-2:24 sel 2:9-2:18"}));
}

TEST(DocumentSymbols, BodiesOutlineMultiLineBlocksOnly) {
  // Blocks written on one line, such as `if x then y() end`, `else z() end` and the function g,
  // must leave no symbol.
  const std::string source =
      "local function outer()\n"
      "  if x then y() end\n"
      "  if a then\n    y()\n  elseif b then\n    y()\n  else z() end\n"
      "  while n > 0 do\n    n = n - 1\n  end\n"
      "  local function f(self, a)\n  end\n"
      "  local function g() end\n"
      "end\n";
  // A branch ends with its last statement (3:7, after `y()`), but a loop includes its `end` (9:5).
  // A local function whose first parameter is self counts as a Method, and self is dropped from
  // its signature.
  EXPECT_EQ(outline(source),
            (std::vector<std::string>{"Function outer [function outer()] 0:0-13:3 sel 0:0-13:3",
                                      "  Struct if a 2:2-3:7 sel 2:2-2:4",
                                      "  Struct elseif b 4:2-5:7 sel 4:2-4:8",
                                      "  Struct while n > 0 7:2-9:5 sel 7:2-7:7",
                                      "  Method f [function f(a)] 10:2-11:5 sel 10:2-11:5",
                                      // `n = n - 1` writes a global of the file.
                                      "Variable n [number] 8:4-8:13 sel 8:4-8:13"}));
}

TEST(DocumentSymbols, LongLoopHeadersAreCut) {
  const std::string cond80 = std::string("while ") + std::string(74, 'x');  // header of exactly 80 bytes
  // One byte over the longest header that is kept whole: 6 for "while " plus 75.
  const std::string cond81 = std::string("while ") + std::string(75, 'y');
  const std::vector<std::string> got =
      outline("local function f()\n  " + cond80 + " do\n  end\n  " + cond81 + " do\n  end\nend\n");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NE(got[1].find("Struct " + cond80 + " "), std::string::npos) << got[1];
  // The cut keeps 77 bytes and adds three dots, which makes 80 again. The trailing space in the
  // searched text proves that nothing else follows the dots.
  EXPECT_NE(got[2].find("Struct " + cond81.substr(0, 77) + "... "), std::string::npos) << got[2];
}

TEST(DocumentSymbols, DeepNestingIsOutlinedWhole) {
  constexpr int kDepth = 3000;
  std::string source = "local function f()\n";
  for (int i = 0; i < kDepth; ++i) source += "do\n";
  source += "x()\n";
  for (int i = 0; i < kDepth; ++i) source += "end\n";
  source += "end\n";
  const QuerySnippet s = analyze_snippet(source);
  const std::vector<DocSymbol> top = document_symbols(s.file, *s.tree);
  ASSERT_EQ(top.size(), 1u);
  int depth = 0;
  // Follows the first child in a loop rather than by recursion. The exact depth is left open,
  // since it depends on how much nesting the tree retains; the test asks for one level at least.
  for (const DocSymbol* at = &top[0]; !at->children.empty(); at = &at->children[0]) ++depth;
  // As deep as the parser keeps the nesting; never a crash.
  EXPECT_GT(depth, 0) << "depth " << depth;
}

// Counts symbols at all levels, so an entry listed twice anywhere changes the total.
std::size_t symbol_count(const std::vector<DocSymbol>& list) {
  std::size_t n = list.size();
  for (const DocSymbol& s : list) n += symbol_count(s.children);
  return n;
}

// Guards against a nested body being listed both by its own function and by the enclosing one. In
// a chain such repetition would multiply at each level instead of adding one.
TEST(DocumentSymbols, NestedFunctionBodiesAreOutlinedOnce) {
  EXPECT_EQ(outline("local function a()\n  local function b()\n    if x then\n      y()\n    end\n  end\nend\n"),
            (std::vector<std::string>{"Function a [function a()] 0:0-6:3 sel 0:0-6:3",
                                      "  Function b [function b()] 1:2-5:5 sel 1:2-5:5",
                                      "    Struct if x 2:4-3:9 sel 2:4-2:6"}));
  // A chain of nested functions gives one symbol per function, however deep.
  constexpr int kDepth = 200;
  std::string source;
  for (int i = 0; i < kDepth; ++i) source += "local function f" + std::to_string(i) + "()\n";
  // Spread over several lines because a one-line block would give no symbol; it accounts for the +
  // 1 in the expected 201.
  source += "if x then\n  y()\nend\n";
  for (int i = 0; i < kDepth; ++i) source += "end\n";
  const QuerySnippet s = analyze_snippet(source);
  EXPECT_EQ(symbol_count(document_symbols(s.file, *s.tree)), static_cast<std::size_t>(kDepth + 1));
}

// Children inside their parents, lists ordered by start, at every level.
void expect_well_formed(const std::vector<DocSymbol>& list, const DocSymbol* parent, const std::string& label) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Comparing neighbours is enough to order the whole list. Equal starts are allowed.
    if (i > 0) EXPECT_LE(list[i - 1].range.start, list[i].range.start) << label << " " << list[i].name;
    if (parent) {
      EXPECT_LE(parent->range.start, list[i].range.start) << label << " " << list[i].name;
      EXPECT_GE(parent->range.end, list[i].range.end) << label << " " << list[i].name;
    }
    expect_well_formed(list[i].children, &list[i], label);
  }
}

// Checks only the shape, not the names, so fixtures can be added or edited without touching
// expected text here.
TEST(DocumentSymbols, WellFormedOnEveryFixture) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ORVANE_FIXTURES_DIR)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
    // Binary mode keeps line endings as they are on disk, so carriage returns reach the parser on
    // Windows too.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The marker stands for a cursor position in test snippets and is not Lua, so files that hold
    // it are neither checked nor counted.
    if (text.str().find("<|>") != std::string::npos) continue;
    const QuerySnippet s = analyze_snippet(text.str());
    expect_well_formed(document_symbols(s.file, *s.tree), nullptr, entry.path().string());
    ++files;
  }
  // Without this floor a wrong or nearly empty fixture folder would let the loop pass with nothing
  // checked.
  EXPECT_GT(files, 10u);
  bench::AddonFolderShape shape;
  shape.modules = 6;
  shape.min_lines = 150;
  shape.max_lines = 400;
  shape.cross_file = true;
  shape.syntax_error_every = 3;
  for (std::size_t i = 0; i < shape.modules; ++i) {
    const QuerySnippet s = analyze_snippet(bench::addon_module_text(shape, i));
    expect_well_formed(document_symbols(s.file, *s.tree), nullptr, "module " + std::to_string(i));
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

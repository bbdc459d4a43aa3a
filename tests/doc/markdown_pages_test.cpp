// The Markdown pages: each page shape against its text, the index, the order and failure of
// the writes, names that are no file names, and links in the output folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "doc/markdown_escape.hpp"
#include "doc/markdown_pages.hpp"
#include "support/temp_dir.hpp"

namespace orvane::doc {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the line endings as written, so pages compare byte for byte. A file that
// cannot be opened reads as an empty string, so a missing page shows up as a text mismatch.
std::string read_page(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The header goes into a one-element list, so a class made here has one header even when that
// header is empty. The index test builds Gamma without this helper to get a class with no header
// at all.
DocClass plain_class(std::string name, std::vector<DocMember> members = {}, DocClassHeader header = {}) {
  return DocClass{std::move(name), {std::move(header)}, std::move(members)};
}

// Visibility must be set to public, because a private member gets no row on the page. The kind is
// left at its default, which the expected pages list under Fields.
DocMember field(std::string name, std::optional<std::string> type, std::optional<std::string> description = {}) {
  DocMember member;
  member.name = std::move(name);
  member.type_text = std::move(type);
  member.description = std::move(description);
  member.visibility = "public";
  return member;
}

// The kind decides the section and the separator: MethodKind gives `Button:Old` under Methods,
// FunctionKind gives `Util.Pack` under Functions.
DocMember method(std::string name, std::vector<DocParam> params, std::vector<DocReturn> returns = {},
                 DocMemberKind kind = DocMemberKind::MethodKind) {
  DocMember member;
  member.name = std::move(name);
  member.params = std::move(params);
  member.returns = std::move(returns);
  member.visibility = "public";
  member.kind = kind;
  return member;
}

// The page text leaves this parameter out of both the signature and the parameter table, so a
// method that has nothing else prints `Show()` and no table.
DocParam self_param(std::string class_name) { return DocParam{std::move(class_name), "self", {}}; }

// A bare bar would end the table cell, so both forms escape it. Plain text keeps its backticks and
// line breaks; a code cell is itself wrapped in backticks, so inner ones turn into single quotes.
TEST(MarkdownEscape, BarsInCellsAndBackticksInCodeCells) {
  EXPECT_EQ(escape_cell_text("a | b`c`\nd"), "a \\| b`c`\nd");
  EXPECT_EQ(escape_code_cell("string | `Frame`"), "string \\| 'Frame'");
}

struct PageCase {
  const char* what;
  DocClass doc_class;
  std::string page;
};

TEST(MarkdownPages, EachPageShape) {
  DocMember deprecated = method("Old", {self_param("Button"), DocParam{"number", "x", "The x"}});
  deprecated.deprecated = true;
  deprecated.description = "Use New instead.";
  DocMember struck = field("legacy", "number");
  struck.deprecated = true;
  DocMember multi_line = field("note", std::nullopt, "First line\nsecond | line with `code`");
  DocMember hidden = field("secret", "string");
  // The `Data` case passes this field in last, and its expected page has no row for it.
  hidden.visibility = "private";

  // Pages are compared whole, so blank lines count too. In the returns tables, one named return is
  // enough to add the Name column: `Pack` has `count` beside an unnamed return, whose name cell is
  // then an empty code span. With no names, as in `Show`, the column is absent. An unnamed
  // parameter prints as `...`, and a missing type prints as `any`.
  const std::vector<PageCase> cases = {
      {"no parents and no members: an empty page", plain_class("Empty"), ""},
      {"fields only, escaped, struck through and without a type",
       plain_class("Data", {field("kind", "string | `Frame`", "a | b `c`"), struck, multi_line, hidden}),
       "## Fields\n\n"
       "| Name | Type | Description |\n"
       "|------|------|-------------|\n"
       "| kind | `string \\| 'Frame'` | a \\| b `c` |\n"
       "| ~~legacy~~ | `number` |  |\n"
       "| note | `any` | First line\nsecond \\| line with `code` |\n"
       "\n"},
      {"a deprecated method with a described parameter",
       plain_class("Button", {deprecated}),
       "## Methods\n\n"
       "### ~~Old~~\n\n"
       "::: warning Deprecated\n:::\n\n"
       "```lua\nfunction Button:Old(x)\n```\n\n"
       "Use New instead.\n\n"
       "**Parameters:**\n\n"
       "| Name | Type | Description |\n"
       "|------|------|-------------|\n"
       "| `x` | `number` | The x |\n"
       "\n"},
      {"a method with only self and unnamed returns",
       plain_class("Button", {method("Show", {self_param("Button")},
                                     {DocReturn{"boolean", {}, "Shown"}, DocReturn{"number | nil", {}, {}}})}),
       "## Methods\n\n"
       "### Show\n\n"
       "```lua\nfunction Button:Show()\n  -> boolean, number | nil\n```\n\n"
       "**Returns:**\n\n"
       "| Type | Description |\n"
       "|------|-------------|\n"
       "| `boolean` | Shown |\n"
       "| `number \\| nil` |  |\n"
       "\n"},
      {"a function with an unnamed vararg and one named return beside an unnamed one",
       plain_class("Util", {method("Pack", {DocParam{"any", std::nullopt, {}}, DocParam{"string", "...", "rest"}},
                                   {DocReturn{"table", {}, {}}, DocReturn{"integer", "count", "How many"}},
                                   DocMemberKind::FunctionKind)}),
       "## Functions\n\n"
       "### Pack\n\n"
       "```lua\nfunction Util.Pack(..., ...)\n  -> table, integer\n```\n\n"
       "**Parameters:**\n\n"
       "| Name | Type | Description |\n"
       "|------|------|-------------|\n"
       "| `...` | `any` |  |\n"
       "| `...` | `string` | rest |\n"
       "\n"
       "**Returns:**\n\n"
       "| Name | Type | Description |\n"
       "|------|------|-------------|\n"
       "| `` | `table` |  |\n"
       "| `count` | `integer` | How many |\n"
       "\n"},
      {"parents: only listed classes are links; sections in the order fields, methods, functions",
       plain_class("Panel",
                   {method("Make", {}, {}, DocMemberKind::FunctionKind), field("width", "number"),
                    method("Hide", {self_param("Panel")})},
                   DocClassHeader{{"Mixin", "Frame"}, {}}),
       "Inherits: [Mixin](Mixin.md), Frame\n\n"
       "## Fields\n\n"
       "| Name | Type | Description |\n"
       "|------|------|-------------|\n"
       "| width | `number` |  |\n"
       "\n"
       "## Methods\n\n"
       "### Hide\n\n"
       "```lua\nfunction Panel:Hide()\n```\n\n"
       "## Functions\n\n"
       "### Make\n\n"
       "```lua\nfunction Panel.Make()\n```\n\n"},
  };
  // `Panel` inherits from `Mixin` and `Frame`; `Frame` is not in this list and so stays plain
  // text.
  const std::vector<std::string> linked = {"Mixin", "Panel"};
  for (const PageCase& c : cases) EXPECT_EQ(class_page_text(c.doc_class, linked), c.page) << c.what;
}

TEST(MarkdownPages, TheIndexWithAndWithoutClasses) {
  test::TempDir dir;
  ASSERT_TRUE(write_markdown_docs({}, dir.path()).ok());
  EXPECT_EQ(read_page(dir.path() / "index.md"), "# API Reference\n\nNo classes found.\n");
  // One entry means that the index was written and that nothing else, such as a temporary file,
  // stayed in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // The description cell takes the first line of the header text. Alpha's is cut before `\r\n`, so
  // no carriage return reaches the table, and Beta's bar is escaped.
  const std::vector<DocClass> classes = {
      plain_class("Alpha", {}, DocClassHeader{{}, "@see Beta\r\n@see Gamma"}),
      plain_class("Beta", {}, DocClassHeader{{}, "@see a|b"}),
      DocClass{"Gamma", {}, {}},
  };
  // The second argument lists the names that become links, separately from the classes that become
  // rows.
  EXPECT_EQ(index_page_text(classes, {"Alpha", "Beta", "Gamma"}),
            "# API Reference\n\n"
            "| Class | Description |\n"
            "|-------|-------------|\n"
            "| [Alpha](Alpha.md) | @see Beta |\n"
            "| [Beta](Beta.md) | @see a\\|b |\n"
            "| [Gamma](Gamma.md) |  |\n");
}

// Both pages go to `index.md`. The index is written after the class pages, so its text is what
// remains, and the class's row links to the index itself.
TEST(MarkdownPages, AClassNamedIndexIsReplacedByTheIndex) {
  test::TempDir dir;
  ASSERT_TRUE(write_markdown_docs({plain_class("index", {field("x", "number")})}, dir.path()).ok());
  EXPECT_EQ(read_page(dir.path() / "index.md"),
            "# API Reference\n\n| Class | Description |\n|-------|-------------|\n| [index](index.md) |  |\n");
}

TEST(MarkdownPages, NamesThatAreNoFileNamesGetNoPage) {
  // With `.md` added, 253 bytes become 256, one more than the 255 that common file systems allow
  // for a name; 252 bytes just fit.
  const std::string long_name(253, 'L');
  const std::string longest(252, 'K');
  // The literal `"a\x01" "b"` is split because `b` is a hex digit and would otherwise join the
  // escape. The explicit length 3 keeps the bytes from the NUL onward, which a plain C string
  // would drop.
  const std::vector<std::pair<std::string, bool>> names = {
      {"Frame", true}, {longest, true}, {"..x", true}, {"a\x01" "b", true},
      {"", false}, {".", false}, {"..", false}, {"../../x", false}, {"a\\b", false},
      {std::string("a\0b", 3), false}, {long_name, false}, {std::string(1 << 20, 'M'), false},
  };
  // The name is cut to 40 bytes in the failure text, as one of them is a megabyte long.
  for (const auto& [name, ok] : names) EXPECT_EQ(is_page_name(name), ok) << name.substr(0, 40);

  test::TempDir dir;
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  const std::vector<DocClass> classes = {
      plain_class("../../escaped", {field("x", "number")}),
      plain_class("Child", {}, DocClassHeader{{"../../escaped", long_name}, {}}),
      // 257 bytes: the two-byte character that crosses byte 256 is left out of the log line.
      plain_class(std::string(255, 'N') + "\xc3\xa9", {}),
  };
  testing::internal::CaptureStderr();
  // A skipped page is reported on stderr and does not make the run fail, hence both the captured
  // log and the ok result.
  ASSERT_TRUE(write_markdown_docs(classes, out).ok());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("orvane_ls::doc] skipped the page of class ../../escaped: its name is not a file name\n"),
            std::string::npos)
      << log;
  // The colon directly after the last `N` shows that no half of the two-byte character was left in
  // the line.
  EXPECT_NE(log.find("skipped the page of class " + std::string(255, 'N') + ": its name"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "..escaped.md"));
  EXPECT_FALSE(fs::exists(dir.path().parent_path().parent_path() / "escaped.md"));

  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(out)) files.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before the comparison with
  // the exact list.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"Child.md", "index.md"}));
  // Parents without a page are plain text here, and the long name appears in full: the shortening
  // applies to the log line.
  EXPECT_EQ(read_page(out / "Child.md"), "Inherits: ../../escaped, " + long_name + "\n\n");
  // Skipped classes keep their rows in the index, but without a link, since there is no page to
  // point at.
  EXPECT_EQ(read_page(out / "index.md"),
            "# API Reference\n\n| Class | Description |\n|-------|-------------|\n"
            "| ../../escaped |  |\n| [Child](Child.md) |  |\n| " + std::string(255, 'N') + "\xc3\xa9 |  |\n");
}

TEST(MarkdownPages, ControlBytesOfASkippedNameAreShownEscaped) {
  test::TempDir dir;
  testing::internal::CaptureStderr();
  // The slash is what gets this name skipped; a control byte alone does not, as `a\x01b` in the
  // name table shows.
  ASSERT_TRUE(write_markdown_docs({plain_class("a/\x1b[31m")}, dir.path()).ok());
  const std::string log = testing::internal::GetCapturedStderr();
  // The doubled backslash searches for the four visible characters `\x1b`, so the raw escape byte
  // must not have gone to the terminal.
  EXPECT_NE(log.find("skipped the page of class a/\\x1b[31m: its name is not a file name"), std::string::npos) << log;
}

TEST(MarkdownPages, ALinkOfAPageNameIsReplacedAndItsTargetKept) {
  test::TempDir dir;
  const fs::path outside = dir.write("outside/Frame.md", "keep me\n");
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  // Writing through this link would overwrite the file outside the output folder. The page has to
  // replace the link itself, which the next checks confirm from both ends.
  fs::create_symlink(outside, out / "Frame.md");
  ASSERT_TRUE(write_markdown_docs({plain_class("Frame", {field("x", "number")})}, out).ok());
  EXPECT_FALSE(fs::is_symlink(out / "Frame.md"));
  // `## Fields` and its line break are exactly ten bytes.
  EXPECT_EQ(read_page(out / "Frame.md").substr(0, 10), "## Fields\n");
  EXPECT_EQ(read_page(outside), "keep me\n");
}

TEST(MarkdownPages, TheFirstFailedWriteEndsTheRunAndEarlierPagesStay) {
  test::TempDir dir;
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  // A folder where the third page would go: the rename over it fails.
  fs::create_directories(out / "Charlie.md" / "inside");
  const std::vector<DocClass> classes = {plain_class("Alpha"), plain_class("Bravo"), plain_class("Charlie"),
                                         plain_class("Delta")};
  const auto written = write_markdown_docs(classes, out);
  ASSERT_FALSE(written.ok());
  // The failure names the page that could not be written, followed by a colon.
  EXPECT_NE(written.failure().message.find((out / "Charlie.md").string() + ": "), std::string::npos)
      << written.failure().message;
  EXPECT_TRUE(fs::exists(out / "Alpha.md"));
  EXPECT_TRUE(fs::exists(out / "Bravo.md"));
  // Pages are written in the order given, so Delta, which follows the failed page, was not
  // reached, and neither was the index.
  EXPECT_FALSE(fs::exists(out / "Delta.md"));
  EXPECT_FALSE(fs::exists(out / "index.md"));
  // No temporary file is left behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) ++entries;
  // The three are `Alpha.md`, `Bravo.md` and the `Charlie.md` folder; a leftover temporary file
  // would be a fourth.
  EXPECT_EQ(entries, 3u);
}

}  // namespace
}  // namespace orvane::doc

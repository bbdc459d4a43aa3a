// The widget enrichment over stub folders: the lines each page gives, the marks and
// overloads, the bytes written, and the counts of its log lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/wiki/widget_arg_groups.hpp"
#include "stub_gen/wiki/widget_enrichment.hpp"
#include "stub_gen/wiki/widget_method_stubs.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Runs the enrichment end to end: stub files are written to a temporary folder, scanned into
// WidgetMethodStub records, enriched from a map of wiki pages, and then compared as file text and
// captured log. The scan has to come first, because its records carry the file positions that the
// edits rely on. Most cases go through enrich_one_method, which builds a file around a single
// method and calls enrich_folder, while others call the page lookup or the argument splitter
// directly. Page maps are keyed by the link's page name without the API_ prefix that ends this
// constant.
const std::string ENRICH_LINK = "---[Documentation](https://warcraft.wiki.gg/wiki/API_";

std::string read_enriched_file(const fs::path& path) {
  // Binary mode keeps line ends as they are on disk, which the line-end test depends on. A file
  // that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Scans `folder` and enriches what it finds; the log text.
std::string enrich_folder(const fs::path& folder, const TextMap& pages, const TextMap& redirects = {}) {
  // The scan runs before the capture starts, so the returned log holds only what the enrichment
  // itself prints.
  const std::vector<WidgetMethodStub> methods = scan_widget_method_stubs({folder});
  ::testing::internal::CaptureStderr();
  enrich_widget_methods(methods, pages, redirects);
  return ::testing::internal::GetCapturedStderr();
}

// The stub of one method `Frame:{name}({params})` under its link and `doc` lines,
// enriched with `page`: the file's new text.
std::string enrich_one_method(const std::string& name, const std::string& params, const std::string& doc,
                              const std::string& page) {
  TempDir dir;
  // `doc` is pasted directly before the definition, so each of its lines must bring its own
  // newline. With name X, params unit and no doc, the file is the link line for Frame_X followed
  // by function Frame:X(unit) end.
  const fs::path file = dir.write("Widget/Frame.lua", ENRICH_LINK + "Frame_" + name + ")\n" + doc + "function Frame:" +
                                                          name + "(" + params + ") end\n");
  // The key must equal the page name that the scan takes from the link, or the method would count
  // as having no page.
  enrich_folder(dir.path(), {{"Frame_" + name, page}});
  return read_enriched_file(file);
}

TEST(WidgetEnrichment, EmptyListLogsOneLine) {
  ::testing::internal::CaptureStderr();
  // A page is supplied although no method asks for it, so the outcome depends on the empty method
  // list alone. The message replaces the usual Found line instead of preceding it.
  enrich_widget_methods({}, {{"Frame_Hide", "x"}}, {});
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("orvane_stub_gen::stub_gen::wiki]   No widget methods need wiki enrichment"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("Found"), std::string::npos) << log;
}

TEST(WidgetEnrichment, PageLookupTakesOneRedirectStep) {
  WidgetMethodStub method;
  method.page_name = "Frame_A";
  const TextMap pages{{"Frame_A", "own"}, {"Frame_T", "target"}};
  // A method's own page wins even when a redirect exists for its name.
  EXPECT_EQ(lookup_widget_page({{"Frame_A", "Frame_T"}}, pages, method), "own");
  method.page_name = "Frame_R";
  EXPECT_EQ(lookup_widget_page({{"Frame_R", "Frame_T"}}, pages, method), "target");
  // A redirect to a title without a page gives nothing; it does not fall back to some other text.
  EXPECT_EQ(lookup_widget_page({{"Frame_R", "Frame_Gone"}}, pages, method), std::nullopt);
  // Frame_R leads to Frame_A, and the lookup ends there with that page's text, although Frame_A
  // has a redirect of its own.
  EXPECT_EQ(lookup_widget_page({{"Frame_R", "Frame_A"}, {"Frame_A", "Frame_T"}}, pages, method), "own");
  EXPECT_EQ(lookup_widget_page({{"Frame_R", "Frame_T"}}, {}, method), std::nullopt);
}

TEST(WidgetEnrichment, AnnotationLinesFromThePage) {
  struct Case {
    const char* label;
    std::string params;
    std::string page;
    std::string inserted;
  };
  // Shared by several cases: `unit` is a plain string, while `count` is an optional number whose
  // question mark moves from the type to the name in a parameter line.
  const std::string args = "==Arguments==\n:;unit : {{apitype|string}}\n:;count : {{apitype|number?}}\n";
  // A luals block with tag lines replaces everything else on the page, and its code lines are
  // dropped. Otherwise parameters follow the order of the definition. Return names come from the
  // signature, or from a call line in the text when there is none. In the isOk, name, stuff case,
  // `name` takes string? from the page, isOk is guessed as boolean, and `stuff` gets no line
  // because neither source gives a type. A signature without an equals sign falls back to the
  // returns section, sorted by name, so alpha precedes zeta.
  const std::vector<Case> cases = {
      {"the luals block's lines only", "unit",
       "<!-- luals\n---@param unit UnitToken\nlocal x\n---@return boolean ok\n-->\n" + args,
       "---@param unit UnitToken\n---@return boolean ok\n"},
      {"a luals block without tag lines is ignored", "unit", "<!-- luals\nfunction X() end\n-->\n" + args,
       "---@param unit string\n"},
      {"a parameter the page lacks gets no line", "unit, other, count", args,
       "---@param unit string\n---@param count? number\n"},
      {"return names: the page's type, a guessed one, or none", "unit",
       "{{apisig|isOk, name, stuff = Frame:X(unit)}}\n" + args + "==Returns==\n:;name : {{apitype|string?}}\n",
       "---@param unit string\n---@return boolean isOk\n---@return string? name\n"},
      {"no = in the signature: the returns map in name order", "",
       "{{apisig|Frame:X()}}\n==Returns==\n:;zeta : number\n:;alpha : {{apitype|boolean}}\n",
       "---@return boolean alpha\n---@return number zeta\n"},
      {"{{=}} in the signature names returns", "",
       "{{apisig|hasIt {{=}} Frame:X()}}\n", "---@return boolean hasIt\n"},
      {"no signature: the call line, links and italics removed", "",
       "Usage:\n ''[[API Foo|isShown]]'', count = Frame:X()\n",
       "---@return boolean isShown\n---@return number count\n"},
      {"nowiki tags are removed first", "unit",
       "==Arguments==\n:;<nowiki>unit</nowiki> : {{apitype|string}}\n", "---@param unit string\n"},
  };
  for (const Case& c : cases) {
    // New lines belong between the link and the definition; `doc` is empty, so the scan sees an
    // unannotated method.
    EXPECT_EQ(enrich_one_method("X", c.params, "", c.page),
              ENRICH_LINK + "Frame_X)\n" + c.inserted + "function Frame:X(" + c.params + ") end\n")
        << c.label;
  }
}

TEST(WidgetEnrichment, LargeAndUnfinishedPages) {
  std::string long_page = "==Arguments==\n";
  // The method's only parameter is the last of the 10,000 entries, arg9999, so its type is found
  // only if the whole list is read.
  for (int i = 0; i < 10'000; ++i) long_page += ":;arg" + std::to_string(i) + " : {{apitype|number}}\n";
  std::string big_luals = "<!-- luals\n";
  while (big_luals.size() < 1'000'000) big_luals += "local filler = 1\n";
  const std::string stub = ENRICH_LINK + "Frame_X)\nfunction Frame:X(arg9999) end\n";
  EXPECT_EQ(enrich_one_method("X", "arg9999", "", long_page),
            ENRICH_LINK + "Frame_X)\n---@param arg9999 number\nfunction Frame:X(arg9999) end\n");
  // These pages must leave the stub byte for byte as it was: a luals block that never closes,
  // although a tag line follows its filler; a closed one without tag lines; a signature cut off
  // inside its call; a signature made of stray brackets; and a type template that is never closed.
  for (const std::string& page : {big_luals + "---@param arg9999 number\n", big_luals + "\n-->\n",
                                  std::string("{{apisig|ok = Frame:X(arg9999"), std::string("{{apisig|Frame:X([, [, ]]}}"),
                                  std::string("==Arguments==\r\n:;arg9999 : {{apitype|\r\n")}) {
    // Some pages exceed a megabyte, so a failure prints only the last 60 characters. The size test
    // keeps the unsigned subtraction from wrapping on shorter pages.
    EXPECT_EQ(enrich_one_method("X", "arg9999", "", page), stub) << page.substr(page.size() > 60 ? page.size() - 60 : 0);
  }
}

TEST(WidgetEnrichment, OptionalMarksNeedTheWikisExactParameterNames) {
  // The second line has a tab after the tag instead of a space. It gets no mark although the page
  // calls `relative` optional, and the tab survives in the output.
  const std::string doc = "---@param point string\n---@param\trelative string\n---@param x number the offset\n";
  const std::string page =
      "==Arguments==\n:;point : {{apitype|string}}\n:;relative : {{apitype|string?}}\n:;x : {{apitype|number?}}\n";
  // Only the x line changes: the question mark is added after the name, and the type and the
  // trailing description stay in place.
  EXPECT_EQ(enrich_one_method("S", "point, relative, x", doc, page),
            ENRICH_LINK + "Frame_S)\n---@param point string\n---@param\trelative string\n"
                          "---@param x? number the offset\nfunction Frame:S(point, relative, x) end\n");
  // The page now lists a fourth name, extra. That blocks the mark on x both when the method has
  // three parameters and when it has four, because the fourth is called y: an equal count is not
  // enough.
  for (const std::string params : {"point, relative, x", "point, relative, x, y"}) {
    EXPECT_EQ(enrich_one_method("S", params, doc, page + ":;extra : number\n"),
              ENRICH_LINK + "Frame_S)\n" + doc + "function Frame:S(" + params + ") end\n")
        << params;
  }
  // The reverse mismatch, four parameters against three on the page, blocks the marks as well.
  EXPECT_EQ(enrich_one_method("S", "point, relative, x, y", doc, page),
            ENRICH_LINK + "Frame_S)\n" + doc + "function Frame:S(point, relative, x, y) end\n");
}

TEST(WidgetEnrichment, ArgumentGroups) {
  struct Case {
    const char* text;
    std::vector<std::pair<bool, std::vector<std::string>>> groups;
  };
  // Outside brackets each name forms its own required group; inside, all names up to the matching
  // close share one optional group, nested brackets included. So a [, b [, c]] [, d, e] gives a,
  // then b with c, then d with e. Braces work like square brackets, a stray closing bracket is
  // ignored, and an unclosed one loses the names after it. Dots and non-ASCII letters stay part of
  // a name.
  const std::vector<Case> cases = {
      {"a [, b [, c]] [, d, e]", {{false, {"a"}}, {true, {"b", "c"}}, {true, {"d", "e"}}}},
      {"point, relativeTo.x {, ofs}", {{false, {"point"}}, {false, {"relativeTo.x"}}, {true, {"ofs"}}}},
      {"a ] b", {{false, {"a"}}, {false, {"b"}}}},
      {"a [, b", {{false, {"a"}}}},
      {"über, n2", {{false, {"über"}}, {false, {"n2"}}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<bool, std::vector<std::string>>> groups;
    // Pairs are used because they already have the equality and printing that EXPECT_EQ needs.
    for (const WidgetArgGroup& group : split_widget_arg_groups(c.text)) groups.emplace_back(group.optional, group.names);
    EXPECT_EQ(groups, c.groups) << c.text;
  }
}

TEST(WidgetEnrichment, SkippableArgumentOverloads) {
  const std::string doc = "---@param a string\n---@param b? number\n---@param c number\n---@param d number\n"
                          "---@return boolean ok\n---@return string? name\n";
  // No type here carries a question mark, so the optional-mark step has nothing to change, and a
  // difference from the input can come only from the overload step.
  const std::string types = "==Arguments==\n:;a : string\n:;b : number\n:;c : number\n:;d : number\n";
  const std::string head = ENRICH_LINK + "Frame_O)\n" + doc;
  const std::string tail = "function Frame:O(a, b, c, d) end\n";
  struct Case {
    const char* label;
    std::string doc;
    std::string page;
    std::string text;
  };
  // An overload leaves out one optional group that has another group after it. For a [, b] [, c]
  // [, d], leaving out b gives a, c?, d? and leaving out c gives a, b?, d?. The last group needs
  // no overload, since a call can simply stop before it. Overloads repeat the annotated return
  // types without their names. They are added only when the signature's names equal the annotated
  // ones and no overload is present yet.
  const std::vector<Case> cases = {
      {"the middle group left out", doc, "{{apisig|ok, name = Frame:O(a [, b [, c]] [, d])}}\n" + types,
       head + "---@overload fun(self, a: string, d?: number): boolean, string?\n" + tail},
      {"two middle groups", doc, "{{apisig|Frame:O(a [, b] [, c] [, d])}}\n" + types,
       head + "---@overload fun(self, a: string, c?: number, d?: number): boolean, string?\n"
              "---@overload fun(self, a: string, b?: number, d?: number): boolean, string?\n" + tail},
      {"only the last group is optional", doc, "{{apisig|Frame:O(a, b, c [, d])}}\n" + types, head + tail},
      {"an unclosed bracket drops its group", doc, "{{apisig|Frame:O(a [, b], c [, d)}}\n" + types, head + tail},
      {"names that differ from the annotations", doc, "{{apisig|Frame:O(a [, x], c, d)}}\n" + types, head + tail},
      {"an overload already there", doc + "---@overload fun(self)\n", "{{apisig|Frame:O(a [, b], c, d)}}\n" + types,
       head + "---@overload fun(self)\n" + tail},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(enrich_one_method("O", "a, b, c, d", c.doc, c.page), c.text) << c.label;
  }
}

TEST(WidgetEnrichment, TwoLinksOfOneDefinitionEditItOnce) {
  TempDir dir;
  // The scan yields one method for each link, and both records point to the same definition line.
  const fs::path file = dir.write("Widget/Frame.lua", ENRICH_LINK + "Frame_A)\n" + ENRICH_LINK +
                                                          "Frame_B)\nfunction Frame:A(unit) end\n");
  const std::string page = "==Arguments==\n:;unit : {{apitype|string}}\n";
  const std::string log = enrich_folder(dir.path(), {{"Frame_A", page}, {"Frame_B", page}});
  // The parameter line appears once, under the first link, although the log still counts both
  // methods.
  EXPECT_EQ(read_enriched_file(file),
            ENRICH_LINK + "Frame_A)\n---@param unit string\n" + ENRICH_LINK + "Frame_B)\nfunction Frame:A(unit) end\n");
  EXPECT_NE(log.find("  Enriched 2 widget methods with wiki annotations"), std::string::npos) << log;
}

TEST(WidgetEnrichment, LineEndsAndASecondRunAddsNothing) {
  TempDir dir;
  // The input uses CRLF line ends and has no newline after its last line; the rewritten file uses
  // plain newlines throughout and ends with one.
  const fs::path file = dir.write(
      "Widget/Frame.lua", ENRICH_LINK + "Frame_A)\r\nfunction Frame:A(unit) end\r\n\r\n" + ENRICH_LINK +
                              "Frame_S)\r\n---@param a string\r\n---@param b number\r\n---@param c number\r\n"
                              "function Frame:S(a, b, c) end");
  const TextMap pages{{"Frame_A", "==Arguments==\n:;unit : {{apitype|string}}\n"},
                      {"Frame_S", "{{apisig|Frame:S(a [, b], c)}}\n==Arguments==\n:;a : string\n"
                                  ":;b : {{apitype|number?}}\n:;c : number\n"}};
  enrich_folder(dir.path(), pages);
  const std::string once = read_enriched_file(file);
  // Frame_S needs two edits in one block: b gains its mark, and an overload without b is added.
  // That overload has no return part because the method has no return annotation.
  EXPECT_EQ(once, ENRICH_LINK + "Frame_A)\n---@param unit string\nfunction Frame:A(unit) end\n\n" + ENRICH_LINK +
                      "Frame_S)\n---@param a string\n---@param b? number\n---@param c number\n"
                      "---@overload fun(self, a: string, c: number)\nfunction Frame:S(a, b, c) end\n");
  const std::string log = enrich_folder(dir.path(), pages);
  EXPECT_EQ(read_enriched_file(file), once);
  // After the first run Frame_A has a required parameter and so no longer counts as needing
  // enrichment. Frame_S is scanned again, but its mark and overload are already there, so the
  // bytes stay the same.
  EXPECT_NE(log.find("  Found 0 widget methods needing wiki enrichment"), std::string::npos) << log;
}

TEST(WidgetEnrichment, FilesThatChangedOrCannotBeWrittenAreLeftAsTheyWere) {
  TempDir dir;
  const std::string method = ENRICH_LINK + "Frame_A)\nfunction Frame:A(unit) end\n";
  const fs::path changed = dir.write("Widget/Changed.lua", "\n\n\n" + method);
  const fs::path blocked = dir.write("Widget/Blocked.lua", method);
  const fs::path written = dir.write("Widget/Written.lua", method);
  const std::vector<WidgetMethodStub> methods = scan_widget_method_stubs({dir.path()});
  ASSERT_EQ(methods.size(), 3u);
  // Rewriting the file without those newlines makes the recorded positions stale. The enrichment
  // has to notice this, or it would edit at the wrong place.
  dir.write("Widget/Changed.lua", method);
  // the temporary file the replacement writes first cannot be created
  fs::create_directory(dir.path() / "Widget" / (".Blocked.lua.tmp-" + std::to_string(::getpid())));
  ::testing::internal::CaptureStderr();
  // All three files link to the same page name, so a single page serves them, and only the state
  // of each file decides its outcome.
  enrich_widget_methods(methods, {{"Frame_A", "==Arguments==\n:;unit : {{apitype|string}}\n"}}, {});
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_enriched_file(changed), method);
  EXPECT_EQ(read_enriched_file(blocked), method);
  // The two failures do not stop the third file from being written.
  EXPECT_EQ(read_enriched_file(written), ENRICH_LINK + "Frame_A)\n---@param unit string\nfunction Frame:A(unit) end\n");
  EXPECT_NE(log.find("Failed to write enriched widget stubs to " + changed.string() +
                     ": the file changed since it was scanned"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Failed to write enriched widget stubs to " + blocked.string() + ": Is a directory"),
            std::string::npos)
      << log;
}

// Over a copy of the shared set's Core folder: pages for a few of its methods,
// the counts of the log lines adding up, and nothing more on a second run.
TEST(WidgetEnrichment, OverTheSharedAnnotationSetsCore) {
  const fs::path core = fs::path(ORVANE_SOURCE_DIR) / "../shared/data/annotations/Annotations/Core";
  ASSERT_TRUE(fs::is_directory(core / "Widget"))
      << "the shared annotation set is missing: expected ../shared/data/annotations/ beside the project root";
  TempDir dir;
  // Enrichment rewrites files in place, so it works on a copy and leaves the shared set untouched.
  copy_dir_recursive(core, dir.path() / "Core");
  const std::vector<WidgetMethodStub> methods = scan_widget_method_stubs({dir.path() / "Core"});
  std::size_t needing = 0;
  TextMap pages;
  for (const WidgetMethodStub& method : methods) {
    // Methods with required parameters are annotated already. They take part in the scan but not
    // in the Found count, so they must not advance `needing`.
    if (!method.required_params.empty()) continue;
    // every third unannotated method gets a page with types, every third one without
    if (needing % 3 == 0) pages[method.page_name] = "{{apisig|shown = X:Y()}}\n==Returns==\n:;shown : boolean\n";
    if (needing % 3 == 1) pages[method.page_name] = "No types here.";
    ++needing;
  }
  ASSERT_GT(needing, 0u);
  std::string log = enrich_folder(dir.path() / "Core", pages);
  EXPECT_NE(log.find("  Found " + std::to_string(needing) + " widget methods needing wiki enrichment"),
            std::string::npos)
      << log;
  // Rounding up matches the order in which pages were handed out. With 7 methods, indexes 0, 3 and
  // 6 get types (9 / 3 = 3), indexes 1 and 4 get a page without types (8 / 3 = 2), and the
  // remaining 2 have no page.
  const std::size_t enriched = (needing + 2) / 3;
  const std::size_t no_types = (needing + 1) / 3;
  EXPECT_NE(log.find("  Skipped: " + std::to_string(needing - enriched - no_types) + " no wiki page, " +
                     std::to_string(no_types) + " page but no parseable types"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("  Enriched " + std::to_string(enriched) + " widget methods with wiki annotations"),
            std::string::npos)
      << log;

  log = enrich_folder(dir.path() / "Core", pages);
  // Enriched methods now carry only a return line, and the scan yields nothing for those. With 7
  // methods and 3 enriched, the second run finds 4.
  EXPECT_NE(log.find("  Found " + std::to_string(needing - enriched) + " widget methods needing wiki enrichment"),
            std::string::npos)
      << log;
  // The remaining methods have either no page or one without types, so another run cannot add
  // anything.
  EXPECT_NE(log.find("  Enriched 0 widget methods"), std::string::npos) << log;
}

}  // namespace
}  // namespace orvane::stub_gen

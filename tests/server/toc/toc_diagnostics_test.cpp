// The TOC checks: each check on small manifests, their order, and the file lookups.
#include "server/toc/toc_diagnostics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace orvane::server::toc {
namespace {

using engine::config::parse_toc;

// "code@covered text" per record, in order.
std::vector<std::string> checked(const std::string& text, const std::filesystem::path& folder = {}) {
  // Slices the source text with each record's start and end, a half-open byte range, so the cases
  // check the position of a record as well as its code.
  std::vector<std::string> out;
  for (const auto& d : toc_diagnostics(parse_toc(text), folder)) {
    out.push_back(std::string(d.code) + "@" + text.substr(d.start, d.end - d.start));
  }
  return out;
}

using Found = std::vector<std::string>;
// Nothing follows the @ because this record covers no text: its start equals its end.
constexpr const char* kMissing = "toc-missing-interface@";

// Records are grouped by check, not by line: in the missing-colon case both unknown headers come
// before the invalid values. A repeated header is reported from its second occurrence on, so three
// OptionalDeps lines give two records. A bad interface list gives one record over the whole list,
// however many entries are wrong, and 4294967296 is one more than an unsigned 32-bit number can
// hold.
TEST(TocDiagnostics, EachCheck) {
  struct Case {
    const char* what;
    std::string text;
    Found found;
  };
  const Case cases[] = {
      {"flavor Interface alone is still missing, and its list is checked",
       "## Interface-Classic: 11503, x\n", {kMissing, "toc-invalid-interface@11503, x"}},
      {"interface in any case; a second one is a duplicate",
       "## interface: 110002\n## INTERFACE: 110002\n", {"toc-duplicate-header@INTERFACE"}},
      {"repeatable headers and aliases",
       "## Interface: 1\n## Dependencies: A\n## RequiredDeps: B\n## Dependencies: C\n## OptionalDeps: D\n"
       "## OptionalDeps: E\n## OptionalDeps: F\n",
       {"toc-duplicate-header@OptionalDeps", "toc-duplicate-header@OptionalDeps"}},
      {"custom, localized and unknown keys",
       "## Interface: 1\n## X-Site: a\n## x-Other: b\n## Title-deDE: c\n## Title-de: d\n## Colour: e\n",
       {"toc-unknown-header@Title-de", "toc-unknown-header@Colour"}},
      {"interface lists: blanks, trailing comma, placeholders, words, overflow",
       "## Interface: 110002, 11503,\n## Interface-Mists: @toc-version@, +50500\n## Interface-Cata: 1, word, x\n"
       "## Interface-Wrath: 4294967296\n## Interface-Vanilla: -1\n",
       {"toc-invalid-interface@1, word, x", "toc-invalid-interface@4294967296", "toc-invalid-interface@-1"}},
      {"game types: case-sensitive values, only the first unknown, tokens on file lines; the header repeats",
       "## Interface: 1\n## AllowLoadGameType: mainline, classic\n## AllowLoadGameType: Mainline\n"
       "## excludeloadgametype: foo bar\n[AllowLoadGameType mainline]\n",
       {"toc-invalid-value@Mainline", "toc-invalid-value@foo bar"}},
      {"missing colons: known keys, Interface keys, keys with a blank, empty values",
       "## Interface: 1\n## Title\n## Interface-Cata\n## My Key\n## Lonely\n## Author:   \n",
       {"toc-unknown-header@My Key", "toc-unknown-header@Lonely", "toc-invalid-value@## Title",
        "toc-invalid-value@## Interface-Cata", "toc-invalid-value@## My Key", "toc-invalid-value@## Author:   "}},
      {"a text without headers", "", {kMissing}},
  };
  // Whole lists are compared, so an extra record or a changed order fails as well as a missing
  // one.
  for (const auto& c : cases) EXPECT_EQ(checked(c.text), c.found) << c.what;
}

TEST(TocDiagnostics, ChecksComeInTheirOrder) {
  const std::string text = "## Title\n## Title: t\n## Oops: 1\n## Interface-Cata: x\nmissing.lua\n## AllowLoadGameType: z\n";
  // The first line, without a colon, is reported last, yet it still counts as the first Title and
  // makes the second a duplicate. Interface-Cata does not stand in for the plain Interface header,
  // so the missing record leads.
  EXPECT_EQ(checked(text, "/nonexistent-folder"),
            (Found{kMissing, "toc-duplicate-header@Title", "toc-unknown-header@Oops", "toc-invalid-interface@x",
                   "toc-nonexistent-file@missing.lua", "toc-invalid-value@z", "toc-invalid-value@## Title"}));
}

TEST(TocDiagnostics, FileLinesAgainstTheFolder) {
  test::TempDir dir;
  dir.write("Core.lua", "");
  dir.write("Sub/UI.xml", "");
  // Sub is a folder and gives no record, so the lookup asks for existence, not for a regular file.
  // Paths with [TextLocale] or [Family] give none either, although no such file was written.
  const std::string text =
      "## Interface: 110002\nCore.lua\nSub\\UI.xml\nSub\nGone.lua\nLocale\\[TextLocale].lua\n[Family]\\x.lua\n"
      "[AllowLoadGameType mainline] Missing.lua\n" +
      (dir.path() / "Core.lua").string() + "\n//server/share/Core.lua\n\\\\server\\share\\Core.lua\n";
  // The absolute path to Core.lua is accepted because the file is there. The two server paths are
  // reported although they end in the same name, so they are not matched against the folder's own
  // Core.lua.
  EXPECT_EQ(checked(text, dir.path()),
            (Found{"toc-nonexistent-file@Gone.lua", "toc-nonexistent-file@Missing.lua",
                   "toc-nonexistent-file@//server/share/Core.lua", "toc-nonexistent-file@\\\\server\\share\\Core.lua"}));
}

TEST(TocDiagnostics, MessagesAndSeverities) {
  const auto found = toc_diagnostics(parse_toc("## Interface: v1\n## Foo: 1\n## AllowLoadGameType: nope\n"), {});
  // The indexing below needs three records, so a wrong count must stop the test here. Foo comes
  // first although Interface stands above it, because unknown headers are reported before
  // interface values.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].message, "Unknown TOC field `Foo`. Use `X-Foo` prefix for custom fields.");
  EXPECT_EQ(found[0].severity, TocSeverity::Hint);
  EXPECT_EQ(found[1].message, "Invalid interface version `v1`. Expected a numeric value (e.g. `110002`).");
  EXPECT_EQ(found[1].severity, TocSeverity::Error);
  EXPECT_EQ(found[2].message,
            "Unknown game type `nope`. Known values: mainline, standard, camelot, forever, classic, vanilla, cata, "
            "wrath, tbc, mists, plunderstorm, wowhack.");
  EXPECT_EQ(found[2].severity, TocSeverity::Warning);
  const auto missing = toc_diagnostics(parse_toc("## Title: x\n"), {});
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].message, "Missing required `## Interface:` field.");
}

// Covers a lone carriage return, bytes that are not UTF-8, an unclosed and an empty bracket, and a
// header with no key. Only the absence of an exception is checked, not the records.
TEST(TocDiagnostics, AnyBytesNeverFail) {
  std::string text = "## Interface: 1\r\n## Title: a\rb\n\xFF\xFE z\n[unclosed\n[]\n## : \n";
  // This becomes a file line far longer than common file systems accept as a name, so its lookup
  // can fail with an error other than "not found", which must not surface as an exception. The
  // folder argument is what makes that lookup happen.
  text += std::string(100'000, 'x') + "\n";
  EXPECT_NO_THROW(toc_diagnostics(parse_toc(text), "/nonexistent-folder"));
}

}  // namespace
}  // namespace orvane::server::toc

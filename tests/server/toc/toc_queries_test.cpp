// TOC hover texts, completion lists on temporary folders, and file-line definitions.
#include "server/toc/toc_queries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace orvane::server::toc {
namespace {

using engine::config::parse_toc;

// The text with its one "|" removed, and the offset where it stood.
struct Cursor {
  std::string text;
  syntax::TextSize offset;
};
// The marked text must hold a bar: if find gives npos, bar + 1 wraps to 0 and the text comes out
// twice. Only the first bar is cut, so "11|503" gives "11503" and offset 2.
Cursor at_bar(std::string_view marked) {
  const std::size_t bar = marked.find('|');
  return {std::string(marked.substr(0, bar)) + std::string(marked.substr(bar + 1)),
          static_cast<syntax::TextSize>(bar)};
}

// Content and description are joined with " / " so that one string per row can be compared. An
// expected text without that separator stands for a hover that has no description.
std::optional<std::string> hover_text(std::string_view marked) {
  const Cursor c = at_bar(marked);
  const auto h = toc_hover(parse_toc(c.text), c.offset);
  if (!h) return std::nullopt;
  return h->description ? h->content + " / " + *h->description : h->content;
}

TEST(TocHover, KeysValuesAndFileLines) {
  struct Case {
    const char* marked;
    std::optional<std::string> hover;
  };
  // An alias key is answered under its main name, so RequiredDeps shows Dependencies. On a value
  // the whole list is explained, not just the item under the bar: 99999 has no release and keeps a
  // bare row, while the game type "word" gets no row. The sign of +40400 stays in the text
  // although the release found is that of 40400.
  const Case cases[] = {
      {"## Required|Deps: A\n", "## Dependencies / Comma-separated list of addon names that must be loaded before this addon. The addon will not load if any "
       "dependency is missing or disabled."},
      {"## RequiredDeps|: A\n", "## Dependencies / Comma-separated list of addon names that must be loaded before this addon. The addon will not load if any "
       "dependency is missing or disabled."},
      {"## X-Site|: a\n",
       "## X-Site (custom field) / Custom addon-specific metadata field. The `X-` prefix indicates a non-standard "
       "extension."},
      {"## Title-de|DE: a\n",
       "## Title-deDE (localized) / Locale-specific override. Displayed when the client's locale matches the suffix."},
      {"## Unknown|: a\n", std::nullopt},
      {"## Interface: 110002, 11|503\n", "`110002` \u2014 The War Within 11.0.x  \n`11503` \u2014 Classic Era 1.15.x"},
      {"## Interface: 1101|00, 99999, +40400\n",
       "`110100` \u2014 The War Within 11.1.0  \n`99999`  \n`+40400` \u2014 Cataclysm Classic 4.4.0"},
      {"## Interface-Cata: @ver|sion@\n", std::nullopt},
      {"## AllowLoadGameType: mainline, wor|d\n", "`mainline` \u2014 Retail and Forever"},
      {"## Title: Some|thing\n", std::nullopt},
      {"[Family]\\Fi|le.lua [AllowLoadTextLocale enUS]\n",
       "`[Family]`: Path variable that expands to the game family subdirectory.\n\n`[AllowLoadTextLocale]`: "
       "Restricts this file to specific client text locales (comma-separated, e.g. enUS, frFR).\n\nFile: `\\File.lua`"},
      {"# a comment|\n", std::nullopt},
      {"## Title\n|\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(hover_text(c.marked), c.hover) << c.marked;
}

TEST(TocHover, ReleaseNames) {
  // The number reads as major * 10000 + minor * 100 + patch, so 40401 is 4.4.1. A patch without
  // its own name falls back to the minor line with an "x", and 120200, which is 12.2.0, has no
  // line to fall back to.
  EXPECT_EQ(interface_release_name(40400), "Cataclysm Classic 4.4.0");
  EXPECT_EQ(interface_release_name(40401), "Cataclysm Classic 4.4.x");
  EXPECT_EQ(interface_release_name(120199), "Midnight 12.1.x");
  EXPECT_EQ(interface_release_name(120200), std::nullopt);
  EXPECT_EQ(interface_release_name(0), std::nullopt);
  // 4294967296 is 2^32, one more than 32 unsigned bits hold, so nothing is described. One less
  // still fits: it has no release name, but it is echoed without the blanks around it.
  EXPECT_EQ(describe_interface_version(" 4294967296 "), std::nullopt);
  EXPECT_EQ(describe_interface_version(" 4294967295 "), "`4294967295`");
}

std::vector<std::string> labels(const std::vector<TocCompletionItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.label + (i.detail ? " (" + *i.detail + ")" : ""));
  return out;
}

std::vector<std::string> complete(std::string_view marked, const std::optional<std::filesystem::path>& folder) {
  const Cursor c = at_bar(marked);
  return labels(toc_completion(parse_toc(c.text), c.text, c.offset, folder));
}

using Labels = std::vector<std::string>;

TEST(TocCompletion, HeaderNamesAndValues) {
  const Cursor c = at_bar("## Interface: 1\n## Title: x\n## Dependencies: A\n## |\n");
  const auto items = toc_completion(parse_toc(c.text), c.text, c.offset, std::nullopt);
  const auto names = labels(items);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Title"), 0);
  // Dependencies is offered again although the file already has it. Title and Interface are not,
  // which is why Notes comes first.
  EXPECT_EQ(std::count(names.begin(), names.end(), "Dependencies"), 1);
  EXPECT_EQ(names.front(), "Notes");
  const auto fresh = toc_completion(parse_toc("## \n"), "## \n", 3, std::nullopt);
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(fresh[0], (TocCompletionItem{"Interface", "(required)", "Interface: ", std::nullopt}));

  const std::optional<std::filesystem::path> none;
  EXPECT_EQ(complete("## LoadOnDemand: |\n", none), (Labels{"1 (Enabled)", "0 (Disabled)"}));
  // The key is matched without regard to case.
  EXPECT_EQ(complete("## defaultstate: |\n", none), (Labels{"enabled", "disabled"}));
  EXPECT_EQ(complete("## Title: |\n", none), Labels{});
  // The bar stands directly behind the colon, ahead of the blanks. No values are offered there,
  // although the same key has two of them one blank further on.
  EXPECT_EQ(complete("## LoadOnDemand:|  \n", none), Labels{});
  EXPECT_EQ(complete("## ExcludeLoadGameType: |\n", none).size(), 12u);
  EXPECT_EQ(complete("# comment |\n", none), Labels{});
}

TEST(TocCompletion, FilePaths) {
  test::TempDir dir;
  dir.write("Core.lua", "");
  dir.write("Frames.XML", "");
  dir.write("notes.txt", "");
  // To std::filesystem a name such as ".lua" is all stem and has no extension, so it must be
  // missing from the lists below just like notes.txt.
  dir.write(".lua", "");
  dir.write("Modules/Bags.lua", "");
  dir.write("Locales/enUS.lua", "");
  const std::filesystem::path folder = dir.path();
  // Slashes win in this file: folders end with "/".
  EXPECT_EQ(complete("a/b.lua\nc/d.lua\n|\n", folder),
            (Labels{"Core.lua (.lua file)", "Frames.XML (.xml file)", "Locales/ (Directory)", "Modules/ (Directory)"}));
  // The label repeats the folder part as it was typed, with its backslash.
  EXPECT_EQ(complete("Modules\\|\n", folder), (Labels{"Modules\\Bags.lua (.lua file)"}));
  // Behind the closing bracket the four entries of the root folder are expected; inside the
  // brackets, as in the next check, there are none.
  EXPECT_EQ(complete("[Family]|\n", folder).size(), 4u);
  EXPECT_EQ(complete("[Fam|ily]\n", folder), Labels{});
  EXPECT_EQ(complete("Core.lua|\n", std::nullopt), Labels{});
  EXPECT_EQ(complete("Missing\\|\n", folder), Labels{});
  // Joining an absolute path to a folder with std::filesystem drops the folder, so a share path
  // would lead out of it. Both slash styles must give an empty list.
  EXPECT_EQ(complete("//server/share/|\n", folder), Labels{});
  EXPECT_EQ(complete("\\\\server\\share\\|\n", folder), Labels{});

  const Cursor c = at_bar("Modules/B|\n");
  const auto items = toc_completion(parse_toc(c.text), c.text, c.offset, folder);
  ASSERT_EQ(items.size(), 1u);
  // The range covers the whole typed path, the 9 characters of "Modules/B", because the label
  // holds the folder part too.
  EXPECT_EQ(items[0].replace_range, (std::pair<syntax::TextSize, syntax::TextSize>{0, 9}));
}

TEST(TocDefinition, FileLines) {
  test::TempDir dir;
  dir.write("Core.lua", "");
  const std::filesystem::path folder = dir.path();
  // The lines start at offsets 0, 16, 25, 41 and 50. So 17 lies in Core.lua, 3 in the header, 27
  // in the [Game] path, 45 in Gone.lua, which is not on disk, and 55 in the share path; 100000 is
  // past the end.
  const auto toc = parse_toc("## Interface: 1\nCore.lua\n[Game]\\Core.lua\nGone.lua\n//host/share/Core.lua\n");
  EXPECT_EQ(toc_definition(toc, 17, folder), folder / "Core.lua");
  EXPECT_EQ(toc_definition(toc, 3, folder), std::nullopt);
  EXPECT_EQ(toc_definition(toc, 27, folder), std::nullopt);
  EXPECT_EQ(toc_definition(toc, 45, folder), std::nullopt);
  EXPECT_EQ(toc_definition(toc, 55, folder), std::nullopt);
  EXPECT_EQ(toc_definition(toc, 100000, folder), std::nullopt);
}

}  // namespace
}  // namespace orvane::server::toc

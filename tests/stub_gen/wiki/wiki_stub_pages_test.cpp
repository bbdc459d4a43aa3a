// The stand-in export's wiki pages through the wiki writers, as a regeneration uses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stub_gen/shared_pieces.hpp"
#include "stub_gen/wiki/overload_insertion.hpp"
#include "stub_gen/wiki/wiki_globals.hpp"
#include "stub_gen/wiki/wiki_overloads.hpp"
#include "stub_source_stand_ins/wiki_stub_pages.hpp"
#include "syntax/parser.hpp"

namespace orvane::stub_gen {
namespace {

struct StandInWiki {
  WikiPages pages;
  std::vector<std::string> names;
};

StandInWiki stand_in_wiki() {
  StandInWiki wiki;
  for (const auto& [title, text] : stand_ins::wiki_stub_pages()) {
    // Drops the four characters of "API ", so "API Foo Bar" becomes Foo_Bar. A title shorter than
    // four characters would throw here.
    std::string name = title.substr(4);
    std::replace(name.begin(), name.end(), ' ', '_');
    std::string full = title;
    std::replace(full.begin(), full.end(), ' ', '_');
    // emplace keeps the first page of a name, while `names` below would still list a repeated name
    // twice.
    wiki.pages.pages.emplace(name, text);
    wiki.pages.titles.emplace(name, full);
    wiki.names.push_back(name);
  }
  return wiki;
}

// Reads the shared annotation file relative to the source folder. A missing file gives an empty
// string, which then shows up as a failed search in the test.
std::string shared_wiki_lua() {
  const std::filesystem::path path = std::filesystem::path(ORVANE_SOURCE_DIR) / ".." / "shared" / "data" /
                                     "annotations" / "Annotations" / "Core" / "Data" / "Wiki.lua";
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WikiStubPages, StandInPagesGiveParsingStubsAndTheVendorCreateFrame) {
  StandInWiki wiki = stand_in_wiki();
  const auto subpages = split_wiki_subpage_names(wiki.names);
  ASSERT_EQ(subpages.size(), 1u);
  ::testing::internal::CaptureStderr();
  std::string globals = render_wiki_globals(wiki.names, wiki.pages.pages, wiki.pages.redirects, wiki.pages.titles);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("  Wiki stubs: 5 documented, 1 undocumented"), std::string::npos) << log;

  // The generated declaration is the vendor file's own, link line included.
  const std::string vendor = shared_wiki_lua();
  const std::size_t start = vendor.find("---[Documentation](https://warcraft.wiki.gg/wiki/API_CreateFrame)\n");
  ASSERT_NE(start, std::string::npos);
  // Searched from `start`, so this is the end of that same one-line function and not of an earlier
  // one.
  const std::size_t end = vendor.find(" end\n", start);
  ASSERT_NE(end, std::string::npos);
  // " end\n" is five characters long, so the cut runs from the link line through the line break
  // after `end`. The leading line break makes the match begin at the start of a line.
  EXPECT_NE(globals.find("\n" + vendor.substr(start, end + 5 - start)), std::string::npos) << globals;

  const WikiOverloads overloads =
      parse_wiki_overloads(subpages, wiki.pages.pages, wiki.pages.redirects, wiki.pages.titles);
  // Must stop the test on failure, because the next line dereferences begin().
  ASSERT_EQ(overloads.size(), 1u);
  const auto& [base, lines] = *overloads.begin();
  EXPECT_EQ(lines, std::vector<std::string>{"---@overload fun(unit: string, index: number): number"});
  std::optional<std::string> inserted = insert_stub_overloads(globals, base, lines);
  ASSERT_TRUE(inserted);
  // The overload line must stand directly above its function, since annotations apply to the
  // declaration that follows them.
  EXPECT_NE(inserted->find(lines.front() + "\nfunction " + base + "(unit, showServer) end\n"), std::string::npos);
  // Parsed after the insertion, so this covers the rendered globals and the added line together.
  EXPECT_TRUE(syntax::parser::parse(*inserted).errors().empty()) << *inserted;
}

}  // namespace
}  // namespace orvane::stub_gen

// The export document read by text search: element texts, attribute values, the four
// entities, the cache key, and the join and cut of batch replies.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "stub_gen/sources/wiki_export_cache.hpp"
#include "stub_gen/sources/wiki_export_fields.hpp"
#include "stub_gen/sources/wiki_pages.hpp"

namespace orvane::stub_gen {
namespace {

TEST(WikiExportFields, DecodesTheFourEntitiesOnceWithTheAmpersandLast) {
  const std::pair<const char*, const char*> cases[] = {
      {"a &lt;b&gt; &amp;amp; c", "a <b> &amp; c"},
      {"&amp;lt; &amp;quot;", "&lt; &quot;"},
      {"say &quot;hi&quot;", "say \"hi\""},
      {"&apos; &#39; &#x26; &nbsp;", "&apos; &#39; &#x26; &nbsp;"},
      {"&&lt;&amp&gt", "&<&amp&gt"},
      {"trailing &", "trailing &"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(decode_html_entities(text), expected) << text;
}

TEST(WikiExportFields, ElementTextIsCutAtTheFirstDelimiters) {
  struct Case {
    const char* xml;
    const char* tag;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"<text bytes=\"5\" xml:space=\"preserve\">a &amp; b</text>", "text", "a & b"},
      {"<title>One</title><title>Two</title>", "title", "One"},
      // The opening text also matches a longer tag name.
      {"<textual>x</text>", "text", "x"},
      // A self-closing element reads up to a later closing tag of that name, or gives nothing.
      {"<text bytes=\"0\" /><p/><text>later</text>", "text", "<p/><text>later"},
      {"<text bytes=\"0\" />", "text", std::nullopt},
      {"<text>never closed", "text", std::nullopt},
      {"<text", "text", std::nullopt},
      {"no element here", "text", std::nullopt},
      {"<title></title>", "title", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(wiki_export_element_text(c.xml, c.tag), c.expected) << c.xml;
}

TEST(WikiExportFields, AttributeIsReadInsideTheFirstOpeningTagOnly) {
  struct Case {
    const char* xml;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"<redirect title=\"API Bar\" />", "API Bar"},
      {"<redirect title=\"A &amp; &quot;B&quot;\" />", "A & \"B\""},
      // The first occurrence wins, inside a longer attribute name too.
      {"<redirect subtitle=\"sub\" title=\"main\" />", "sub"},
      // A ">" inside the value ends the opening tag early: no closing quote within it.
      {"<redirect title=\"a>b\" />", std::nullopt},
      {"<redirect />", std::nullopt},
      {"<redirect title=\"open", std::nullopt},
      {"<redirect title='single' />", std::nullopt},
      {"<page><title>x</title></page> title=\"outside\"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(wiki_export_attribute(c.xml, "redirect", "title"), c.expected) << c.xml;
}

TEST(WikiCacheKey, DependsOnTheSetOfNamesOnly) {
  EXPECT_EQ(wiki_cache_key({}), 0x8d1ace904a398d17u);
  EXPECT_EQ(wiki_cache_key({"b", "a", "c"}), wiki_cache_key({"a", "b", "c"}));
  EXPECT_EQ(wiki_cache_key({"a", "b", "a", "b"}), wiki_cache_key({"b", "a"}));
  // The terminator keeps the boundaries: "ab" is not "a" then "b".
  EXPECT_NE(wiki_cache_key({"ab"}), wiki_cache_key({"a", "b"}));
  EXPECT_NE(wiki_cache_key({""}), wiki_cache_key({}));
  // One byte then the terminator, by hand.
  const std::uint64_t one = ((0x8d1ace904a398d17u ^ 'a') * 0x100000001b3u ^ 0xffu) * 0x100000001b3u;
  EXPECT_EQ(wiki_cache_key({"a"}), one);
  EXPECT_EQ(wiki_cache_file_name("wiki-export", 0x8d1ace904a398d17u), "wiki-export-8d1ace904a398d17.xml");
  EXPECT_EQ(wiki_cache_file_name("wiki-structures", 0xabu), "wiki-structures-00000000000000ab.xml");
}

TEST(WikiExportJoin, KeepsTheFirstHeaderAndEveryBatchsPagesInOrder) {
  const std::string first = "<mediawiki><siteinfo>S</siteinfo>\n<page>1</page>\n</mediawiki>\n\n";
  const std::string second = "<mediawiki><siteinfo>S</siteinfo><page>2</page><page>3</page></mediawiki>";
  const std::string pageless = "<mediawiki><siteinfo>S</siteinfo></mediawiki>\n";
  EXPECT_EQ(join_wiki_export_batches({first, second, pageless}),
            "<mediawiki><siteinfo>S</siteinfo>\n<page>1</page>\n<page>2</page><page>3</page></mediawiki>\n");
  EXPECT_EQ(join_wiki_export_batches({}), "</mediawiki>\n");
  // A reply without its closing tag is taken as it is.
  EXPECT_EQ(join_wiki_export_batches({"<mediawiki><page>1</page>  "}), "<mediawiki><page>1</page>  </mediawiki>\n");
}

TEST(WikiExportCut, ReadsEachPagesFieldsAndSkipsWhatPrecedesTheFirstPage) {
  const std::vector<WikiExportPage> pages = cut_wiki_export(
      "<mediawiki><siteinfo><title>not a page</title></siteinfo>"
      "<page><title>API Foo &amp; Bar</title><revision><text bytes=\"3\">a&lt;b</text></revision></page>"
      "<page><title>API:Baz</title><redirect title=\"API Foo\" /><text>#REDIRECT</text></page>"
      "<page><redirect /></page>"
      "<page><title>Empty</title><text bytes=\"0\" /></page></mediawiki>");
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[0].title, "API Foo & Bar");
  EXPECT_FALSE(pages[0].redirect);
  EXPECT_EQ(pages[0].text, "a<b");
  EXPECT_EQ(pages[1].title, "API:Baz");
  EXPECT_TRUE(pages[1].redirect);
  EXPECT_EQ(pages[1].redirect_target, "API Foo");
  EXPECT_EQ(pages[2].title, "");
  EXPECT_TRUE(pages[2].redirect);
  EXPECT_EQ(pages[2].redirect_target, std::nullopt);
  EXPECT_EQ(pages[3].text, std::nullopt);
  EXPECT_TRUE(cut_wiki_export("</mediawiki>\n").empty());
}

TEST(WikiPageName, DropsTheApiLeadAndUsesUnderscores) {
  const std::pair<const char*, const char*> cases[] = {
      {"API GetTime", "GetTime"}, {"API:C_Map.Get Info", "C_Map.Get_Info"}, {"API ", ""},
      {"API", "API"},             {"Structure Foo Bar", "Structure_Foo_Bar"}, {"APIX Y", "APIX_Y"},
  };
  for (const auto& [title, name] : cases) EXPECT_EQ(wiki_page_name(title), name) << title;
}

}  // namespace
}  // namespace orvane::stub_gen

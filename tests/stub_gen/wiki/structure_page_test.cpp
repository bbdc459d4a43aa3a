// The wiki structure pages: the transclusions that name structures, and the parser
// of a structure page's field table.
#include "stub_gen/wiki/structure_page.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "stub_gen/wiki/structure_references.hpp"
#include "stub_source_stand_ins/structure_wiki_pages.hpp"

namespace orvane::stub_gen {
namespace {

std::set<std::string> structure_references_sorted(const TextMap& pages) {
  const std::unordered_set<std::string> names = wiki_structure_references(pages);
  return std::set<std::string>(names.begin(), names.end());
}

TEST(WikiStructureReferences, ReadsBothSpellingsAndOnlyWordNames) {
  // Both spellings of UnitAuraInfo collapse into one entry, and Foo.Bar gives Foo because a name
  // ends at the first character that is not a word character. On page B only Last_1 counts: a
  // missing space, a doubled space, a missing colon or a lower-case keyword makes a transclusion
  // unreadable.
  const TextMap pages = {
      {"A", "{{:Struct UnitAuraInfo}} and {{:Structure UnitAuraInfo}} {{:Struct Foo.Bar}}"},
      {"B", "{{:StructFoo}} {{:Struct  Two}} {{Struct Three}} {{:struct Lower}} {{:Structure Last_1}}"},
      {"Struct Named", "no transclusion: the page name is not read"},
  };
  EXPECT_EQ(structure_references_sorted(pages), (std::set<std::string>{"Foo", "Last_1", "UnitAuraInfo"}));
  EXPECT_TRUE(wiki_structure_references({}).empty());
}

struct StructureFieldView {
  std::string name;
  std::string type;
  std::optional<std::string> inner;
  bool nilable;
  std::string flags;  // N C S n c for the five secret flags that are set
  bool operator==(const StructureFieldView&) const = default;
};

// Gives gtest a readable form: the health field below prints as health:number[-]?S, where the dash
// means no inner type.
std::ostream& operator<<(std::ostream& out, const StructureFieldView& f) {
  return out << f.name << ":" << f.type << "[" << f.inner.value_or("-") << "]" << (f.nilable ? "?" : "") << f.flags;
}

std::vector<StructureFieldView> structure_fields_of(const std::optional<ApiStructure>& structure) {
  std::vector<StructureFieldView> views;
  // An absent structure becomes an empty list, so a failed parse shows up as a list mismatch
  // instead of a dereference of an empty optional.
  if (!structure) return views;
  for (const ApiField& f : structure->Fields) {
    // The letters are appended in this fixed order, whatever order the page names the flags in;
    // opts below lists its contents flag first and still gives Cn.
    std::string flags;
    if (f.NeverSecret) flags += "N";
    if (f.ConditionalSecret) flags += "C";
    if (f.SecretValue) flags += "S";
    if (f.NeverSecretContents) flags += "n";
    if (f.ConditionalSecretContents) flags += "c";
    views.push_back({f.Name, f.Type, f.InnerType, f.Nilable, flags});
  }
  return views;
}

TEST(ParseWikiStructurePage, ReadsTheRowsOfTheFirstMatchingTable) {
  // Rows count only between the matching caption and the next table end. The early text, the
  // OtherInfo rows and the second FooInfo table must all stay out of the result. The matching
  // caption is indented, lacks a space after its mark and ends in blanks and a carriage return, so
  // the parser has to trim it.
  const std::string page =
      "Intro {{apiname|early}} {{apitype|number}}\r\n"
      "{|\n"
      "|}\n"
      "{| class=\"sortable\"\n"
      "|+ {{apitype|OtherInfo}}\n"
      "| {{apiname|other}} || {{apitype|string}}\n"
      "  |+{{apitype|FooInfo}}  \r\n"
      "|-\n"
      "| {{apiname|health}} || {{apitype|number?|secret=SecretValue}}\n"
      "| {{apiname|names}} || {{apitype|string[]}} || {{apitype|ignored}}\n"
      "| {{apiname|maybeList}} {{apitype|number[]?}}\n"
      "| {{apiname|listOfMaybe}} {{apitype|number?[]}}\n"
      "| {{apiname|blank}} {{apitype|}}\n"
      "| {{apiname|opts}} {{apitype| boolean | secret= NeverSecretContents | secret=secretvalue |other=x| "
      "secret=ConditionalSecret}}\n"
      "| {{apiname|caf\xc3\xa9}} {{apitype|number}}\n"
      "| {{apiname|onlyName}}\n"
      "| {{apitype|number}} only a type\n"
      "x\n"
      "|}\n"
      "|+FooInfo\n"
      "| {{apiname|second}} {{apitype|number}}\n";
  const std::optional<ApiStructure> structure = parse_wiki_structure_page("FooInfo", page);
  ASSERT_TRUE(structure);
  EXPECT_EQ(structure->Name, "FooInfo");
  // A trailing question mark makes the field nilable, and brackets turn it into a table with an
  // inner type: number[]? is a nilable table of number, while number?[] is a plain table of
  // number?. An empty type still yields a field, but a row without a name or type template does
  // not. Flag names are case-sensitive, so secretvalue sets nothing, and the accented name is cut
  // to caf at its first non-ASCII byte.
  EXPECT_EQ(structure_fields_of(structure),
            (std::vector<StructureFieldView>{
                {"health", "number", std::nullopt, true, "S"},
                {"names", "table", "string", false, ""},
                {"maybeList", "table", "number", true, ""},
                {"listOfMaybe", "table", "number?", false, ""},
                {"blank", "", std::nullopt, false, ""},
                {"opts", "boolean", std::nullopt, false, "Cn"},
                {"caf", "number", std::nullopt, false, ""},
            }));
}

TEST(ParseWikiStructurePage, PagesWithoutAMatchingTableGiveNothing) {
  // The caption must match in case, and a name and its type must share a row. Rows before the
  // caption or after the table end do not count, and a matching table without one complete field
  // gives no structure at all.
  const struct {
    const char* name;
    const char* page;
  } cases[] = {
      {"FooInfo", ""},
      {"FooInfo", "|+{{apitype|fooinfo}}\n| {{apiname|a}} {{apitype|number}}\n|}\n"},
      {"FooInfo", "|+{{apitype|FooInfo}}\n| {{apiname|a}}\n| {{apitype|number}}\n|}\n"},
      {"FooInfo", "| {{apiname|a}} {{apitype|number}}\n|+{{apitype|FooInfo}}\n|}\n| {{apiname|b}} {{apitype|n}}\n"},
      // A matching caption followed by another caption stops taking rows.
      {"FooInfo", "|+FooInfo\n|+Bar\n| {{apiname|a}} {{apitype|number}}\n"},
      {"", "|+\n| {{apiname|a}}\n"},
  };
  for (const auto& c : cases) EXPECT_FALSE(parse_wiki_structure_page(c.name, c.page)) << c.page;
  // An empty caption matches an empty name.
  EXPECT_TRUE(parse_wiki_structure_page("", "|+\n| {{apiname|a}} {{apitype|number}}\n"));
}

TEST(ParseWikiStructurePage, TheStandInPagesNameAndDescribeTooltipData) {
  TextMap pages;
  std::optional<ApiStructure> structure;
  for (const auto& [title, text] : stand_ins::structure_wiki_pages()) {
    pages.emplace(title, text);
    // If no page had this title, the optional would stay empty and the field comparison below
    // would fail against an empty list.
    if (title == "Structure TooltipData") structure = parse_wiki_structure_page("TooltipData", text);
  }
  EXPECT_EQ(structure_references_sorted(pages), (std::set<std::string>{"TooltipData"}));
  // The type keeps its dot here, unlike the names read from transclusions.
  EXPECT_EQ(structure_fields_of(structure),
            (std::vector<StructureFieldView>{{"type", "Enum.TooltipDataType", std::nullopt, false, ""},
                                             {"id", "number", std::nullopt, true, ""},
                                             {"guid", "string", std::nullopt, true, "S"},
                                             {"dataInstanceID", "number", std::nullopt, false, "N"},
                                             {"lines", "table", "TooltipDataLine", false, ""}}));
}

}  // namespace
}  // namespace orvane::stub_gen

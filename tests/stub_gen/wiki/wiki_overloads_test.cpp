// Overload lines from the wiki's alternate-version subpages.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "stub_gen/wiki/wiki_overloads.hpp"

namespace orvane::stub_gen {
namespace {

using Subpages = std::vector<std::pair<std::string, std::string>>;
using OverloadLines = std::vector<std::string>;

// Runs subpage texts through parse_wiki_overloads and compares the resulting map of base name to
// overload lines. Each pair names a base function and one subpage, and the subpage's text is
// looked up in the page map. A signature counts if it names the base, and its argument and return
// sections supply the types. The lines of a base keep the order of its subpages, without repeats,
// and a base with no usable line gets no entry.
TEST(WikiOverloads, SubpagesGiveOverloadLinesOfTheirBase) {
  const TextMap pages{
      {"GetFoo/Alt",
       "{{apisig|count = GetFoo(unit, index)}}\n==Arguments==\n:;unit : {{apitype|string}}\n"
       ":;index : {{apitype|number}}\n==Returns==\n:;count : {{apitype|number}}"},
      {"GetFoo/Same", "{{apisig|count = GetFoo(unit, index)}}\n==Arguments==\n:;unit : {{apitype|string}}\n"
                      ":;index : {{apitype|number}}\n==Returns==\n:;count : {{apitype|number}}"},
      {"GetFoo/Upper", "{{apisig|GETFOO()}}"},
      {"GetFoo/Ns", "{{apisig|C_Foo.GetFoo(x)}}"},
      {"GetFoo/Other", "{{apisig|GetBar(x)}}"},
      {"GetFoo/None", "no signature"},
      {"GetFoo/Returns", "{{apisig|a, b =\nGetFoo(x) or GetFoo(x, y, ...)}}"},
      {"Bar/Luals", "{{apisig|Bar(a)}}\n<!-- luals\n---@param a\n---@param b string extra\n---@return\nfunction Bar(a) end\n-->"},
  };
  // Upper matches GetFoo in spite of its letter case, while the namespaced C_Foo.GetFoo does not.
  // Same repeats Alt's line, None has no signature, and Missing has no page, so these add nothing.
  // Baz points to a page that describes GetBar and therefore has no key in the result.
  const Subpages subpages{{"GetFoo", "GetFoo/Alt"},   {"GetFoo", "GetFoo/Same"}, {"GetFoo", "GetFoo/Upper"},
                          {"GetFoo", "GetFoo/Ns"},    {"GetFoo", "GetFoo/Other"}, {"GetFoo", "GetFoo/None"},
                          {"GetFoo", "GetFoo/Missing"}, {"GetFoo", "GetFoo/Returns"}, {"Bar", "Bar/Luals"},
                          {"Baz", "GetFoo/Other"}};
  const WikiOverloads overloads = parse_wiki_overloads(subpages, pages, {}, {});
  // The Returns page gives two lines, one for each side of its `or`, and both take the two results
  // named before the line break. For Bar the luals annotations count, not the signature: `a` has
  // no type and is dropped, the word after `string` is cut off, and the empty return adds no
  // result.
  EXPECT_EQ(overloads, (WikiOverloads{
                           {"GetFoo",
                            OverloadLines{"---@overload fun(unit: string, index: number): number", "---@overload fun()",
                                  "---@overload fun(x: any): any, any",
                                  "---@overload fun(x: any, y: any, ...: any): any, any"}},
                           {"Bar", OverloadLines{"---@overload fun(b: string)"}},
                       }));
}

TEST(WikiOverloads, NoPagesNoEntries) {
  // The subpage is listed but has no text, so GetFoo must be absent and not present with an empty
  // list.
  EXPECT_TRUE(parse_wiki_overloads({{"GetFoo", "GetFoo/Alt"}}, {}, {}, {}).empty());
}

}  // namespace
}  // namespace orvane::stub_gen

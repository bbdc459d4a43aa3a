// The argument and return types read from a wiki page's definition lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stub_gen/wiki/wiki_signature_types.hpp"

namespace orvane::stub_gen {
namespace {

// Gives parse_wiki_signature_types one long page with an item for each accepted and rejected form,
// then compares both result lists in full. The parser reads line by line: a heading selects
// parameters, returns or neither, and the items below it go to that list. Each result holds the
// name, the normalized type and a flag for an optional value. Since the lists are compared whole,
// an item that should be skipped fails the test if it appears.
TEST(WikiSignatureTypes, ItemFormsAndSections) {
  // `early` stands before any heading and `dropped` under an unrelated one, so neither is kept.
  // The unclosed italics in the first Returns line do not change the section, which is why
  // stillArg remains a parameter.
  const WikiSignatureTypes types = parse_wiki_signature_types(
      ":;early : {{apitype|string}}\n"
      "== Parameters ==\n"
      ":;unit : {{apitype|string}}\n"
      ":;count : {{apitype|number?}}\n"
      ":;maybe : {{apitype|string|nil}}\n"
      ":;either : {{apitype|string,number}}\n"
      ":;span : <span class=\"apitype\">string, number?</span>\n"
      ":;flag : Boolean\n"
      ":;bar : string|nil\n"
      ":;token : UnitToken\n"
      ";plain: {{apitype|table}}\n"
      ": nosemi : {{apitype|string}}\n"
      ":;comma, {{apitype|Frame}}\n"
      ":;linked : [[boolean]]\n"
      ":;3. numbered : {{apitype|UnitId}}\n"
      ":;unit : {{apitype|number}}\n"
      ";''Returns\n"
      ":;stillArg : number\n"
      ";''Returns''\n"
      ":;value : {{apitype|Number[]}}\n"
      "==Details==\n"
      ":;dropped : number\n"
      "===Return values===\r\n"
      ":;crlf : string\r\n");
  // The second `unit` item replaces the first one's type, leaving one entry. A question mark sets
  // the flag, as in count and span, but a `nil` template argument does not, as in maybe. Missing
  // are bar and token, whose plain text is not a single basic type, and nosemi, which lacks the
  // semicolon.
  EXPECT_EQ(types.params, (WikiTypeEntries{
                              {"unit", {"number", false}},
                              {"count", {"number", true}},
                              {"maybe", {"string", false}},
                              {"either", {"string|number", false}},
                              {"span", {"string|number", true}},
                              {"flag", {"boolean", false}},
                              {"plain", {"table", false}},
                              {"comma", {"Frame", false}},
                              {"linked", {"boolean", false}},
                              {"numbered", {"UnitToken", false}},
                              {"stillArg", {"number", false}},
                          }));
  // The last heading and item end in a carriage return, which must stay out of both the section
  // match and the type.
  EXPECT_EQ(types.returns, (WikiTypeEntries{{"value", {"number[]", false}}, {"crlf", {"string", false}}}));
}

TEST(WikiSignatureTypes, HeadingWordsChooseTheSection) {
  // The first heading holds both "Input" and "output" and must count as arguments. "Values" alone
  // is enough for returns.
  const std::vector<std::pair<std::string, bool>> headings{
      {"==Input and output==", true}, {"==Arguments==", true}, {"===Returns===", false}, {"==Values==", false}};
  for (const auto& [heading, is_args] : headings) {
    const WikiSignatureTypes types = parse_wiki_signature_types(heading + "\n:;x : number");
    // Both lists are checked, so an item that lands in the wrong one or in both fails.
    EXPECT_EQ(types.params.size(), is_args ? 1u : 0u) << heading;
    EXPECT_EQ(types.returns.size(), is_args ? 0u : 1u) << heading;
  }
  EXPECT_TRUE(parse_wiki_signature_types("").params.empty());
}

}  // namespace
}  // namespace orvane::stub_gen

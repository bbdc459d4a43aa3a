// The return-type inference of UI-source files: which files are analysed, which lines
// are commented out, the rows of global functions and utility-table methods, the
// signature of one function (parameters, informative returns, generics, varargs), and
// the driver's later-file-wins merge.
#include "stub_gen/framexml/return_inference.hpp"

#include <gtest/gtest.h>

#include "pass_one_store.hpp"
#include "stub_gen/framexml/inferred_signature.hpp"

namespace orvane::stub_gen {
namespace {

// A class with three fields, for matching returned tables, a function that returns this class, and
// one with an optional vararg return. They give the sources below something to resolve against.
const char* const EXAMPLE_STUBS = R"(---@meta _
---@class ExampleWidget
---@field alpha number
---@field beta string
---@field gamma boolean
local ExampleWidget = {}

---@return ExampleWidget
function CreateExampleWidget() end

---@return number? ...
function PassNumbers(...) end
)";

// Scanning and building a store is costly, so it happens on the first call and the other cases
// reuse the result.
engine::analysis::model::StoreRef example_store() {
  static const engine::analysis::model::StoreRef store = framexml_test::pass_one_store({{"Example.lua", EXAMPLE_STUBS}});
  return store;
}

// One line per row: name(params) -> [returns] <bindings>, sorted by name.
std::string describe(SignatureRows rows) {
  // Sorted so that the expected texts do not depend on the order in which rows are produced; the
  // rows come in by value, so the caller's are untouched.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [name, s] : rows) {
    out += name + "(";
    for (std::size_t i = 0; i < s.params.size(); ++i) out += (i ? "," : "") + s.params[i];
    out += ") ->";
    // Each return has its own brackets, so two returns such as "[?] [number]" can't be mistaken
    // for one union.
    for (const auto& r : s.returns) out += " [" + r + "]";
    for (const auto& g : s.generics) out += " <" + g.type_variable + "=" + g.parameter + ">";
    out += "\n";
  }
  return out;
}

// Runs one source text against the example store. No rows at all gives an empty string, which is
// how the tests below express that nothing was inferred.
std::string rows_of(std::string_view source, const NameSet& globals, const NameSet& tables = {}) {
  const ReturnInferenceContext context{.store = example_store(), .global_functions = globals, .utility_tables = tables};
  return describe(infer_text_return_signatures(context, source));
}

TEST(ReturnInference, GlobalFunctionsInTheSetWithTellingReturns) {
  // Nothing, Either and Anything are in the set on purpose: their absence from the result must
  // come from their returns and not from the filter.
  const NameSet globals{"GetCount", "Maybe", "Nothing", "Either", "Anything", "Make", "Pass", "Varia"};
  // Maybe can run off its end, which adds the optional mark. Nothing, Either and Anything yield no
  // more than nil or an unknown value and are dropped. Varia also returns an unknown first value,
  // but the number beside it is enough to keep the row, with "?" holding the first place.
  // NotWanted has a telling return and is missing from the set.
  EXPECT_EQ(rows_of(R"(
function GetCount(a, b) return 1 end
function Maybe(x) if x then return "s" end end
function Nothing() return nil end
function Either(x) if x then return nil end return x end
function Anything(x) return x end
function Make() return CreateExampleWidget() end
function Pass(...) return PassNumbers(...) end
function Varia(a, ...) return a, 2 end
function NotWanted() return 1 end
)",
                    globals),
            "GetCount(a,b) -> [number]\n"
            "Make() -> [ExampleWidget]\n"
            "Maybe(x) -> [string?]\n"
            "Pass(...) -> [...number]\n"
            "Varia(a,...) -> [?] [number]\n");
}

TEST(ReturnInference, UtilityTableMethodsByDotAndColon) {
  // These are names of tables, not of functions, and each admits the functions declared below it.
  const NameSet tables{"ExampleUtil", "ExampleWidget"};
  // Sub.Deep is admitted through its first name, ExampleUtil, while OtherUtil is turned away. The
  // separator stays as written. New returns two fields that ExampleWidget has, so the class is
  // reported although gamma is missing; Loose has delta, which the class lacks, and so keeps its
  // table shape.
  EXPECT_EQ(rows_of(R"(
function ExampleUtil.Create(a, b) return "made" end
function ExampleUtil:Count(c) return 3 end
function ExampleUtil.Sub.Deep() return true end
function OtherUtil.Create() return 1 end
function ExampleWidget.New() return {alpha = 1, beta = "x"} end
function ExampleWidget.Loose() return {alpha = 1, delta = 2} end
)",
                    {}, tables),
            "ExampleUtil.Create(a,b) -> [string]\n"
            "ExampleUtil.Sub.Deep() -> [true]\n"
            "ExampleUtil:Count(c) -> [number]\n"
            "ExampleWidget.Loose() -> [{alpha: number, delta: number}]\n"
            "ExampleWidget.New() -> [ExampleWidget]\n");
}

TEST(ReturnInference, OnlyFilesWithACapitalisedFunctionLineAreAnalysed) {
  const NameSet globals{"GetCount"};
  // A file-level local in the set would be read from the root scope, were the file analysed.
  EXPECT_EQ(rows_of("local function GetCount() return 1 end\nfunction lower() end\n", globals), "");
  // Capitalised this time, but indented, so the file is still passed over.
  EXPECT_EQ(rows_of("local function GetCount() return 1 end\n  function Indented() end\n", globals), "");
  // Other is neither in the set nor reported, yet its line opens the file to analysis, and the
  // local GetCount is then picked up.
  EXPECT_EQ(rows_of("local function GetCount() return 1 end\nfunction Other() end\n", globals),
            "GetCount() -> [number]\n");
}

TEST(ReturnInference, CapitalisedAssignmentsAtLineStartsAreCommentedOut) {
  const NameSet globals{"Assigned", "Spaced", "Tight", "GetCount"};
  // Assigned and Spaced disappear because their lines become comments. Tight has no space after
  // its equals sign, so its line is left alone and its function is inferred.
  EXPECT_EQ(rows_of(R"(
Assigned = function() return 1 end
Spaced   = function() return 1 end
Tight =function() return "t" end
  Indented = function() return 1 end
function GetCount() return 2 end
)",
                    globals),
            "GetCount() -> [number]\n"
            "Tight() -> [string]\n");
}

// Only the first line of a multi-line assignment becomes a comment; the parser's
// recovery decides the rest, and the file's other functions are still inferred.
TEST(ReturnInference, BrokenRemainderOfACommentedAssignmentLeavesTheOtherFunctions) {
  const NameSet globals{"GetCount", "Later"};
  const NameSet tables{"ExampleUtil"};
  // Once the Bar line is a comment, its return and a stray end remain between the functions. Both
  // functions after them must still be found.
  EXPECT_EQ(rows_of(R"(
function GetCount() return 2 end
ExampleUtil.Bar = function(a)
  return a + 1
end
function Later() return "x" end
function ExampleUtil.Kept() return 1 end
)",
                    globals, tables),
            "ExampleUtil.Kept() -> [number]\n"
            "GetCount() -> [number]\n"
            "Later() -> [string]\n");
  // The errors come after GetCount here. Later is in the set too, but its broken parameter list
  // leaves it without a row.
  EXPECT_EQ(rows_of("function GetCount() return 2 end\nlocal x = = 3\nfunction Later( return end\n", globals),
            "GetCount() -> [number]\n");
}

TEST(ReturnInference, GenericsBindToTheFirstParameterOfTheirType) {
  const NameSet globals{"Wrap", "Unbound", "Undeclared", "Lone"};
  // T1 is the type of both list and again, and binds to list, the earlier one; skip has another
  // type and is passed over. T1[] in the return still counts as a use of T1. Unbound has no
  // parameter of type T1 and Undeclared never declares T2, so both lose their rows. Lone keeps its
  // row, with no binding shown.
  EXPECT_EQ(rows_of(R"(
---@generic T1
---@param skip number
---@param list T1
---@param again T1
---@return T1[]
function Wrap(skip, list, again) end

---@generic T1
---@param list string
---@return T1[]
function Unbound(list) end

---@return T2
function Undeclared(x) end

---@generic T
---@param x T
---@return T
function Lone(x) end
)",
                    globals),
            "Lone(x) -> [T]\n"
            "Wrap(skip,list,again) -> [T1[]] <T1=list>\n");
}

TEST(ReturnInference, InformativeReturnTexts) {
  // Unions made up of any, nil and question marks tell nothing, whatever the spacing. One other
  // member is enough, as in "string|nil". An empty text counts as informative, and so does "any|",
  // where nothing follows the bar.
  const struct {
    const char* text;
    bool informative;
  } cases[] = {
      {"any", false},     {"nil", false},        {"?", false},          {"any | nil", false},
      {"any|nil&?", false}, {" nil |  any ", false}, {"string|nil", true}, {"string?", true},
      {"any?", false},    {"nil ? | any", false},  {"", true},           {"any|", true},
      {"T1", true},
  };
  // The text is printed in quotes so that a failing case shows its spaces, or that it is empty.
  for (const auto& c : cases) EXPECT_EQ(return_text_is_informative(c.text), c.informative) << '"' << c.text << '"';
}

TEST(ReturnInferenceDriver, LaterFilesWinAndMissingInputsGiveNothing) {
  test::TempDir dir;
  // Shared is defined in both add-ons with different return types, and OnlyFirst in the first
  // alone, which separates replacing from merging.
  dir.write("ui/Interface/AddOns/A/First.lua", "function Shared() return 1 end\nfunction OnlyFirst() return true end\n");
  dir.write("ui/Interface/AddOns/B/Second.lua", "function Shared() return 'text' end\n");
  dir.write("ui/Interface/AddOns/B/Unread.txt", "function Shared() return nil end\n");
  const NameSet globals{"Shared", "OnlyFirst"};
  const InferredSignatures found =
      collect_framexml_global_functions(dir.path() / "ui", example_store(), globals, NameSet{});
  ASSERT_EQ(found.size(), 2u);
  // The later signature replaces the earlier one whole; the returns are not joined into number or
  // string.
  EXPECT_EQ(found.at("Shared").returns, std::vector<std::string>{"string"});
  EXPECT_EQ(found.at("OnlyFirst").returns, std::vector<std::string>{"true"});

  // With both name sets empty there is nothing to look for, even though the folder holds matching
  // files.
  EXPECT_TRUE(collect_framexml_global_functions(dir.path() / "ui", example_store(), {}, {}).empty());
  // A folder that does not exist gives an empty map and no error.
  EXPECT_TRUE(collect_framexml_global_functions(dir.path() / "missing", example_store(), globals, {}).empty());
}

}  // namespace
}  // namespace orvane::stub_gen

namespace orvane::stub_gen {
namespace {

// A one-line megabyte and a deeply nested expression end quietly with what was resolved.
TEST(ReturnInference, HugeAndDeeplyNestedFilesEndQuietly) {
  const NameSet globals{"GetCount", "Deep"};
  // The function comes first, at the start of the line, so the file qualifies for analysis and the
  // row is there to be kept. The table after it grows three characters at a time past 1,048,576.
  std::string one_line = "function GetCount() return 1 end local t = {";
  while (one_line.size() < (1u << 20)) one_line += "1, ";
  one_line += "}";
  EXPECT_EQ(rows_of(one_line, globals), "GetCount() -> [number]\n");

  // One hundred thousand nested tables, far deeper than ordinary source, to test that depth does
  // not end the run.
  std::string deep = "function GetCount() return 1 end\nfunction Deep() return ";
  for (int i = 0; i < 100000; ++i) deep += "{";
  for (int i = 0; i < 100000; ++i) deep += "}";
  deep += " end\n";
  const std::string rows = rows_of(deep, globals);
  // Searches for the row instead of comparing the whole text, because whether Deep gets a row is
  // left open.
  EXPECT_NE(rows.find("GetCount() -> [number]\n"), std::string::npos) << rows;
}

}  // namespace
}  // namespace orvane::stub_gen

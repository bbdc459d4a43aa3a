// String values offered inside a literal: both sides of a comparison, parameters, aliases,
// event names, overloads, key-of and backtick generics, callback events, the cut of long lists
// by what was typed, and the quote style of the replacement.
#include "engine/analysis/queries/completion/string_values.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/analysis/queries/completion/string_literal_values.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;

// "label sort filter insert format [start,end]" per item; "none" for no list.
std::string value_lines(const std::optional<std::vector<CompletionItem>>& items) {
  // An absent list prints as "none", while a list with no items would print as an empty string, so
  // the two cannot be mixed up in the expected texts.
  if (!items) return "none";
  std::string out;
  for (const CompletionItem& item : *items) {
    if (!out.empty()) out += "\n";
    // Both checks hold for each item of a value list, so they sit here and the tables need not
    // repeat them. They are EXPECTs because the ASSERT macros return without a value, which a
    // function returning a string cannot do.
    EXPECT_EQ(item.kind, CompletionItemKind::EnumMember);
    EXPECT_FALSE(item.detail || item.tags);
    // A missing text field prints as "-". A missing format falls back to Snippet, so an item that
    // sets no format is not mistaken for a plain text one.
    out += item.label + " " + item.sort_text.value_or("-") + " " + item.filter_text.value_or("-") + " " +
           item.insert_text.value_or("-") + " " +
           std::to_string(static_cast<int>(item.insert_text_format.value_or(InsertTextFormat::Snippet)));
    // The replaced range is printed only when the item carries data, and a bound that is not set
    // shows as 0.
    if (item.data) {
      out += " [" + std::to_string(item.data->replace_start.value_or(0)) + "," +
             std::to_string(item.data->replace_end.value_or(0)) + "]";
    }
  }
  return out;
}

std::optional<std::vector<CompletionItem>> values_at(const testing::QuerySnippet& s) {
  // The lookup uses the character before the cursor, which is the opening quote or the last typed
  // character. A marker must therefore directly follow a character of the literal, or the kind
  // check below fails.
  const syntax::TokenAtOffset at = s.tree->token_at_offset(s.offset - 1);
  EXPECT_FALSE(at.is_none());
  EXPECT_EQ(at.left.kind(), syntax::SyntaxKind::String);
  return complete_string_values(s.file, *s.tree, s.tree->source(), s.offset, at.left);
}

std::string values_of(std::string_view marked, StoreRef store = testing::empty_store()) {
  return value_lines(values_at(analyze_snippet(marked, store)));
}

// Only labels, for the longer lists.
std::string labels_of(std::string_view marked, StoreRef store = testing::empty_store()) {
  // The snippet is a temporary that is gone after this statement, so the items must own their text
  // for the loop below to read it.
  const std::optional<std::vector<CompletionItem>> items = values_at(analyze_snippet(marked, store));
  if (!items) return "none";
  std::string out;
  // The labels stay in the order they were returned in, so an expected text such as "left right"
  // also checks the order.
  for (const CompletionItem& item : *items) out += (out.empty() ? "" : " ") + item.label;
  return out;
}

// The function is left open on purpose: a case either writes its comparison as the body and then
// closes it, or closes it at once and calls it. The text is 54 bytes long, and the ranges expected
// below count from there, so a change to it shifts them all.
const char* const kModeParam = "---@param mode \"fast\"|\"slow\"\nlocal function run(mode)\n";

TEST(StringValues, ComparisonsAndParameters) {
  const std::string mode = kModeParam;
  struct Case {
    const char* what;
    // An owned string, because most rows join the shared prefix and their own code at run time.
    std::string lua;
    const char* expected;
  };
  // The range starts after the opening quote and runs past the closing one. In the first row the
  // prefix takes 54 bytes and `  if mode == "` another 14, so it is [68,69], the one byte being
  // the closing quote. The inserted text therefore has a closing quote but no opening one, while
  // the filter text has both. In the half-typed row, "sl" and its quote give [63,66]. The unclosed
  // literal ends with its typed "f" at 64, and the inserted text still brings the quote.
  const std::vector<Case> cases = {
      {"right side of ==", mode + "  if mode == \"<|>\" then end\nend\n",
       "fast 0000 \"fast\" fast\" 1 [68,69]\nslow 0001 \"slow\" slow\" 1 [68,69]"},
      {"left side of ~=", mode + "  if \"<|>\" ~= mode then end\nend\n",
       "fast 0000 \"fast\" fast\" 1 [60,61]\nslow 0001 \"slow\" slow\" 1 [60,61]"},
      {"a single-quoted argument", mode + "end\nrun('<|>')\n",
       "fast 0000 'fast' fast' 1 [63,64]\nslow 0001 'slow' slow' 1 [63,64]"},
      {"a half-typed literal keeps its one closing quote", mode + "end\nrun(\"sl<|>\")\n",
       "fast 0000 \"fast\" fast\" 1 [63,66]\nslow 0001 \"slow\" slow\" 1 [63,66]"},
      {"an unclosed literal", mode + "end\nrun(\"f<|>", "fast 0000 \"fast\" fast\" 1 [63,64]\nslow 0001 \"slow\" slow\" 1 [63,64]"},
      {"a comparison with a number wins over the parameter", mode + "end\nlocal n = 1\nrun(n == \"<|>\")\n", "none"},
      {"compared with a field",
       "---@class Opts\n---@field mode \"on\"|\"off\"\n---@param o Opts\nlocal function f(o)\n  if o.mode == \"<|>\" then end\nend\n",
       "on 0000 \"on\" on\" 1 [94,95]\noff 0001 \"off\" off\" 1 [94,95]"},
      {"compared with a call result",
       "---@return \"yes\"|\"no\"\nlocal function ask() end\nif ask() == \"<|>\" then end\n",
       "yes 0000 \"yes\" yes\" 1 [60,61]\nno 0001 \"no\" no\" 1 [60,61]"},
      {"a long-bracket literal gets nothing", mode + "end\nrun([[<|>]])\n", "none"},
      {"neither compared nor an argument", "local s = \"<|>\"\n", "none"},
      {"an argument of an unannotated function", "local function f(x) end\nf(\"<|>\")\n", "none"},
  };
  // A failing row does not stop the loop, and its description is printed with the failure.
  for (const Case& c : cases) EXPECT_EQ(values_of(c.lua), c.expected) << c.what;
}

TEST(StringValues, AliasesOverloadsAndGenerics) {
  struct Case {
    const char* what;
    const char* lua;
    const char* expected;
  };
  // Overload values are merged with repeats dropped at their first place: "a"|"b" and then "b"|"c"
  // give a b c. Class names and key-of fields come sorted instead, so Alpha precedes Zed although
  // it is declared later. The method `pick` is listed among the keys because its definition adds
  // it to the class. A constraint such as `number` yields no list and does not fall back to every
  // class.
  const std::vector<Case> cases = {
      {"a string alias", "---@alias Side\n---| \"left\"\n---| \"right\"\n---@param s Side\nlocal function go(s) end\ngo(\"<|>\")\n",
       "left right"},
      {"the literals of a string alias",
       "---@alias Side string|\"left\"|\"right\"\n---@param s Side\nlocal function go(s) end\ngo(\"<|>\")\n",
       "left right"},
      {"an alias behind a non-nil parameter",
       "---@alias Side \"left\"|\"right\"\n---@param s Side?\nlocal function go(s) end\ngo(\"<|>\")\n", "left right"},
      {"the overloads' values, in overload order",
       "---@overload fun(kind: \"a\"|\"b\")\n---@overload fun(kind: \"b\"|\"c\")\nlocal function pick(...) end\n"
       "pick(\"<|>\")\n",
       "a b c"},
      {"a backtick generic lists every class",
       "---@class Zed\n---@class Alpha\n---@generic T\n---@param name `T`\n---@return T\n"
       "local function make(name) end\nmake(\"<|>\")\n",
       "Alpha Zed"},
      {"a backtick generic with a class constraint lists that class and what derives from it",
       "---@class Base\n---@class Child : Base\n---@class Other\n---@generic T: Base\n---@param name `T`\n"
       "---@return T\nlocal function make(name) end\nmake(\"<|>\")\n",
       "Base Child"},
      {"a constraint that names no class gives nothing",
       "---@class Base\n---@generic T: number\n---@param name `T`\n---@return T\nlocal function make(name) end\n"
       "make(\"<|>\")\n",
       "none"},
      {"key-of self lists the receiver class's fields",
       "---@class Opts\n---@field beta string\n---@field alpha number\nlocal Opts = {}\n"
       "---@generic K: keyof self\n---@param k K\nfunction Opts:pick(k) end\nOpts:pick(\"<|>\")\n",
       "alpha beta pick"},
  };
  for (const Case& c : cases) EXPECT_EQ(labels_of(c.lua), c.expected) << c.what;
}

// An alias of `count` values v000, v001, ... plus the given ones, and a function taking it.
std::string many_values_snippet(std::size_t count, const std::vector<std::string>& extra, std::string_view call) {
  std::string alias = "---@alias Many ";
  for (std::size_t i = 0; i < count; ++i) {
    // Room for the "v", up to six digits and the terminating zero. The padding to three digits
    // gives v000 to v146 for a count of 147.
    char name[8];
    std::snprintf(name, sizeof name, "v%03zu", i);
    alias += std::string(i > 0 ? "|" : "") + "\"" + name + "\"";
  }
  // Each extra value brings its own leading bar, so the alias starts with a value only when
  // `count` is above zero.
  for (const std::string& value : extra) alias += "|\"" + value + "\"";
  return alias + "\n---@param m Many\nlocal function take(m) end\n" + std::string(call);
}

TEST(StringValues, LongListsAreCutToWhatWasTyped) {
  // "straße" upper-cases to "STRASSE": the typed "STRAS" matches it in full Unicode upper case.
  const std::vector<std::string> extra = {"stra\xC3\x9F" "e", "Strand", "other"};
  // 147 numbered values and three extra ones make 150, enough for the list to be cut. "Strand" is
  // left out because STRAND and STRAS differ at the fifth letter.
  EXPECT_EQ(labels_of(many_values_snippet(147, extra, "take(\"STRAS<|>\")\n")), "stra\xC3\x9F" "e");
  // STRA begins both names in upper case, and the two keep their order from the alias.
  EXPECT_EQ(labels_of(many_values_snippet(147, extra, "take(\"stra<|>\")\n")), "stra\xC3\x9F" "e Strand");
  // When nothing matches there is no list at all. An empty list would give an empty text here, not
  // "none".
  EXPECT_EQ(labels_of(many_values_snippet(147, extra, "take(\"zz<|>\")\n")), "none");
  // Typed text past the cursor does not count.
  EXPECT_EQ(labels_of(many_values_snippet(147, extra, "take(\"Str<|>xyz\")\n")), "stra\xC3\x9F" "e Strand");

  // 99 values: the client filters, so all come whatever was typed.
  const std::optional<std::vector<CompletionItem>> few =
      values_at(analyze_snippet(many_values_snippet(96, extra, "take(\"zz<|>\")\n")));
  ASSERT_TRUE(few);
  // 96 numbered values and the three extra ones. Together with the 150 above, this places the
  // start of the cutting somewhere past 99 values, without fixing the exact number.
  EXPECT_EQ(few->size(), 99u);

  // Past the typed filter the numbers go on: 150 values unfiltered after an empty literal.
  const std::optional<std::vector<CompletionItem>> all =
      values_at(analyze_snippet(many_values_snippet(147, extra, "take(\"<|>\")\n")));
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 150u);
  // The sort text is the item's index padded to four digits, so sorting by text keeps the alias
  // order: the last of 150 items has index 149.
  EXPECT_EQ(all->back().sort_text, "0149");
  EXPECT_EQ(all->back().label, "other");
}

TEST(StringValues, CallbackEventsWhenNoEarlierSourceApplies) {
  analysis::testing::TestStoreBuilder builder;
  // With this entry the events are offered for the first argument of the colon call and not for
  // the second, as the checks below show.
  builder.fields().callback_event_args.emplace("RegisterCallback", 1);
  builder.fields().callback_registries.emplace("Bus", CallbackRegistry{{"OnZ", "OnA"}, true});
  const StoreRef store = builder.build();
  // The registry holds OnZ before OnA, but the labels come out sorted.
  EXPECT_EQ(labels_of("Bus:RegisterCallback(\"<|>\", f)\n", store), "OnA OnZ");
  // The three misses are the literal in second place, a dot call instead of a colon call, and a
  // receiver that has no registry in the store.
  EXPECT_EQ(labels_of("Bus:RegisterCallback(f, \"<|>\")\n", store), "none");
  EXPECT_EQ(labels_of("Bus.RegisterCallback(\"<|>\")\n", store), "none");
  EXPECT_EQ(labels_of("Other:RegisterCallback(\"<|>\")\n", store), "none");
}

TEST(StringValues, EventNamesOfAnApiParameter) {
  // RegisterEvent takes an event name: the store's event list, cut to what was typed.
  const std::optional<std::vector<CompletionItem>> items = values_at(
      analyze_snippet("local f = CreateFrame(\"Frame\")\nf:RegisterEvent(\"player_reg<|>\")\n", testing::annotation_store()));
  ASSERT_TRUE(items);
  std::vector<std::string> labels;
  for (const CompletionItem& item : *items) labels.push_back(item.label);
  // One known event is looked for instead of comparing the whole list, which depends on the store.
  // It also proves the list is not empty, without which the two checks below would pass on
  // nothing.
  EXPECT_TRUE(std::find(labels.begin(), labels.end(), "PLAYER_REGEN_DISABLED") != labels.end());
  EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));
  // The typed "player_reg" is in lower case and the names are in upper case, so the match ignores
  // case.
  for (const std::string& label : labels) EXPECT_TRUE(label.starts_with("PLAYER_REG")) << label;
}

TEST(StringLiteralValues, ValuesOfTypesAndKeyofOperands) {
  using core::ValueType;
  std::vector<std::string> values;
  // The plain number in the union adds nothing, and the case-insensitive wrapper is looked through
  // to the literal inside it.
  string_literal_values(ValueType::union_unchecked({ValueType::string_literal("a"), ValueType::number(),
                                                    ValueType::case_insensitive(ValueType::string_literal("b"))}),
                        values);
  EXPECT_EQ(values, (std::vector<std::string>{"a", "b"}));
  values.clear();
  string_literal_values(ValueType::string(), values);
  EXPECT_TRUE(values.empty());

  // The operand is what follows the keyword and at least one blank, with outer blanks removed.
  // Without a blank, "keyofFoo" is just a name, and a bare "keyof" has no operand.
  EXPECT_EQ(keyof_operand("keyof Foo"), "Foo");
  EXPECT_EQ(keyof_operand("keyof   Foo  "), "Foo");
  EXPECT_EQ(keyof_operand("keyofFoo"), std::nullopt);
  EXPECT_EQ(keyof_operand("keyof"), std::nullopt);
  EXPECT_EQ(keyof_operand("Foo"), std::nullopt);
}

TEST(StringLiteralValues, AliasLiteralsAndBacktickNames) {
  const testing::QuerySnippet s = analyze_snippet("---@alias Side string|\"l\"|\"r\"\nlocal x = 1\n");
  using annotations::AnnotationType;
  const auto side = AnnotationType::simple("Side");
  // A type without alias literals gives an empty vector, so the checks below cannot tell an
  // unknown name from an alias that holds no literals.
  const auto literal_values = [&](const AnnotationType& type) {
    std::vector<std::string> values;
    if (const std::optional<core::ValueType> found = alias_string_literals_of(s.file, type))
      string_literal_values(*found, values);
    return values;
  };
  const std::vector<std::string> lr = {"l", "r"};
  EXPECT_EQ(literal_values(side), lr);
  // The unknown member of the union is passed over and does not end the search.
  EXPECT_EQ(literal_values(AnnotationType::union_of({AnnotationType::simple("Nope"), side})), lr);
  EXPECT_EQ(literal_values(AnnotationType::non_nil(AnnotationType::backtick(side))), lr);
  // The search does not step into arrays: the argument would be a list of sides, not one side.
  EXPECT_TRUE(literal_values(AnnotationType::array(side)).empty());
  EXPECT_TRUE(literal_values(AnnotationType::simple("Nope")).empty());

  EXPECT_EQ(backtick_generic_name(AnnotationType::backtick(AnnotationType::simple("T"))), "T");
  // The name is found through the union and the non-nil wrapper, past the member that is no
  // backtick type.
  EXPECT_EQ(backtick_generic_name(AnnotationType::union_of(
                {AnnotationType::simple("nil"), AnnotationType::non_nil(AnnotationType::backtick(AnnotationType::simple("K")))})),
            "K");
  EXPECT_EQ(backtick_generic_name(AnnotationType::simple("T")), std::nullopt);
  // Only a plain name between the backticks counts as a generic's name.
  EXPECT_EQ(backtick_generic_name(AnnotationType::backtick(AnnotationType::array(AnnotationType::simple("T")))),
            std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

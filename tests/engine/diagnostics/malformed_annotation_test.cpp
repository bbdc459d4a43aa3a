// The malformed-annotation rule over small snippets: each message, its range, and
// the lines that must stay silent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/malformed_annotation.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::ExpectedReport;

// Rows below pair this code with a message and the piece of source text that the report's range
// must cover.
constexpr std::string_view M = "malformed-annotation";

// An empty expected list is a real check: the rule must stay silent on that source.
struct MalformedCase {
  const char* name;
  std::string source;
  std::vector<ExpectedReport> expected;
};

// Both sides are built from the same source: run_rule renders what the rule reports, and
// expect_lines turns the expected texts into lines of the same form. Whole lists are compared, so
// an extra report or a changed order fails just as a missing one does.
void run_malformed_cases(const std::vector<MalformedCase>& cases) {
  for (const MalformedCase& c : cases) {
    // All rows share one assertion, so the trace is what tells which row failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testing::run_rule(rule_malformed_annotation(), c.source), testing::expect_lines(c.source, c.expected));
  }
}

// The reported range is the tag name without its at sign: in "---@paramm x" it starts after the
// four bytes "---@" and covers the six of "paramm".
TEST(MalformedAnnotation, TagsAndSkippedLines) {
  // A tag that merely begins with "diagnostic" is passed over, so "@diagnostics" isn't reported as
  // unknown. A directive later on the line neither hides the bad tag before it nor gets a report
  // of its own.
  run_malformed_cases({
      {"unknown tag", "---@paramm x number\nlocal x = 1\n", {{M, "unknown annotation '@paramm'", "paramm"}}},
      {"spaced form, same bytes", "--- @paramm x number\n", {{M, "unknown annotation '@paramm'", "paramm"}}},
      {"tag at the end of the text", "---@bogus", {{M, "unknown annotation '@bogus'", "bogus"}}},
      {"diagnostic directive", "---@diagnostic disable-next-line: foo\n", {}},
      {"misspelled directive starts with diagnostic", "---@diagnostics x\n", {}},
      {"nothing after the at sign", "---@\n", {}},
      {"empty tag", "---@ x\n", {}},
      {"two dashes are no annotation", "--@paramm x\n", {}},
      {"tag names are case-sensitive", "---@Param x number\n", {{M, "unknown annotation '@Param'", "Param"}}},
      {"tags without checks", "---@meta\n---@nodiscard\n---@see foo\n---@async\n", {}},
      {"text after a directive is not read", "---@paramm x ---@diagnostic disable: foo\n",
       {{M, "unknown annotation '@paramm'", "paramm"}}},
  });
}

// The message depends on how much of the line is present. Spaces alone count as empty, and a
// visibility word is not a field name: "@field private" lacks both name and type, while "@field
// protected name" lacks only the type. Value lines starting with "---|" supply the type for an
// alias or return above them; a plain comment in between keeps that link, a line of code breaks
// it.
TEST(MalformedAnnotation, NamesAndTypes) {
  // The last rows spell UTF-8 bytes as hex escapes. Such an escape takes in every hex digit that
  // follows, so a letter from a to f placed right after one would become part of it; the x and n
  // used here end it. The accented letter counts as a name, which is why that row asks for a type
  // only and not for a name and type.
  run_malformed_cases({
      {"param without type", "---@param x\n", {{M, "@param requires a type after the parameter name", "param"}}},
      {"param empty", "---@param   \n", {{M, "@param requires a name and type", "param"}}},
      {"param complete", "---@param x number\n", {}},
      {"field private only", "---@field private\n", {{M, "@field requires a name and type", "field"}}},
      {"field type without name", "---@field fun(): string\n",
       {{M, "@field is missing a field name before its type", "field"}}},
      {"field name only", "---@field protected name\n", {{M, "@field requires a type after the field name", "field"}}},
      {"field bracketed string key", "---@field [\"key\"] number\n", {}},
      {"field complete", "---@field public x number\n", {}},
      {"alias without type", "---@alias Mode\n", {{M, "@alias requires a type after the alias name", "alias"}}},
      {"alias followed by value line", "---@alias Mode\n---| \"a\"\n---| \"b\"\n", {}},
      {"alias value line after a plain comment", "---@alias Mode\n-- note\n---| \"a\"\n", {}},
      {"alias value line after code does not count", "---@alias Mode\nlocal x = 1\n---| \"a\"\n",
       {{M, "@alias requires a type after the alias name", "alias"}}},
      {"generic alias", "---@alias Pair<K, V> table<K, V>\n", {}},
      {"alias empty", "---@alias\n", {{M, "@alias requires a name and type", "alias"}}},
      {"return alone", "---@return\n", {{M, "@return requires a type", "return"}}},
      {"return with value lines", "---@return\n---| \"a\"\n", {}},
      {"type without type", "---@type -- just a note\n", {{M, "@type requires a type", "type"}}},
      {"event empty", "---@event\n",
       {{M, "@event requires a type and event name (e.g. @event MyEvent \"EVENT_NAME\")", "event"}}},
      {"event type only", "---@event MyEvent\n",
       {{M, "@event requires an event name after the type (e.g. @event MyEvent \"EVENT_NAME\")", "event"}}},
      {"event complete", "---@event MyEvent \"PLAYER_LOGIN\"\n", {}},
      {"overload not fun", "---@overload string\n", {{M, "@overload requires a 'fun(...)' signature", "overload"}}},
      {"overload fun", "---@overload fun(x: number): string\n", {}},
      // White space beyond ASCII ends a tag and a word as a space does.
      {"no-break space after the tag", "---@param\xC2\xA0x\n",
       {{M, "@param requires a type after the parameter name", "param"}}},
      {"ideographic space between name and type", "---@param x\xE3\x80\x80number\n", {}},
      {"a letter beyond ASCII stays in the word", "---@param \xC3\xA9\n",
       {{M, "@param requires a type after the parameter name", "param"}}},
  });
}

// A single word after the name is taken for a parent that lacks its colon, even when a "#"
// description follows, while several plain words are read as a description. So "Foo Bar" reports
// and "Foo some description" does not. Spaces inside the angle brackets of "Box<K, V>" don't split
// the name.
TEST(MalformedAnnotation, ClassAndEnumLines) {
  // A modifier without a name stays silent, unlike a bare tag, which reports the missing name.
  run_malformed_cases({
      {"bracketed name", "---@class Foo[]\n",
       {{M, "@class name 'Foo[]' looks like a type expression; did you mean '@type Foo[]'?", "class"}}},
      {"parent without colon", "---@class Foo Bar\n",
       {{M, "@class parent type requires ':' separator (e.g. @class Name : Parent)", "class"}}},
      {"parent before a description", "---@enum Foo Bar # about\n",
       {{M, "@enum parent type requires ':' separator (e.g. @enum Name : Parent)", "enum"}}},
      {"parent with colon", "---@class Foo : Bar\n", {}},
      {"colon glued to the name", "---@class Foo: Bar\n", {}},
      {"description", "---@class Foo some description\n", {}},
      {"modifier", "---@class (partial) Foo\n", {}},
      {"modifier without name", "---@class (partial)\n", {}},
      {"generic name with spaces", "---@class Box<K, V> : Base\n", {}},
      {"empty", "---@enum\n", {{M, "@enum requires a name", "enum"}}},
  });
}

// Each index tag can fail in steps, each with its own message: nothing given, not a number, then
// zero. The builds-field tag also needs a type after a good index. Zero is judged by value, so
// "00" fails like "0", and a leading plus sign is accepted.
TEST(MalformedAnnotation, IndexTags) {
  // The value 99999999999 is too large for 32 bits and gets the same message as a word, not one
  // about range. For built-name, "-- later" is cut as a comment and leaves nothing, whereas "--x"
  // without the space stays a word and so fails as not numeric.
  run_malformed_cases({
      {"builds-field zero", "---@builds-field 0 string\n",
       {{M, "@builds-field parameter index must be >= 1 (1-based)", "builds-field"}}},
      {"builds-field double zero", "---@builds-field 00 string\n",
       {{M, "@builds-field parameter index must be >= 1 (1-based)", "builds-field"}}},
      {"builds-field no type", "---@builds-field 1\n",
       {{M, "@builds-field requires a type after the parameter index (e.g. @builds-field 1 string)", "builds-field"}}},
      {"builds-field word", "---@builds-field x string\n",
       {{M, "@builds-field requires a numeric parameter index (e.g. @builds-field 1 string)", "builds-field"}}},
      {"builds-field empty", "---@builds-field\n",
       {{M, "@builds-field requires a parameter index and type (e.g. @builds-field 1 string)", "builds-field"}}},
      {"builds-field complete", "---@builds-field +2 string\n", {}},
      {"narrows-arg word", "---@narrows-arg x\n",
       {{M, "@narrows-arg requires a numeric parameter index (e.g. @narrows-arg 1)", "narrows-arg"}}},
      {"built-name description only", "---@built-name # the name\n",
       {{M, "@built-name requires a parameter index (e.g. @built-name 1)", "built-name"}}},
      {"built-name comment word", "---@built-name -- later\n",
       {{M, "@built-name requires a parameter index (e.g. @built-name 1)", "built-name"}}},
      {"stores-into alone", "---@stores-into\n",
       {{M, "@stores-into requires a parameter index (e.g. @stores-into 1)", "stores-into"}}},
      {"stores-into comment word is not cut", "---@stores-into --x\n",
       {{M, "@stores-into requires a numeric parameter index (e.g. @stores-into 1)", "stores-into"}}},
      {"creates-global zero", "---@creates-global 0\n",
       {{M, "@creates-global parameter index must be >= 1 (1-based)", "creates-global"}}},
      {"generates-events overflow", "---@generates-events 99999999999\n",
       {{M, "@generates-events requires a numeric parameter index (e.g. @generates-events 1)", "generates-events"}}},
      {"callback-event-arg zero", "---@callback-event-arg 0\n",
       {{M, "@callback-event-arg argument index must be >= 1 (1-based)", "callback-event-arg"}}},
      {"callback-event-arg fine", "---@callback-event-arg 1\n", {}},
  });
}

// List tags give one report per line. A missing comma is named by the word after the gap, and
// unknown flavors are gathered into one message in source order, as in "tbc, wrath". One bad entry
// is enough: "T: boolean, U" reports although its first entry is complete.
TEST(MalformedAnnotation, ListsFlavorsAndSecretTags) {
  // Rows that use the core::secrets constants follow a change of wording there by themselves; the
  // messages written out here have to be edited along with the rule.
  run_malformed_cases({
      {"flavor missing comma", "---@flavor-narrows retail classic\n",
       {{M, "@flavor-narrows is missing a ',' before 'classic'", "flavor-narrows"}}},
      {"flavor unknown", "---@flavor-narrows retail, tbc, wrath\n",
       {{M, "@flavor-narrows has unknown flavor name(s): tbc, wrath", "flavor-narrows"}}},
      {"flavor case-insensitive", "---@flavor-narrows Retail\n", {}},
      {"flavor empty", "---@flavor-narrows\n",
       {{M, "@flavor-narrows requires one or more flavor names (e.g. @flavor-narrows retail, classic)",
         "flavor-narrows"}}},
      {"flavor with description", "---@flavor-narrows retail, classic # both\n", {}},
      {"requires empty", "---@requires\n",
       {{M, "@requires requires a type parameter and constraint (e.g. @requires T: boolean)", "requires"}}},
      {"requires without constraint", "---@requires T: boolean, U\n",
       {{M, "@requires entries must have the form 'T: Constraint' (e.g. @requires T: boolean)", "requires"}}},
      {"requires complete", "---@requires T: boolean, U: string\n", {}},
      {"correlated one name", "---@correlated a\n",
       {{M, "@correlated requires at least two field names (e.g. @correlated field1, field2)", "correlated"}}},
      {"secret-when empty", "---@secret-when\n",
       {{M, "@secret-when requires a predicate name (e.g. @secret-when SecretWhenInCombat)", "secret-when"}}},
      {"secret-aspect empty", "---@secret-aspect\n",
       {{M, "@secret-aspect requires an aspect name (e.g. @secret-aspect Text)", "secret-aspect"}}},
      {"secret-guard bad kind", "---@secret-guard value secret\n",
       {{M, "@secret-guard requires a parameter name and one of: is-secret, accessible, any-secret (e.g. "
            "@secret-guard value is-secret)",
         "secret-guard"}}},
      {"secret-guard fine", "---@secret-guard value any-secret\n", {}},
      {"secret-unless one word", "---@secret-unless unit\n",
       {{M, "@secret-unless requires a parameter name and at least one value (e.g. @secret-unless unit player)",
         "secret-unless"}}},
      {"secret-args bad mode", "---@secret-args sometimes\n", {{M, std::string(core::secrets::kSecretArgsMessage), "secret-args"}}},
      {"secret-args fine", "---@secret-args untainted i j\n", {}},
      {"secret-clears empty", "---@secret-clears\n", {{M, std::string(core::secrets::kSecretClearsMessage), "secret-clears"}}},
      {"secret-restriction-guard empty", "---@secret-restriction-guard\n",
       {{M, std::string(core::secrets::kSecretRestrictionGuardMessage), "secret-restriction-guard"}}},
      {"secret-precondition empty", "---@secret-precondition\n",
       {{M, std::string(core::secrets::kSecretPreconditionMessage), "secret-precondition"}}},
      {"secret-satisfies empty", "---@secret-satisfies\n",
       {{M, std::string(core::secrets::kSecretSatisfiesMessage), "secret-satisfies"}}},
  });
}

// A bad target is itself the reported range, while a missing part is reported on the tag name. In
// the long comment form the single bracket of "t[1]" doesn't close the comment, so the whole
// target is still read.
TEST(MalformedAnnotation, CastLines) {
  run_malformed_cases({
      {"field path target", "local self = {}\n---@cast self.x string\n",
       {{M, "@cast target must be a variable name, not a field path", "self.x"}}},
      {"long form field path", "local t = {}\nlocal v = t --[[@cast t[1] string]]\n",
       {{M, "@cast target must be a variable name, not a field path", "t[1]"}}},
      {"no type", "---@cast x\n", {{M, "@cast requires a type after the variable name", "cast"}}},
      {"empty", "---@cast\n", {{M, "@cast requires a variable name and type", "cast"}}},
      {"complete", "local x\n---@cast x string\n", {}},
  });
}

// Names after the tag are looked up as fields while a class or enum line above is still in effect,
// and as variables otherwise; the message says which lookup failed. Inherited fields count, so "a"
// declared on Base satisfies a tag under Foo. For the enum, the fields come from the table that
// follows the tag: "a" is found in "{ a = 1 }" and "b" is not.
TEST(MalformedAnnotation, CorrelatedReferencesFollowTheClassAbove) {
  // The two numbers narrow the range within the quoted text, as offset and length: in "a, c" the
  // pair 3, 1 picks out the "c". The quoted text is longer than the name because a lone "c" also
  // occurs in "class".
  run_malformed_cases({
      {"unknown field of the class above",
       "---@class Foo\n---@field a number\n---@field b number\n---@correlated a, c\nlocal Foo = {}\n",
       {{M, "@correlated references unknown field 'c' on class 'Foo'", "c\n", 0, 1}}},
      {"inherited fields count",
       "---@class Base\n---@field a number\nlocal Base = {}\n"
       "---@class Foo : Base\n---@field b number\n---@correlated a, b\nlocal Foo = {}\n",
       {}},
      {"code between ends the class context",
       "---@class Foo\n---@field a number\nlocal Foo = {}\nlocal a = 1\n---@correlated a, c\nlocal x = 1\n",
       {{M, "@correlated references unknown variable 'c'", "a, c", 3, 1}}},
      {"class unknown to the file checks nothing", "---@class (partial)\n---@correlated x, y\n", {}},
      {"a class line that reports still names the class",
       "---@class Foo Bar\n---@field a number\n---@correlated a, c\nlocal Foo = {}\n",
       {{M, "@class parent type requires ':' separator (e.g. @class Name : Parent)", "class"},
        {M, "@correlated references unknown field 'c' on class 'Foo'", "c\n", 0, 1}}},
      {"a plain comment keeps the class context",
       "---@enum Mode\n-- values below\n---@correlated a, b\nlocal Mode = { a = 1 }\n",
       {{M, "@correlated references unknown field 'b' on class 'Mode'", "b\n", 0, 1}}},
  });
}

// 65 levels is one more than the 64 the message allows. However many levels lie past the limit,
// there is one report, and it covers the whole comment and not the spot where the limit is
// crossed.
TEST(MalformedAnnotation, DeepNestingIsReportedOnceOverTheComment) {
  std::string type;
  for (int i = 0; i < 65; ++i) type += "table<string, ";
  type += "number";
  for (int i = 0; i < 65; ++i) type += ">";
  // Kept apart from the source because it serves twice: as the start of the snippet and as the
  // text the range must cover, without the newline.
  const std::string comment = "---@type " + type;
  run_malformed_cases({
      {"65 levels", comment + "\nlocal x\n",
       {{M, "type nested more than 64 levels deep; it reads as `any` past that depth", comment}}},
  });
  // The same shape well under the limit must give no report, so nesting alone is not what triggers
  // it.
  std::string shallow;
  for (int i = 0; i < 30; ++i) shallow += "table<string, ";
  shallow += "number";
  for (int i = 0; i < 30; ++i) shallow += ">";
  run_malformed_cases({{"30 levels with many brackets", "---@type " + shallow + "\nlocal x\n", {}}});
}

// Calls the rule directly, because severity, related entries and the annotation flag are not part
// of the line comparison used above.
TEST(MalformedAnnotation, DiagnosticsCarryTheWarningSeverity) {
  const auto a = testing::analyse_fixture("---@paramm x\n");
  std::vector<Diagnostic> out;
  rule_malformed_annotation().check_file(a.file, *a.tree, out);
  // Must be an ASSERT: the checks after it read out[0], which doesn't exist if the rule reported
  // nothing.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].severity, 2u);
  EXPECT_TRUE(out[0].related.empty());
  EXPECT_TRUE(rule_malformed_annotation().is_annotation_rule());
}

}  // namespace
}  // namespace orvane::engine::diagnostics

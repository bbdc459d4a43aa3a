// The secret-value annotation pass over small stub folders: functions, return,
// class, field, event and parameter lines, line ends, and a second run that adds nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "stub_gen/secret_stubs/secret_annotations.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace secret_pass_t {

// Binary mode keeps carriage returns, so line ends are compared byte for byte. A file that cannot
// be opened reads as an empty string. The extra parentheses keep the return expression from being
// read as a function type.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the pass and returns its log.
std::string annotate(const std::filesystem::path& folder, const SecretValueRules& rules) {
  // gtest allows one open capture of stderr at a time, so the capture begun here must be ended
  // before the next call.
  testing::internal::CaptureStderr();
  apply_secret_annotations(folder, rules);
  return testing::internal::GetCapturedStderr();
}

// These rules, SAMPLE_STUB and SAMPLE_ANNOTATED belong together: a change to one entry changes the
// expected text of the matching block.
SecretValueRules sample_rules() {
  SecretValueRules rules;
  FunctionSecretRule health;
  health.when = {{"SecretWhenUnitHealthRestricted", "Health is hidden."}};
  health.returns = {{"health", true}, {"max", false}};
  health.unless = UnitTokenExemption{"unit", 0, {"player"}};
  // ReturnNothing means that the call may give no values, so both returns become optional, max too
  // although it is not secret.
  health.preconditions = {{"RequiresUnit", std::nullopt, core::SecretFailure::ReturnNothing}};
  rules.functions["C_Unit.GetHealth"] = health;
  FunctionSecretRule loose;
  // ReturnWithError makes returns optional as well. Without any secret, Loose shows the nil
  // handling alone: "string|number" gains "|nil", while "string|nil", "string?" and "nil" already
  // admit nil and stay.
  loose.preconditions = {{"RequiresThing", std::nullopt, core::SecretFailure::ReturnWithError}};
  rules.functions["Loose"] = loose;
  FunctionSecretRule positional;
  // The stub's return lines for Positional carry no names, so the marks apply by order and the
  // second line becomes secret.
  positional.returns = {{"a", false}, {"b", true}};
  rules.functions["Positional"] = positional;
  FunctionSecretRule event;
  event.when = {{"SecretWhenInCombat", std::nullopt}};
  event.returns = {{"unitTarget", false}, {"amount", true}};
  rules.events["UNIT_HEALTH"] = event;
  // math.floor has no rule of its own and gets its policy from the "math." prefix, written as
  // "untainted".
  rules.lua_prefix_policies = {{"math.", core::SecretArgPolicy::AllowedWhenUntainted}};
  rules.structure_fields["FooInfo"] = {"count"};
  // For a class only the predicate's name is written, so "not written" must not turn up in the
  // result. Functions do write the doc, as the health rule shows.
  rules.structure_conditions["FooInfo"] = {{"SecretWhenA", "not written"}, {"SecretWhenB", std::nullopt}};
  return rules;
}

// Several lines check where a block ends. The blank line closes the FooInfo block, so the later
// count field stays plain, and "local x = 1" closes the event, so the amount parameter of Other is
// not wrapped.
constexpr const char* SAMPLE_STUB =
    "---@meta _\n"
    "---@param unit UnitToken\n"
    "---@return number health\n"
    "---@return number max\n"
    "function C_Unit.GetHealth(unit) end\n"
    "\n"
    "---@return string|number a\n"
    "---@return string|nil b\n"
    "---@return string? c\n"
    "---@return nil d\n"
    "---@return fun() e\n"
    "---@return string | nil r\n"
    "function Loose() end\n"
    "---@return number\n"
    "---@return number\n"
    "---@param x number\n"
    "function Positional(x) end\n"
    "function math.floor(x) end\n"
    "---@class FooInfo : Base\n"
    "---@field count? number The count\n"
    "---@field other number\n"
    "---@field count secret<number>\n"
    "\n"
    "---@field count number\n"
    "---@class (exact) FooInfo\n"
    "---@event FrameEvent \"UNIT_HEALTH\"\n"
    "---@param unitTarget UnitToken\n"
    "---@param amount number\n"
    "local x = 1\n"
    "---@param amount number\n"
    "function Other(amount) end\n";

// For a function the new lines go directly above the "function" line, after its params and
// returns, in the order when, unless, precondition. For a class or an event they follow the
// declaring line, ahead of its fields or params. The count field that was already secret is not
// wrapped twice.
constexpr const char* SAMPLE_ANNOTATED =
    "---@meta _\n"
    "---@param unit UnitToken\n"
    "---@return secret<number>? health\n"
    "---@return number? max\n"
    "---@secret-when SecretWhenUnitHealthRestricted Health is hidden.\n"
    "---@secret-unless unit player\n"
    "---@secret-precondition RequiresUnit ReturnNothing\n"
    "function C_Unit.GetHealth(unit) end\n"
    "\n"
    "---@return string|number|nil a\n"
    "---@return string|nil b\n"
    "---@return string? c\n"
    "---@return nil d\n"
    "---@return fun() e\n"
    "---@return string? | nil r\n"
    "---@secret-precondition RequiresThing ReturnWithError\n"
    "function Loose() end\n"
    "---@return number\n"
    "---@return secret<number>\n"
    "---@param x number\n"
    "function Positional(x) end\n"
    "---@secret-args untainted\n"
    "function math.floor(x) end\n"
    "---@class FooInfo : Base\n"
    "---@secret-when SecretWhenA\n"
    "---@secret-when SecretWhenB\n"
    "---@field count? secret<number> The count\n"
    "---@field other number\n"
    "---@field count secret<number>\n"
    "\n"
    "---@field count number\n"
    "---@class (exact) FooInfo\n"
    "---@event FrameEvent \"UNIT_HEALTH\"\n"
    "---@secret-when SecretWhenInCombat\n"
    "---@param unitTarget UnitToken\n"
    "---@param amount secret<number>\n"
    "local x = 1\n"
    "---@param amount number\n"
    "function Other(amount) end\n";

TEST(SecretAnnotationPass, AnnotatesFunctionsClassesAndEventsThenAddsNothingTheSecondTime) {
  test::TempDir dir;
  const auto path = dir.write("Unit/Health.lua", SAMPLE_STUB);
  const SecretValueRules rules = sample_rules();
  const std::string log = annotate(dir.path(), rules);
  EXPECT_EQ(file_text(path), SAMPLE_ANNOTATED);
  EXPECT_NE(log.find("  Secret values: annotated 1 stub file(s) under " + dir.path().string()), std::string::npos)
      << log;

  // Equal text cannot show whether the file was written again. Replacing it through a temporary
  // file would give the path a new inode, so the inode numbers before and after the second run are
  // compared.
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const std::string again = annotate(dir.path(), rules);
  EXPECT_EQ(file_text(path), SAMPLE_ANNOTATED);
  EXPECT_NE(again.find("annotated 0 stub file(s)"), std::string::npos) << again;
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "the second run must not replace the file";
}

TEST(SecretAnnotationPass, LineEndsAndUntouchedFiles) {
  test::TempDir dir;
  SecretValueRules rules;
  FunctionSecretRule rule;
  rule.args = core::SecretArgPolicy::NotAllowed;
  rules.functions["F"] = rule;
  // No rule names G, so this file keeps its CRLF line ends and is not counted.
  const auto untouched = dir.write("a.lua", "---@return number\r\nfunction G() end\r\n");
  // Once a file gains an annotation, the whole file is written with plain newlines, including
  // lines the pass did not otherwise change, such as the header.
  const auto crlf = dir.write("b.lua", "-- header\r\nfunction F() end\r\n");
  // A missing newline at the end stays missing: "local y" closes the result without one.
  const auto open = dir.write("c.lua", "function F() end\r\nlocal y");
  // The byte 0xff is never valid in UTF-8. The file is left as it is although F has a rule, which
  // makes the count two, for b.lua and c.lua.
  const auto bad = dir.write("d.lua", "function F() end \xff\n");
  const std::string log = annotate(dir.path(), rules);
  EXPECT_EQ(file_text(untouched), "---@return number\r\nfunction G() end\r\n");
  EXPECT_EQ(file_text(crlf), "-- header\n---@secret-args none\nfunction F() end\n");
  EXPECT_EQ(file_text(open), "---@secret-args none\nfunction F() end\nlocal y");
  EXPECT_EQ(file_text(bad), "function F() end \xff\n");
  EXPECT_NE(log.find("annotated 2 stub file(s)"), std::string::npos) << log;

  // A folder that does not exist is no error: the pass ends normally and reports zero files.
  const std::string none = annotate(dir.path() / "missing", rules);
  EXPECT_NE(none.find("annotated 0 stub file(s)"), std::string::npos) << none;
}

// The replacement goes through a temporary file beside the stub; a name at the length
// limit leaves no room for it, which fails for every user, the super-user included.
TEST(SecretAnnotationPass, AFileThatCannotBeWrittenIsWarnedAboutAndThePassGoesOn) {
  test::TempDir dir;
  SecretValueRules rules;
  rules.functions["F"].args = core::SecretArgPolicy::NotAllowed;
  // The name is 254 bytes long. That fits the usual limit of 255, but a temporary name that adds
  // more than one byte does not.
  const auto locked = dir.write(std::string(250, 'a') + ".lua", "function F() end\n");
  // The second stub lies in a subfolder, so its annotation shows both that folders are searched in
  // depth and that the failed file did not end the pass.
  const auto open = dir.write("open/b.lua", "function F() end\n");
  const std::string log = annotate(dir.path(), rules);
  EXPECT_EQ(file_text(locked), "function F() end\n");
  EXPECT_EQ(file_text(open), "---@secret-args none\nfunction F() end\n");
  EXPECT_NE(log.find("Failed to write secret annotations to " + locked.string() + ": File name too long"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("annotated 1 stub file(s)"), std::string::npos) << log;
}

// The events file writes the type first and the event's own name second.
TEST(SecretAnnotationPass, EventLinesFindTheirRuleByTheEventsOwnName) {
  SecretValueRules rules;
  rules.events["UNIT_HEALTH"].when = {{"SecretWhenInCombat", std::nullopt}};
  // The name has to match as a whole, with or without quotes and with or without a type before it.
  // UNIT_HEALTH_X only begins with a known name and finds no rule, and neither does a line where
  // other words follow the name.
  const struct {
    const char* event_line;
    bool annotated;
  } cases[] = {
      {"---@event FrameEvent \"UNIT_HEALTH\"", true}, {"---@event \"UNIT_HEALTH\"", true},
      {"---@event UNIT_HEALTH", true},               {"---@event   UNIT_HEALTH  trailing words", false},
      {"---@event UNIT_HEALTH_X", false},
  };
  for (const auto& c : cases) {
    // Each case gets a new folder, so the pass sees one events file at a time.
    test::TempDir dir;
    const std::string text = std::string(c.event_line) + "\nlocal _ = nil\n";
    const auto path = dir.write("events.lua", text);
    annotate(dir.path(), rules);
    const std::string expected =
        c.annotated ? std::string(c.event_line) + "\n---@secret-when SecretWhenInCombat\nlocal _ = nil\n" : text;
    EXPECT_EQ(file_text(path), expected) << c.event_line;
  }
}

// A final "?" is taken off, the rest wrapped and the "?" put back outside, so "string?" becomes
// "secret<string>?" and a bare "?" becomes "secret<>?". A union is wrapped as a whole. Table,
// array and function types come back unchanged, and so does a type that is already secret, which
// lets a second run add nothing.
TEST(SecretAnnotationPass, WrapSecretType) {
  const struct {
    const char* type;
    const char* wrapped;
  } cases[] = {
      {"number", "secret<number>"},       {"string?", "secret<string>?"},   {"?", "secret<>?"},
      {"secret<number>", "secret<number>"}, {"table<string, number>", "table<string, number>"},
      {"number[]", "number[]"},           {"number[]?", "number[]?"},       {"fun(x: number)", "fun(x: number)"},
      {"string|nil", "secret<string|nil>"},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap_secret_type(c.type), c.wrapped) << c.type;
}

}  // namespace secret_pass_t
}  // namespace orvane::stub_gen

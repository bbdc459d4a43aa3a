// The `---@secret-…` lines of a rule, and their reading back by the annotation parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "stub_gen/secret_stubs/secret_line_render.hpp"

namespace orvane::stub_gen {
namespace secret_render_t {

using Lines = std::vector<std::string>;

// Checks how the secret rule of a function becomes annotation lines and how the annotation parser
// reads those lines back. The rules are built by hand, rendered with a list of parameter names and
// compared as exact text. One case then feeds all rendered lines to parse_annotation_lines and
// inspects the resulting block, so the line text is the contract between the two sides. A change
// of order, spacing or keyword in either one shows up here.
TEST(SecretLineRender, EveryMemberInItsFixedOrder) {
  FunctionSecretRule rule;
  // The members are name, doc and failure mode, in that order, although the rendered line puts the
  // failure mode before the doc.
  rule.preconditions = {{"RequiresA", std::nullopt, core::SecretFailure::ReturnNothing},
                        {"RequiresB", "Needs B.", std::nullopt}};
  // Each binding holds a stored name, a position in the parameter list and the names bound to it.
  // Position 0 picks "who" from the list {who, what}, which gives who=unit1.
  rule.satisfies = SecretGuardRule{GuardTarget::fixed(), "RequiresComparableUnitTokens",
                                   {{"unit1", 0, {"unit1"}}, {"unit2", 1, {"unit2"}}}, std::nullopt};
  // The target is the parameter at position 1, so the line names "what"; "type" is used only when
  // no name list is given.
  rule.restriction_guard = SecretGuardRule{GuardTarget::at_param(1), "type", {}, "Enum.AddOnRestrictionState.Inactive"};
  // The two predicates travel as one comma-joined word. The second binding has no bound names and
  // still renders as "what=", so the parameter is not lost.
  rule.clears = SecretGuardRule{GuardTarget::fixed(), "SecretWhenA,SecretWhenB",
                                {{"unit", 0, {"unit", "unitToken"}}, {"index", 1, {}}}, std::nullopt};
  rule.unless = UnitTokenExemption{"unit", 0, {"player", "pet"}};
  rule.aspects = {"Name", "Health"};
  rule.args = core::SecretArgPolicy::NotAllowed;
  rule.when = {{"SecretWhenA", std::nullopt}, {"SecretWhenB", "Doc of B."}};
  // The expected order is fixed by the renderer and not by the order of the assignments above:
  // when, args, aspects, unless, clears, restriction guard, satisfies, preconditions. The indexes
  // 5, 7 and 8 used below depend on it.
  EXPECT_EQ(render_secret_annotations(rule, {"who", "what"}),
            (Lines{"---@secret-when SecretWhenA", "---@secret-when SecretWhenB Doc of B.", "---@secret-args none",
                   "---@secret-aspect Name", "---@secret-aspect Health", "---@secret-unless who player pet",
                   "---@secret-clears SecretWhenA,SecretWhenB who=unit,unitToken what=",
                   "---@secret-restriction-guard what == Enum.AddOnRestrictionState.Inactive",
                   "---@secret-satisfies RequiresComparableUnitTokens who=unit1 what=unit2",
                   "---@secret-precondition RequiresA ReturnNothing", "---@secret-precondition RequiresB Needs B."}));
  // Without parameter names (an event) the stored names stand in.
  EXPECT_EQ(render_secret_annotations(rule, {})[5], "---@secret-unless unit player pet");
  EXPECT_EQ(render_secret_annotations(rule, {})[7],
            "---@secret-restriction-guard type == Enum.AddOnRestrictionState.Inactive");
  // With the stored names, each parameter is equal to its single bound name, so the line shortens
  // unit1=unit1 to unit1.
  EXPECT_EQ(render_secret_annotations(rule, {})[8], "---@secret-satisfies RequiresComparableUnitTokens unit1 unit2");
}

TEST(SecretLineRender, SmallRulesAndEdgeShapes) {
  FunctionSecretRule untainted;
  untainted.args = core::SecretArgPolicy::AllowedWhenUntainted;
  EXPECT_EQ(render_secret_annotations(untainted, {}), (Lines{"---@secret-args untainted"}));
  // A rule with nothing set gives no lines, even when parameter names are passed.
  EXPECT_TRUE(render_secret_annotations(FunctionSecretRule{}, {"a"}).empty());
  FunctionSecretRule no_tokens;
  // Position 3 lies outside the one-name list {"a"}, so the stored name "unit" is used. The empty
  // token list leaves the space after the name in place.
  no_tokens.unless = UnitTokenExemption{"unit", 3, {}};
  EXPECT_EQ(render_secret_annotations(no_tokens, {"a"}), (Lines{"---@secret-unless unit "}));
  // The same guard renders as "index" when position 1 exists in the list and falls back to its own
  // "guard" when the list is empty.
  const SecretGuardRule at_index{GuardTarget::at_param(1), "guard", {}, std::nullopt};
  EXPECT_EQ(render_guard_rule(at_index, {"unit", "index"}), "index");
  EXPECT_EQ(render_guard_rule(at_index, {}), "guard");
  EXPECT_EQ(render_precondition_line({"RequiresX", std::nullopt, std::nullopt}), "---@secret-precondition RequiresX");
  // Carriage return and newline each become one space, since an annotation must stay on one line.
  // Hence "\r\n" gives two spaces and the final "\n" leaves a trailing one.
  EXPECT_EQ(render_precondition_line({"RequiresX", "Line one\r\nline two\n", core::SecretFailure::Error}),
            "---@secret-precondition RequiresX Error Line one  line two ");
}

TEST(SecretLineRender, LinesReadBackThroughTheAnnotationParser) {
  FunctionSecretRule rule;
  rule.when = {{"SecretWhenA", std::nullopt}, {"SecretWhenB", "Two\nlines"}};
  rule.args = core::SecretArgPolicy::AllowedWhenTainted;
  rule.aspects = {"Name"};
  rule.unless = UnitTokenExemption{"unit", 0, {"player"}};
  rule.clears = SecretGuardRule{GuardTarget::fixed(), "SecretWhenA", {{"unit", 0, {"unit", "unitToken"}}}, "Enum.X.Y"};
  rule.restriction_guard = SecretGuardRule{GuardTarget::fixed(), "Combat", {}, std::nullopt};
  rule.satisfies = SecretGuardRule{GuardTarget::fixed(), "RequiresC", {{"unit", 0, {"unit"}}}, std::nullopt};
  rule.preconditions = {{"RequiresC", "Must\r\nhold", core::SecretFailure::ReturnWithError},
                        {"RequiresD", std::nullopt, std::nullopt}};
  const Lines lines = render_secret_annotations(rule, {"unit"});
  // The span only views the strings, so the lines are kept in a named vector that outlives the
  // call.
  const engine::annotations::AnnotationBlock block = engine::annotations::parse_annotation_lines(std::span(lines));

  // The size is asserted before the elements are read, because indexing past the end of a vector
  // is undefined.
  ASSERT_EQ(block.secret_when.size(), 2u);
  EXPECT_EQ(block.secret_when[0], (engine::annotations::SecretWhenDoc{"SecretWhenA", std::nullopt}));
  EXPECT_EQ(block.secret_when[1], (engine::annotations::SecretWhenDoc{"SecretWhenB", "Two lines"}));
  ASSERT_TRUE(block.secret_args);
  EXPECT_EQ(*block.secret_args, (core::SecretArgs{core::SecretArgPolicy::AllowedWhenTainted, {}}));
  EXPECT_EQ(block.secret_aspects.to_vector(), (std::vector<std::string>{"Name"}));
  ASSERT_TRUE(block.secret_unless);
  EXPECT_EQ(*block.secret_unless, (core::SecretExemption{"unit", {"player"}}));
  ASSERT_TRUE(block.secret_clears);
  EXPECT_EQ(block.secret_clears->predicates, (std::vector<std::string>{"SecretWhenA"}));
  ASSERT_EQ(block.secret_clears->bindings.size(), 1u);
  EXPECT_EQ(block.secret_clears->bindings[0].callee_params, (std::vector<std::string>{"unit", "unitToken"}));
  // The comparison value shares the line with the bindings, and both must come back separately.
  EXPECT_EQ(block.secret_clears->equals, "Enum.X.Y");
  ASSERT_TRUE(block.secret_restriction_guard);
  EXPECT_EQ(block.secret_restriction_guard->restriction, "Combat");
  ASSERT_TRUE(block.secret_satisfies);
  EXPECT_EQ(block.secret_satisfies->precondition, "RequiresC");
  ASSERT_EQ(block.secret_satisfies->bindings.size(), 1u);
  // Parameter and bound name are both "unit", so the line holds the bare word and the parser has
  // to restore the binding from it.
  EXPECT_EQ(block.secret_satisfies->bindings[0].guard_param, "unit");
  ASSERT_EQ(block.secret_preconditions.size(), 2u);
  // This type takes the failure mode before the doc, unlike the rule that was rendered. The two
  // spaces left by "\r\n" survive the parser.
  EXPECT_EQ(block.secret_preconditions[0],
            (core::SecretPrecondition{"RequiresC", core::SecretFailure::ReturnWithError, "Must  hold"}));
  EXPECT_EQ(block.secret_preconditions[1], (core::SecretPrecondition{"RequiresD", std::nullopt, std::nullopt}));
}

// A precondition without failure mode whose doc starts with a failure word reads back
// with that word as its failure mode: the line cannot tell the two apart.
TEST(SecretLineRender, PreconditionDocStartingWithAFailureWordIsReadAsTheMode) {
  const Lines lines = {render_precondition_line({"RequiresX", "Error when absent", std::nullopt})};
  EXPECT_EQ(lines[0], "---@secret-precondition RequiresX Error when absent");
  const engine::annotations::AnnotationBlock block = engine::annotations::parse_annotation_lines(std::span(lines));
  ASSERT_EQ(block.secret_preconditions.size(), 1u);
  EXPECT_EQ(block.secret_preconditions[0], (core::SecretPrecondition{"RequiresX", core::SecretFailure::Error, "when absent"}));
}

}  // namespace secret_render_t
}  // namespace orvane::stub_gen

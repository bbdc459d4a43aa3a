// A function's documentation block: its parts in order, each secrecy note, the stub
// exemptions of deprecation and of the arguments-only note, and the call-operator line.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/call_operator_text.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/function_docs.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/stub_deprecation.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using annotations::AnnotationType;
using core::FlavorSet;
using core::SecretMeta;
using testing::ContextBuilder;
using testing::TestStoreBuilder;

// The installed QueryContext outlives a single call, and the doc functions read it without being
// handed it. Resetting it before and after each test keeps one test's position or cleared
// predicates from changing the notes of the next.
class FunctionDocsTest : public ::testing::Test {
 protected:
  void SetUp() override { QueryContext::install(QueryContext{}); }
  void TearDown() override { QueryContext::install(QueryContext{}); }
};

SymbolIndex named_param(ContextBuilder& b, std::string name) { return b.local(std::move(name), b.root()); }

// The function is made with the builder that will answer for it, because its parameters are
// symbols of that builder. An empty optional means no documentation, which is not the same as
// empty text.
std::optional<std::string> docs_of(const std::function<Function(ContextBuilder&)>& make) {
  ContextBuilder b;
  const FunctionIndex id = b.function(make(b));
  return function_doc_markdown(b.ctx(), id);
}

TEST_F(FunctionDocsTest, PartsInOrder) {
  struct Case {
    const char* what;
    std::function<Function(ContextBuilder&)> make;
    std::optional<std::string> docs;
  };
  // Parts are joined by blank lines, and a part with nothing to say leaves no gap, so a lone doc
  // text comes out bare.
  const std::vector<Case> cases = {
      {"nothing to say", [](ContextBuilder&) { return Function{}; }, std::nullopt},
      {"a doc text alone, without separators",
       [](ContextBuilder&) {
         Function f;
         f.doc = "Does a thing.";
         return f;
       },
       "Does a thing."},
      {"deprecated without a message", [](ContextBuilder&) {
         Function f;
         f.deprecated = true;
         return f;
       },
       "**Deprecated.**"},
      {"every part",
       [](ContextBuilder& b) {
         Function f;
         f.deprecated = true;
         f.deprecated_message = "use Other";
         f.doc = "Description.";
         // Four parameters for four outcomes: a plain line; a `?` after an optional name; no `?`
         // where the annotation already admits nil, though the parameter is optional; and no line
         // at all without a description.
         f.args = {named_param(b, "plain"), named_param(b, "opt"), named_param(b, "nilable"), named_param(b, "bare")};
         f.param_annotations = {AnnotationType::simple("number"), AnnotationType::simple("string"),
                                AnnotationType::optional_of(AnnotationType::simple("string")),
                                AnnotationType::simple("")};
         f.param_optional = {false, true, true, false};
         f.param_descriptions = {std::optional<std::string>("first"), std::optional<std::string>("second"),
                                 std::optional<std::string>("third"), std::nullopt};
         f.return_annotations = {Num(), Str()};
         // The second return has no label, so its line goes from the tag straight to the dash and
         // the description.
         f.return_labels = {std::optional<std::string>("count"), std::nullopt};
         f.return_descriptions = {std::optional<std::string>("how many"), std::optional<std::string>("a name")};
         f.see = std::vector<std::string>{"Other", "Docs"};
         f.flavors = FlavorSet::retail() | FlavorSet::classic_era() | FlavorSet::forever();
         return f;
       },
       "**Deprecated.** use Other\n\nDescription.\n\n"
       "@*param* `plain` \u2014 first\n\n@*param* `opt?` \u2014 second\n\n@*param* `nilable` \u2014 third\n\n"
       "@*return* `count` \u2014 how many\n\n@*return* \u2014 a name\n\n"
       "@*see* Other\n\n@*see* Docs\n\n"
       "Flavors: Retail, Classic Era, Forever"},
      // Short description lists count as absent entries.
      {"descriptions shorter than the parameters",
       [](ContextBuilder& b) {
         Function f;
         // Two parameters but one description: position 1 lies past the end of the list and must
         // read as absent.
         f.args = {named_param(b, "a"), named_param(b, "b")};
         f.param_descriptions = {std::optional<std::string>("only a")};
         return f;
       },
       "@*param* `a` \u2014 only a"},
  };
  for (const Case& c : cases) EXPECT_EQ(docs_of(c.make), c.docs) << c.what;
}

TEST(SeeText, EntriesOrNone) {
  const std::vector<std::string> two = {"A", "B"};
  EXPECT_EQ(see_text(two), "@*see* A\n\n@*see* B");
  EXPECT_EQ(see_text({}), std::nullopt);
}

// One plain return, so that only the row under test writes a note.
std::optional<std::string> block_of(SecretMeta meta, std::vector<core::ValueType> returns = {Str()},
                                    std::vector<std::optional<std::string>> labels = {}) {
  ContextBuilder b;
  Function f;
  // The return types are an input because some notes are worded by them: those on tainted
  // arguments and on aspects read differently for a function without returns.
  f.return_annotations = std::move(returns);
  f.return_labels = labels;
  f.secret = core::SecretMetaBox(std::move(meta));
  const FunctionIndex id = b.function(std::move(f));
  return secrecy_block(b.ctx(), id);
}

TEST_F(FunctionDocsTest, SecrecyNotes) {
  using core::SecretArgPolicy;
  using core::SecretFailure;
  using core::SecretGuardKind;
  // Starts from a default record, so a row sets just the member whose note it tests.
  const auto meta = [](auto&& fill) {
    SecretMeta m;
    fill(m);
    return m;
  };
  const core::SecretArgBinding unit_binding{"unit", {"unit"}};
  struct Case {
    const char* what;
    SecretMeta meta;
    std::vector<core::ValueType> returns;
    std::optional<std::string> block;
  };
  // The value in a guard line is the result that carries the promise, and it varies: `false` for a
  // clearing guard unless the record names a value such as `Enum.X.Y`, `true` for satisfies, and
  // for a restriction the recorded value or else `false`. The first row returns a secret string
  // but has no `Returns may be secret values.` line, since its predicates already tell it.
  const std::vector<Case> cases = {
      {"predicates, with and without doc",
       meta([](SecretMeta& m) { m.when = {{"InCombat", std::nullopt}, {"OnMap", "while on the map"}}; }),
       {Sec(Str())},
       "**Secrecy**\n- May return secret values: `InCombat`\n- May return secret values: `OnMap` \u2014 while on the map"},
      {"exemption", meta([](SecretMeta& m) { m.unless = core::SecretExemption{"unit", {"player", "pet"}}; }), {Str()},
       "**Secrecy**\n- Never secret when `unit` is `\"player\"` or `\"pet\"`"},
      {"arguments never accepted, for parameters",
       meta([](SecretMeta& m) { m.args = core::SecretArgs{SecretArgPolicy::NotAllowed, {"a", "b"}}; }), {Str()},
       "**Secrecy**\n- Secret arguments: `NotAllowed` \u2014 never accepted for `a`, `b`"},
      {"tainted arguments with returns",
       meta([](SecretMeta& m) { m.args = core::SecretArgs{SecretArgPolicy::AllowedWhenTainted, {}}; }), {Str()},
       "**Secrecy**\n- Secret arguments: `AllowedWhenTainted` \u2014 accepted (results inherit their secrecy)"},
      {"tainted arguments without returns",
       meta([](SecretMeta& m) { m.args = core::SecretArgs{SecretArgPolicy::AllowedWhenTainted, {}}; }), {},
       "**Secrecy**\n- Secret arguments: `AllowedWhenTainted` \u2014 accepted"},
      {"aspects with returns", meta([](SecretMeta& m) { m.aspects = {"Text", "Shown"}; }), {Str()},
       "**Secrecy**\n- Secret aspect `Text`, `Shown`: returns secret values while the widget's aspect is secret"},
      {"aspects without returns", meta([](SecretMeta& m) { m.aspects = {"Text"}; }), {},
       "**Secrecy**\n- Secret aspect `Text`: passing a secret value marks the widget's aspect secret"},
      {"is-secret guard", meta([](SecretMeta& m) { m.guard = core::SecretGuard{"v", SecretGuardKind::IsSecret}; }),
       {Bool()}, "**Secrecy**\n- Guard: `true` means `v` is secret"},
      {"accessible guard",
       meta([](SecretMeta& m) { m.guard = core::SecretGuard{"v", SecretGuardKind::Accessible}; }), {Bool()},
       "**Secrecy**\n- Guard: `true` means `v` can be inspected (not secret)"},
      {"any-secret guard", meta([](SecretMeta& m) { m.guard = core::SecretGuard{"v", SecretGuardKind::AnySecret}; }),
       {Bool()}, "**Secrecy**\n- Guard: `false` means no value in `v` is secret"},
      {"clears everything", meta([](SecretMeta& m) { m.clears = core::SecretClears{{}, true, {}, std::nullopt}; }),
       {Bool()}, "**Secrecy**\n- Guard: `false` means no API returns secret values"},
      {"clears predicates for bound calls, with a value",
       meta([&](SecretMeta& m) { m.clears = core::SecretClears{{"A", "B"}, false, {unit_binding}, "Enum.X.Y"}; }),
       {Bool()}, "**Secrecy**\n- Guard: `Enum.X.Y` clears `A`, `B` for later calls with the same `unit`"},
      {"satisfies", meta([](SecretMeta& m) { m.satisfies = core::SecretSatisfies{"Ready", {}}; }), {Bool()},
       "**Secrecy**\n- Guard: `true` means `Ready` holds"},
      {"satisfies for bound calls",
       meta([&](SecretMeta& m) { m.satisfies = core::SecretSatisfies{"Ready", {unit_binding}}; }), {Bool()},
       "**Secrecy**\n- Guard: `true` means `Ready` holds for later calls with the same `unit`"},
      {"a known restriction",
       meta([](SecretMeta& m) { m.restriction_guard = core::SecretRestrictionGuard{"Combat", "true"}; }), {Bool()},
       "**Secrecy**\n- Guard: `true` means the `Combat` restriction is inactive"},
      {"a restriction passed in",
       meta([](SecretMeta& m) { m.restriction_guard = core::SecretRestrictionGuard{"kind", std::nullopt}; }),
       {Bool()}, "**Secrecy**\n- Guard: `false` means the restriction passed as `kind` is inactive"},
      {"preconditions by failure",
       meta([](SecretMeta& m) {
         // The second member picks the wording and the third is an optional text after the dash. D
         // has no failure kind and falls back to a plain `Precondition` line.
         m.preconditions = {{"A", SecretFailure::ReturnNothing, std::nullopt},
                            {"B", SecretFailure::ReturnWithError, std::nullopt},
                            {"C", SecretFailure::Error, "needs C"},
                            {"D", std::nullopt, std::nullopt}};
       }),
       {Str()},
       "**Secrecy**\n- Returns nothing when `A` fails\n- Returns nothing and reports an error when `B` fails\n"
       "- Errors when `C` fails \u2014 needs C\n- Precondition: `D`"},
      {"a secret record with no note", SecretMeta{}, {Str()}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(block_of(c.meta, c.returns), c.block) << c.what;
}

TEST_F(FunctionDocsTest, SecretReturns) {
  struct Case {
    const char* what;
    std::vector<core::ValueType> returns;
    std::vector<std::optional<std::string>> labels;
    std::optional<std::string> block;
  };
  // No record is set here, so the notes come from the return types alone. Returns are numbered
  // from 1, and a label replaces the number: in the second row return 1 shows as `count`, return 2
  // is secret through its union, and return 3 has no label. When no plain return is left, the
  // `Never secret` line is absent.
  const std::vector<Case> cases = {
      {"a secret and a plain return, no record", {Sec(Str()), Num()}, {},
       "**Secrecy**\n- Returns may be secret values.\n- Never secret: return 2"},
      {"labels name the plain returns", {Num(), U({Sec(Num()), Nil()}), Str()},
       {std::optional<std::string>("count"), std::nullopt, std::nullopt},
       "**Secrecy**\n- Returns may be secret values.\n- Never secret: `count`, return 3"},
      {"all returns secret", {Sec(Str())}, {}, "**Secrecy**\n- Returns may be secret values."},
      // An intersection is not looked into.
      {"a secret inside an intersection", {I({Sec(Str()), Tbl()})}, {}, std::nullopt},
      {"nothing secret", {Str()}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    Function f;
    f.return_annotations = c.returns;
    f.return_labels = c.labels;
    const FunctionIndex id = b.function(std::move(f));
    EXPECT_EQ(secrecy_block(b.ctx(), id), c.block) << c.what;
  }
}

// What the query's position rules out leaves the block out, or some of its notes.
TEST_F(FunctionDocsTest, SecrecyFollowsTheQueryPosition) {
  ContextBuilder b;
  Function f;
  // The return type is secret as well as the predicates being declared, so the block could fall
  // back on the general line once they are cleared; the checks below expect that it does not.
  f.return_annotations = {Sec(Num())};
  SecretMeta meta;
  meta.when = {{"InCombat", std::nullopt}, {"OnMap", std::nullopt}};
  f.secret = core::SecretMetaBox(meta);
  const FunctionIndex id = b.function(std::move(f));
  // A reference and not a copy: the flavors set through b.ctx() at the end are seen through it.
  const AnalysisData& data = b.ctx();
  EXPECT_EQ(secrecy_block(data, id),
            "**Secrecy**\n- May return secret values: `InCombat`\n- May return secret values: `OnMap`");

  // A predicate cleared here writes no line; "Returns may be secret values." still follows
  // the declared predicates, not the lines written.
  SecretContext clearing;
  clearing.cleared.push_back(SecretClearEntry{{"InCombat"}, {}, 0, 50});
  QueryContext cleared_one;
  cleared_one.secret_context = std::make_shared<const SecretContext>(clearing);
  QueryContext::install(cleared_one);
  EXPECT_EQ(secrecy_block(data, id), "**Secrecy**\n- May return secret values: `OnMap`");
  // The installed context holds its own copy of the record, made by make_shared, so this new entry
  // has no effect until `clearing` is copied again and installed.
  clearing.cleared.push_back(SecretClearEntry{{"OnMap"}, {}, 0, 50});
  cleared_one.secret_context = std::make_shared<const SecretContext>(clearing);
  QueryContext::install(cleared_one);
  // With both predicates cleared no line is left, and the heading goes too, though the return type
  // is still secret.
  EXPECT_EQ(secrecy_block(data, id), std::nullopt);

  QueryContext ruled_out;
  // Rules secrets out as a whole and not by predicate. The function has no other documentation, so
  // the entire text is absent.
  ruled_out.secrets_ruled_out = true;
  QueryContext::install(ruled_out);
  EXPECT_EQ(function_doc_markdown(data, id), std::nullopt);
  // Needed before the flavor check: with the ruled-out context still installed, the next result
  // would be absent whatever the flavors were.
  QueryContext::install(QueryContext{});

  // The context is back to its default, so here the file's classic flavors alone suppress the
  // notes.
  b.ctx().file_flavors = FlavorSet::classic();
  EXPECT_EQ(function_doc_markdown(data, id), std::nullopt);
}

// A store with one stub function and, after it, one function the workspace added.
struct LayeredFunctions {
  StoreRef store;
  FunctionIndex stub;
  FunctionIndex workspace;
};
LayeredFunctions layered_functions(const Function& f) {
  TestStoreBuilder s;
  LayeredFunctions out;
  // The order matters: the stub takes index 0 and the workspace function index 1, and with the
  // stub end at 1 just the first counts as a stub. Both are copies of one function, so a
  // difference in their answers comes from the layer.
  out.stub = s.function(f);
  out.workspace = s.function(f);
  s.fields().stub_functions_end = 1;
  out.store = s.build();
  return out;
}

TEST_F(FunctionDocsTest, StubDeprecationByFlavor) {
  Function deprecated;
  deprecated.deprecated = true;
  struct Case {
    const char* what;
    FlavorSet own;
    FlavorSet file;
    FlavorSet configured;
    bool stub_exempt;
  };
  // The file's flavors are used if there are some, otherwise the configured ones, and a stub is
  // exempt when those are classic and the function exists there. In the fourth row the file is
  // retail, so the configured classic does not count. A function without flavors is taken to be in
  // both classic flavors, which exempts it in a Classic Era file but not in a retail one.
  const Case cases[] = {
      {"no flavors known", FlavorSet::retail() | FlavorSet::classic(), FlavorSet(), FlavorSet(), false},
      {"configured classic, the function has classic", FlavorSet::retail() | FlavorSet::classic(), FlavorSet(),
       FlavorSet::classic(), true},
      {"configured classic, the function is retail only", FlavorSet::retail(), FlavorSet(), FlavorSet::classic(),
       false},
      {"the file's own flavors win", FlavorSet::retail() | FlavorSet::classic(), FlavorSet::retail(),
       FlavorSet::classic(), false},
      {"no own flavors: both classic flavors", FlavorSet(), FlavorSet::classic_era(), FlavorSet(), true},
      {"retail file, no own flavors", FlavorSet(), FlavorSet::retail(), FlavorSet(), false},
  };
  for (const Case& c : cases) {
    Function f = deprecated;
    f.flavors = c.own;
    const LayeredFunctions store = layered_functions(f);
    ContextBuilder b(store.store);
    b.ctx().file_flavors = c.file;
    b.ctx().configured_flavors = c.configured;
    EXPECT_EQ(stub_deprecation_exempt(b.ctx(), store.stub), c.stub_exempt) << c.what;
    // An exempt function has nothing else to document, so its text may be absent; value_or turns
    // that into an empty string, which does not begin with the notice.
    const bool shows_stub = function_doc_markdown(b.ctx(), store.stub).value_or("").starts_with("**Deprecated.**");
    EXPECT_EQ(shows_stub, !c.stub_exempt) << c.what;
    // A workspace function in the same store table is never exempt.
    EXPECT_FALSE(stub_deprecation_exempt(b.ctx(), store.workspace)) << c.what;
    EXPECT_TRUE(function_doc_markdown(b.ctx(), store.workspace).value_or("").starts_with("**Deprecated.**"))
        << c.what;
  }
}

TEST_F(FunctionDocsTest, ArgumentsOnlyNoteOfAStubIsDropped) {
  Function f;
  SecretMeta meta;
  // The empty parameter list makes this a policy for arguments in general. As the only note of a
  // stub it is left out, while the workspace function with the same record shows it.
  meta.args = core::SecretArgs{core::SecretArgPolicy::AllowedWhenUntainted, {}};
  f.secret = core::SecretMetaBox(meta);
  const LayeredFunctions store = layered_functions(f);
  ContextBuilder b(store.store);
  EXPECT_EQ(function_doc_markdown(b.ctx(), store.stub), std::nullopt);
  EXPECT_EQ(function_doc_markdown(b.ctx(), store.workspace),
            "**Secrecy**\n- Secret arguments: `AllowedWhenUntainted` \u2014 accepted only from Blizzard code");

  // Not alone, or naming parameters: kept.
  Function with_params = f;
  // Written through the box of the copy, and it must not reach `f`: `f` is copied again below for
  // the guard case, whose expected text names no parameter.
  with_params.secret->args->params = {"unit"};
  const LayeredFunctions named = layered_functions(with_params);
  ContextBuilder nb(named.store);
  EXPECT_EQ(function_doc_markdown(nb.ctx(), named.stub),
            "**Secrecy**\n- Secret arguments: `AllowedWhenUntainted` \u2014 accepted only from Blizzard code for "
            "`unit`");
  Function with_guard = f;
  // With a second note beside it the arguments note is kept, even though it names no parameter.
  with_guard.secret->guard = core::SecretGuard{"v", core::SecretGuardKind::IsSecret};
  const LayeredFunctions guarded = layered_functions(with_guard);
  ContextBuilder gb(guarded.store);
  EXPECT_EQ(function_doc_markdown(gb.ctx(), guarded.stub),
            "**Secrecy**\n- Secret arguments: `AllowedWhenUntainted` \u2014 accepted only from Blizzard code\n"
            "- Guard: `true` means `v` is secret");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

namespace orvane::engine::analysis::queries {
namespace {

// The notes of a secret-returning function follow the position of the call: under the
// guard that clears its predicate the predicate line goes, and with it the whole block.
TEST_F(FunctionDocsTest, NotesAtClearedAndUnclearedCalls) {
  // Health is secret under InCombat, and a false result of Ready clears that predicate. The first
  // mark is inside the branch where Ready returned false, the second after its `end`, where
  // nothing is cleared. The `<|>` signs come back as the offsets in marks.
  const testing::QuerySnippet s = testing::analyze_snippet(
      "---@secret-when InCombat\n---@return secret<number>\nlocal function Health() end\n"
      "---@secret-clears InCombat\n---@return boolean\nlocal function Ready() end\n"
      "if not Ready() then\n  local a = <|>Health()\nend\nlocal b = <|>Health()\n");
  // Ends the test on a wrong count, since the two notes are read by index at the end.
  ASSERT_EQ(s.marks.size(), 2u);
  std::vector<std::optional<std::string>> notes;
  for (const TextSize mark : s.marks) {
    // From the token at the mark the loop climbs to the enclosing call node, which
    // call_expr_of_node can then turn into an expression id.
    std::optional<syntax::SyntaxNode> node = s.tree->token_at_offset(mark).left.parent();
    while (node && node->kind() != syntax::SyntaxKind::FunctionCall) node = node->parent();
    ASSERT_TRUE(node);
    const std::optional<ExprId> call = call_expr_of_node(s.file, *node);
    // Installed before the callee's type is asked for, because expr_display_type is given no
    // offset of its own.
    const QueryContextGuard at(QueryContext::for_offset(s.file, mark));
    const auto* expr = call ? s.file.expr(*call).as<Expr::Call>() : nullptr;
    ASSERT_TRUE(expr);
    const std::optional<core::ValueType> callee = expr_display_type(s.file, expr->callee);
    ASSERT_TRUE(callee && callee->function_index());
    // A second context for presenting this call, built from its arguments, start and callee.
    // function_doc_markdown takes no position, so the installed context is how the place of the
    // call reaches it. Both guards go at the end of each pass, this one first.
    const QueryContextGuard presenting(QueryContext::for_call(
        s.file, std::span<const ExprId>(expr->args.begin(), expr->args.size()), false, expr->range.start,
        *callee->function_index()));
    notes.push_back(function_doc_markdown(s.file, *callee->function_index()));
  }
  // The one predicate is cleared inside the branch and the function has no doc text, so nothing
  // remains to show.
  EXPECT_EQ(notes[0], std::nullopt);
  EXPECT_EQ(notes[1], "**Secrecy**\n- May return secret values: `InCombat`");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

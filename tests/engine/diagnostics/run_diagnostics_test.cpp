// The per-file runner over fake rules: phase and node order, deduplication, meta files,
// the incomplete-analysis and parser-limit notices; and the production tables' shape.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "engine/diagnostics/string_literal_key.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::diagnostics {
namespace {

// A fake rule reports its own name; a syntax fake reports once per node at the node's
// index, so every visit stays distinct under deduplication.
class FakeRule final : public DiagnosticRule {
 public:
  // The address of the code is stored, so the code must outlive the rule; those passed here have
  // static storage. File fakes left on the default range 1 to 2 need differing codes, or
  // deduplication would drop all but the first.
  constexpr FakeRule(const char* name, bool annotation, const DiagnosticCode& code, std::uint64_t start = 1,
                     std::uint64_t end = 2)
      : name_(name), annotation_(annotation), code_(&code), start_(start), end_(end) {}

  void check_node(const syntax::SyntaxTree&, std::uint32_t node, const analysis::FileAnalysis&,
                  std::vector<Diagnostic>& out) const override {
    // The offset of 1000 keeps these empty ranges clear of the small ones the other fakes use:
    // node 5 reports at 1005 to 1005.
    push_diagnostic(*code_, out, std::string(name_) + "@" + std::to_string(node), 1000 + node, 1000 + node);
  }
  void check_file(const analysis::FileAnalysis&, const syntax::SyntaxTree&,
                  std::vector<Diagnostic>& out) const override {
    push_diagnostic(*code_, out, name_, start_, end_);
  }
  void check_types(const analysis::FileAnalysis&, const syntax::SyntaxTree&,
                   std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) const override {
    // Each type rule sees what the earlier ones added to the shared list, then adds one.
    push_diagnostic(*code_, out, std::string(name_) + " saw " + std::to_string(candidates.size()), start_, end_);
    // Added after the report, so the count in the message covers earlier rules only. The first
    // type fake says 0 and the second 1, which holds only if both get the same list.
    candidates.push_back(InjectionCandidate{name_, {}, {}, 0, 0, false});
  }
  bool is_annotation_rule() const override { return annotation_; }

 private:
  const char* name_;
  bool annotation_;
  const DiagnosticCode* code_;
  std::uint64_t start_;
  std::uint64_t end_;
};

// The unary plus turns the captureless lambda into a plain function pointer. Each expansion is its
// own lambda with its own static, so an accessor returns the same rule object on each call.
#define FAKE(...) +[]() -> const DiagnosticRule& { static const FakeRule rule(__VA_ARGS__); return rule; }

// The annotation fake sits between two ordinary ones, so a run that grouped rules by sort instead
// of following the table would change the message order.
const std::array<RuleAccessor, 3> kFileRules = {
    FAKE("file-a", false, codes::UNDEFINED_GLOBAL),
    FAKE("file-annotation", true, codes::MALFORMED_ANNOTATION),
    FAKE("file-b", false, codes::UNDEFINED_FIELD),
};
const std::array<RuleAccessor, 2> kSyntaxRules = {
    FAKE("syntax-a", false, codes::EMPTY_BLOCK),
    FAKE("syntax-b", false, codes::NOT_PRECEDENCE),
};
// Both share the range 3 to 4 and survive deduplication because their codes differ.
const std::array<RuleAccessor, 2> kTypeRules = {
    FAKE("type-a", false, codes::TYPE_MISMATCH, 3, 4),
    FAKE("type-b", false, codes::INJECT_FIELD, 3, 4),
};
const RuleTables kFakes{kFileRules, kSyntaxRules, kTypeRules};

// The fakes put their identity into the message, so the messages alone show which rule ran and
// when.
std::vector<std::string> message_texts(const std::vector<Diagnostic>& diagnostics) {
  std::vector<std::string> out;
  for (const Diagnostic& d : diagnostics) out.push_back(d.message);
  return out;
}

// Works out the expected visiting order apart from the runner: a node comes before its children,
// and tokens are skipped because rules are called for nodes only.
void pre_order(const syntax::SyntaxNode& node, std::vector<std::uint32_t>& out) {
  out.push_back(node.index());
  for (const syntax::SyntaxElement child : node.children())
    if (child.is_node()) pre_order(child.as_node(), out);
}

TEST(RunDiagnostics, PhasesRunInTableOrderAndSyntaxRulesInterleaveByNodeInPreOrder) {
  const syntax::SyntaxTree tree = syntax::parser::parse("local x = f(1)\nif x then return end\n");
  const analysis::FileAnalysis file;
  std::vector<std::string> expected = {"file-a", "file-annotation", "file-b"};
  std::vector<std::uint32_t> nodes;
  pre_order(tree.root(), nodes);
  // Guards against a tree so small that the order of visits would prove little.
  ASSERT_GT(nodes.size(), 5u);
  // Both rules are expected at one node before either sees the next. Running one rule over the
  // whole tree and then the other would give the same messages in a different order.
  for (const std::uint32_t node : nodes) {
    expected.push_back("syntax-a@" + std::to_string(node));
    expected.push_back("syntax-b@" + std::to_string(node));
  }
  expected.push_back("type-a saw 0");
  expected.push_back("type-b saw 1");
  EXPECT_EQ(message_texts(run_diagnostics_with_rules(file, tree, kFakes)), expected);
}

TEST(RunDiagnostics, EmptyFileVisitsTheRootBlockOnceWithEverySyntaxRule) {
  const syntax::SyntaxTree tree = syntax::parser::parse("");
  const analysis::FileAnalysis file;
  const std::array<RuleAccessor, 0> none{};
  // Empty source still has a root node, with index 0, so each syntax rule is called exactly once.
  EXPECT_EQ(message_texts(run_diagnostics_with_rules(file, tree, RuleTables{none, kSyntaxRules, none})),
            (std::vector<std::string>{"syntax-a@0", "syntax-b@0"}));
}

// A syntax fake that names the kinds it looks at.
class KindedRule final : public DiagnosticRule {
 public:
  // The span does not own the kinds, so the array behind it must live as long as the rule; the one
  // used here is a constant at namespace scope.
  constexpr KindedRule(const char* name, const DiagnosticCode& code, std::span<const syntax::SyntaxKind> kinds)
      : name_(name), code_(&code), kinds_(kinds) {}
  void check_node(const syntax::SyntaxTree&, std::uint32_t node, const analysis::FileAnalysis&,
                  std::vector<Diagnostic>& out) const override {
    push_diagnostic(*code_, out, std::string(name_) + "@" + std::to_string(node), 1000 + node, 1000 + node);
  }
  std::span<const syntax::SyntaxKind> node_kinds() const override { return kinds_; }

 private:
  const char* name_;
  const DiagnosticCode* code_;
  std::span<const syntax::SyntaxKind> kinds_;
};

constexpr syntax::SyntaxKind kCallsAndBlocks[] = {syntax::SyntaxKind::FunctionCall, syntax::SyntaxKind::Block};

TEST(RunDiagnostics, SyntaxRulesSeeOnlyTheKindsTheyNameAndKeepTableOrderPerNode) {
  const syntax::SyntaxTree tree = syntax::parser::parse("local x = f(1)\nif x then g() end\n");
  const analysis::FileAnalysis file;
  // The macro builds only the other fake class, so the two kinded accessors are written out. All
  // three rules report the same range at a node, and their differing codes keep deduplication from
  // merging them.
  const std::array<RuleAccessor, 3> syntax_rules = {
      +[]() -> const DiagnosticRule& { static const KindedRule rule("kinded", codes::EMPTY_BLOCK, kCallsAndBlocks); return rule; },
      FAKE("every", false, codes::NOT_PRECEDENCE),
      +[]() -> const DiagnosticRule& { static const KindedRule rule("none", codes::UNUSED_VARARG, {}); return rule; },
  };
  std::vector<std::uint32_t> nodes;
  pre_order(tree.root(), nodes);
  std::vector<std::string> expected;
  // Counted so that the test can show the filter had something to select; with no matching node
  // the first rule would pass unseen.
  std::size_t kinded = 0;
  for (const std::uint32_t node : nodes) {
    const syntax::SyntaxKind kind = tree.node_kind(node);
    if (kind == syntax::SyntaxKind::FunctionCall || kind == syntax::SyntaxKind::Block) {
      expected.push_back("kinded@" + std::to_string(node));
      ++kinded;
    }
    expected.push_back("every@" + std::to_string(node));
    // An empty list means every node.
    expected.push_back("none@" + std::to_string(node));
  }
  // Two calls, the file's block and the branch's.
  EXPECT_EQ(kinded, 4u);
  const std::array<RuleAccessor, 0> no_rules{};
  EXPECT_EQ(message_texts(run_diagnostics_with_rules(file, tree, RuleTables{no_rules, syntax_rules, no_rules})), expected);
}

// Each production syntax rule, visiting every node itself, reports what the runner reports
// with the rule's declared kinds: a kind the rule handles but does not name would lose reports.
TEST(RunDiagnostics, ProductionSyntaxRulesNameEveryKindTheyReportOn) {
  testing::AnalysedFixture fixture = testing::analyse_fixture(R"(local function f(...) end
local t = {}
function t.g(...) return 1 end
local a, b = 1, 2, 3
local c, d = 1
a, b = 1, 2, 3
if not a == b then end
if a then elseif b then else end
while a do end
repeat until a
for i = 10, 1 do end
for _, v in pairs(t) do end
for i = 1, 2 do break; print(i) end
local function h() return; end
do end
print(not a < 2, c, d, f, h)
)");
  const std::array<RuleAccessor, 0> no_rules{};
  for (std::size_t i = 0; i < SYNTAX_RULES.size(); ++i) {
    const DiagnosticRule& rule = SYNTAX_RULES[i]();
    // An empty list stands for every node, which would make the comparison below hold without
    // testing any declared kinds.
    EXPECT_FALSE(rule.node_kinds().empty()) << "syntax rule " << i;
    std::vector<Diagnostic> everywhere;
    std::vector<std::uint32_t> nodes;
    pre_order(fixture.tree->root(), nodes);
    // Calling the rule directly bypasses the runner's choice by kind, so a report from an unnamed
    // kind appears here and is absent from the runner's result.
    for (const std::uint32_t node : nodes) rule.check_node(*fixture.tree, node, fixture.file, everywhere);
    // Two empty results would compare equal, so the fixture must give each rule something to
    // report. A new syntax rule needs a matching construct in the snippet.
    EXPECT_FALSE(everywhere.empty()) << "syntax rule " << i << " reports nothing on the fixture";
    const std::array<RuleAccessor, 1> one = {SYNTAX_RULES[i]};
    // The direct calls are not deduplicated while the runner's are, so the fixture must not make a
    // rule report one code twice on the same range.
    EXPECT_EQ(testing::diagnostic_lines(fixture, run_diagnostics_with_rules(fixture.file, *fixture.tree,
                                                                            RuleTables{no_rules, one, no_rules})),
              testing::diagnostic_lines(fixture, everywhere))
        << "syntax rule " << i;
  }
}

// Codes are compared by text: one kept in other storage is the same code, one of the same
// length and first byte is another.
constexpr char kCopiedText[] = "undefined-global";
// Built over a named array, which has storage of its own; two equal string literals could be
// merged into one address.
constexpr DiagnosticCode kCopiedCode{kCopiedText, SEVERITY_WARNING};
// Differs from the real code only in its last letter, so comparing lengths or a prefix would take
// the two for the same.
constexpr DiagnosticCode kLookalikeCode{"undefined-globax", SEVERITY_WARNING};

TEST(RunDiagnostics, DeduplicationKeepsTheFirstOfEachCodeAndRange) {
  ASSERT_EQ(codes::UNDEFINED_GLOBAL.code, kCopiedCode.code);
  // Makes sure the case tests comparison by text: with equal addresses, a comparison of pointers
  // would pass too.
  ASSERT_NE(codes::UNDEFINED_GLOBAL.code.data(), kCopiedCode.code.data());
  // The key is code, start and end together. Three of the eight are dropped: the second and the
  // seventh repeat the first rule's key, and the sixth repeats the fifth's. A change in any one
  // part of the key is enough to keep a finding.
  const std::array<RuleAccessor, 8> rules = {
      FAKE("first", false, codes::UNDEFINED_GLOBAL, 5, 9),
      FAKE("same code and range", true, codes::UNDEFINED_GLOBAL, 5, 9),
      FAKE("same code, other end", false, codes::UNDEFINED_GLOBAL, 5, 10),
      FAKE("same code, other start", false, codes::UNDEFINED_GLOBAL, 4, 9),
      FAKE("other code, same range", false, codes::UNDEFINED_FIELD, 5, 9),
      FAKE("again", false, codes::UNDEFINED_FIELD, 5, 9),
      FAKE("same code text elsewhere", false, kCopiedCode, 5, 9),
      FAKE("a lookalike code", false, kLookalikeCode, 5, 9),
  };
  const std::array<RuleAccessor, 0> none{};
  const syntax::SyntaxTree tree = syntax::parser::parse("x = 1\n");
  const analysis::FileAnalysis file;
  const std::vector<Diagnostic> out = run_diagnostics_with_rules(file, tree, RuleTables{rules, none, none});
  EXPECT_EQ(message_texts(out), (std::vector<std::string>{"first", "same code, other end", "same code, other start",
                                                     "other code, same range", "a lookalike code"}));
}

// Two statements nested past the parser's depth limit, each leaving one limit notice.
std::string too_deep_twice() {
  // The 600 blocks must stay above the parser's depth limit. Openers and closers match in number,
  // so the depth is the only thing wrong with the source.
  std::string deep;
  for (int i = 0; i < 600; ++i) deep += "do ";
  deep += "x = 1 ";
  for (int i = 0; i < 600; ++i) deep += "end ";
  return deep + "\n" + deep + "\n";
}

TEST(RunDiagnostics, LimitNoticesComeLastInTreeOrderAfterTheIncompleteAnalysisItem) {
  const syntax::SyntaxTree tree = syntax::parser::parse(too_deep_twice());
  // The pointers are read after the loop, so they rely on the tree staying alive and keeping its
  // error list in place.
  std::vector<const syntax::SyntaxError*> notices;
  for (const syntax::SyntaxError& error : tree.errors())
    if (error.not_analyzed) notices.push_back(&error);
  ASSERT_EQ(notices.size(), 2u);
  analysis::FileAnalysis file;
  file.incomplete_reason = "expression resolution exceeded work limit (7 resolve_expr calls)";
  const std::array<RuleAccessor, 0> none{};
  const std::vector<Diagnostic> out = run_diagnostics_with_rules(file, tree, RuleTables{kFileRules, none, none});
  // Three file findings, one item for the incomplete analysis and two parser notices make six, in
  // that order.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[2].message, "file-b");
  // The reason is set between a fixed opening and ending. The item concerns the whole file rather
  // than one place, so its range is 0 to 0.
  EXPECT_EQ(out[3], (Diagnostic{"analysis incomplete: expression resolution exceeded work limit (7 resolve_expr "
                                "calls); some types and diagnostics may be missing",
                                {}, "safety-limit", 0, 0, SEVERITY_ERROR}));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(out[4 + i], (Diagnostic{notices[i]->message, {}, "safety-limit", notices[i]->start, notices[i]->end,
                                      SEVERITY_ERROR}));
  }
  EXPECT_LT(out[4].start, out[5].start);
}

TEST(RunDiagnostics, LimitNoticesOnOneRangeAreAllKept) {
  // A hand-built tree: one empty root block and two notices of equal range, plus a syntax
  // error the callers report themselves.
  const syntax::SyntaxTree tree(
      "", {syntax::NodeData{}}, {}, {},
      {syntax::SyntaxError{"too long", 0, 0, true}, syntax::SyntaxError{"unexpected symbol", 0, 0, false},
       syntax::SyntaxError{"too long", 0, 0, true}});
  const analysis::FileAnalysis file;
  const std::array<RuleAccessor, 0> none{};
  // Both notices share code, text and range, so the deduplication applied to rule findings would
  // leave one. The error between them has its last flag false and must not become a diagnostic.
  const std::vector<Diagnostic> out = run_diagnostics_with_rules(file, tree, RuleTables{none, none, none});
  EXPECT_EQ(message_texts(out), (std::vector<std::string>{"too long", "too long"}));
}

TEST(RunDiagnostics, MetaFileRunsOnlyAnnotationRulesAndKeepsOnlyParserNotices) {
  const syntax::SyntaxTree tree = syntax::parser::parse(too_deep_twice());
  analysis::FileAnalysis file;
  file.is_meta_file = true;
  // Set so that the test can show it is ignored: the same field in an ordinary file adds an item
  // of its own.
  file.incomplete_reason = "builder chain exceeded table limit (3)";
  const std::vector<Diagnostic> out = run_diagnostics_with_rules(file, tree, kFakes);
  // One annotation finding and two parser notices. The other file fakes, the syntax fakes, the
  // type fakes and the incomplete-analysis item are all absent.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].message, "file-annotation");
  EXPECT_EQ(out[1].code, "safety-limit");
  EXPECT_EQ(out[2].code, "safety-limit");
  EXPECT_NE(out[1].message.find("nested too deeply"), std::string::npos);
}

TEST(RunDiagnostics, CompleteAnalysisWithoutNoticesAddsNothing) {
  const syntax::SyntaxTree tree = syntax::parser::parse("local a = 1\n");
  const analysis::FileAnalysis file;
  const std::array<RuleAccessor, 0> none{};
  // The baseline for the tests above: with no rules, no reason set and no parser notice, the
  // runner adds nothing of its own.
  EXPECT_TRUE(run_diagnostics_with_rules(file, tree, RuleTables{none, none, none}).empty());
}

TEST(RunDiagnostics, ProductionRunOverTheRealPipelineReportsParserLimitsAsLines) {
  const std::vector<std::string> lines = testing::run_fixture(too_deep_twice(), {.codes = {"safety-limit"}});
  ASSERT_EQ(lines.size(), 2u);
  // Offsets have become line and column here, and the prefixes show that each deep statement is
  // reported on its own line, in source order.
  EXPECT_TRUE(lines[0].starts_with("1:")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("2:")) << lines[1];
  EXPECT_NE(lines[0].find(": [safety-limit] block nested too deeply to analyze; it is not analyzed"), std::string::npos)
      << lines[0];
}

// The blocks the analysis kept above function definitions are the blocks a fresh read
// gives, and the runner taking them reports what it reports reading every block itself:
// statements, locals, fields, methods and function values in tables, with findings of the
// rules that read these blocks (nil keys, unknown types, repeated generics).
TEST(RunDiagnostics, FunctionDocBlocksFromTheAnalysisMatchReadingThemAgain) {
  testing::AnalysedFixture fixture = testing::analyse_fixture(R"(---@class Box
local Box = {}

--- Adds two numbers.
---@param a number
---@param b table<nil, number>
---@return number
function Box:add(a, b) return a end

---@generic T, T
---@param x T
---@return Missing
local function pick(x) return x end

-- plain comment only
function plain() end

---@param s string?
Box.named = function(s) return s end

local t = {
  ---@param n table<string?, number>
  f = function(n) return n end,
}

---@overload fun(x: table<nil, string>): number
---@param y number
local g = function(y) return y end

local function bare() end
print(pick, t, g, bare)
)");
  const analysis::FileAnalysis& file = fixture.file;
  // The loop below would pass on an empty map, so a minimum is required first.
  ASSERT_GE(file.function_doc_blocks.size(), 4u);
  // The key is a node index, from which the node is rebuilt over the same tree; an index has
  // meaning only together with the tree it came from.
  for (const auto& [index, block] : file.function_doc_blocks) {
    const syntax::SyntaxNode node(fixture.tree.get(), index);
    EXPECT_EQ(*block, annotations::collect_annotation_block(node)) << "node " << index;
  }
  // This run must come before the blocks are cleared. Its result is kept as text, so clearing them
  // cannot change it.
  const std::vector<std::string> seeded = testing::diagnostic_lines(fixture, run_diagnostics(file, *fixture.tree));
  EXPECT_FALSE(seeded.empty());
  // With the map empty the runner has to read each block from the tree, and equal lines show that
  // the kept blocks only save work. `file` refers to the same analysis and is emptied too.
  fixture.file.function_doc_blocks.clear();
  EXPECT_EQ(seeded, testing::diagnostic_lines(fixture, run_diagnostics(fixture.file, *fixture.tree)));
}

TEST(RuleTables, HoldOneDistinctRuleInEverySlotAndTheEightAnnotationRulesWhereTheyBelong) {
  EXPECT_EQ(FILE_RULES.size(), 47u);
  EXPECT_EQ(SYNTAX_RULES.size(), 3u);
  EXPECT_EQ(TYPE_RULES.size(), 5u);
  // Collects rule addresses, which works because an accessor returns a reference to one lasting
  // object. 47, 3 and 5 slots must give 55 addresses; a rule listed twice would give fewer.
  std::set<const DiagnosticRule*> distinct;
  for (const auto& table : {std::span<const RuleAccessor>(FILE_RULES), std::span<const RuleAccessor>(SYNTAX_RULES),
                            std::span<const RuleAccessor>(TYPE_RULES)})
    for (const RuleAccessor rule : table) distinct.insert(&rule());
  EXPECT_EQ(distinct.size(), 55u);
  // unknown_diag_code, undefined_doc_class, function_annotation_checks, doc_type_references,
  // malformed_annotation, doc_field_no_class, doc_func_no_function, nil_table_key.
  const std::set<std::size_t> annotation_slots = {29, 30, 31, 32, 35, 37, 38, 41};
  for (std::size_t i = 0; i < FILE_RULES.size(); ++i)
    EXPECT_EQ(FILE_RULES[i]().is_annotation_rule(), annotation_slots.count(i) == 1) << "file rule " << i;
  for (const RuleAccessor rule : SYNTAX_RULES) EXPECT_FALSE(rule().is_annotation_rule());
  for (const RuleAccessor rule : TYPE_RULES) EXPECT_FALSE(rule().is_annotation_rule());
  // Pins a few rules to their slots. Order has an effect on results: rules run in table order, and
  // of two findings with the same code and range the first is kept.
  EXPECT_EQ(&FILE_RULES[29](), &rule_unknown_diag_code());
  EXPECT_EQ(&FILE_RULES[46](), &rule_secret_values());
  EXPECT_EQ(&SYNTAX_RULES[0](), &rule_statement_flow());
  EXPECT_EQ(&TYPE_RULES[4](), &rule_inject_field());
}

// The key texts of a table constructor's bracketed fields, in field order.
std::vector<std::optional<std::string>> bracket_keys(const std::string& source) {
  const syntax::SyntaxTree tree = syntax::parser::parse(source);
  std::vector<std::optional<std::string>> out;
  for (const syntax::SyntaxNode node : tree.root().descendant_nodes())
    if (node.kind() == syntax::SyntaxKind::Field && node.has_child_of_kind(syntax::SyntaxKind::LeftSquareBracket)) {
      // An empty optional is kept in the list rather than skipped, so a field without a string key
      // differs from one whose key is the empty string.
      const std::optional<std::string_view> key = first_string_literal_child_text(tree, node.index());
      // The text is copied because the view may point into the tree, which is destroyed when this
      // function returns.
      out.push_back(key ? std::optional<std::string>(*key) : std::nullopt);
    }
  return out;
}

TEST(FirstStringLiteralChildText, ReadsOnlyAStringLiteralAsTheFirstExpression) {
  const struct {
    const char* source;
    // Only quotes are stripped, so `[[d]]` keeps its brackets. In `[1] = "x"` the string is the
    // value and not the key, and in `"a" .. "b"` the first expression is the whole concatenation,
    // so both give no key.
    std::optional<std::string> key;
  } cases[] = {
      {"t = { [\"a\"] = 1 }", "a"},
      {"t = { ['b'] = 1 }", "b"},
      {"t = { [\"'c'\"] = 1 }", "c"},  // every leading and trailing quote goes
      {"t = { [\"\"] = 1 }", ""},
      {"t = { [ [[d]] ] = 1 }", "[[d]]"},
      {"t = { [1] = \"x\" }", std::nullopt},
      {"t = { [k] = \"x\" }", std::nullopt},
      {"t = { [\"a\" .. \"b\"] = 1 }", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto keys = bracket_keys(c.source);
    // Each snippet has exactly one bracketed field; any other count ends the test before the first
    // element is read.
    ASSERT_EQ(keys.size(), 1u) << c.source;
    EXPECT_EQ(keys[0], c.key) << c.source;
  }
}

}  // namespace
}  // namespace orvane::engine::diagnostics

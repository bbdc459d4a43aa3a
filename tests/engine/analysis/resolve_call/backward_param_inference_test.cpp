// Backward parameter inference: the demands of operators, field and index reads,
// comparisons, the nil hints, short-circuit operands, the scans after the walk
// (typed field writes, declared locals, annotated returns, truth tests) and the record assembly.
#include <gtest/gtest.h>

#include <functional>

#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "param_evidence_support.hpp"

namespace orvane::engine::analysis::testing {
namespace {

struct InferenceCase {
  const char* source;
  const char* expected;  // the record of parameter p
};

void expect_cases(const std::vector<InferenceCase>& cases, bool resolved = false, const ResolveSetup& setup = {}) {
  for (const InferenceCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(infer_evidence(c.source, resolved, setup).text_of("p"), c.expected);
  }
}

TEST(BackwardParamInference, OperatorDemands) {
  expect_cases({
      {"local function f(p) return p + 1 end", "demands=[Number]"},
      {"local function f(p) return 2 * p end", "demands=[Number]"},
      {"local function f(p) return -p end", "demands=[Number]"},
      {"local function f(p) return #p end", "demands=[Union([String(None), Table(None)])]"},
      {"local function f(p) return p .. 'x' end", "demands=[Union([String(None), Number])]"},
      {"local function f(p) return 1 .. p end", "demands=[Union([String(None), Number])]"},
      // Both orders, in expression order.
      {"local function f(p) local a = p + 1 local b = p .. 'x' end", "demands=[Number, Union([String(None), Number])]"},
      {"local function f(p) return not p end", "none"},
      {"local function f(p) return p < 1 end", "none"},
      {"local function f(p) return p + {} end", "none"},
      // An untyped operand demands nothing of the other one.
      {"local function f(p, q) return p + q end", "none"},
  });
}

TEST(BackwardParamInference, OperandAndKeyTypesThatDemand) {
  expect_cases({
      // Any is string-or-number-like for concatenation but not numeric.
      {"---@type any\nlocal x = nil\nlocal function f(p) return p .. x end", "demands=[Union([String(None), Number])]"},
      {"---@type any\nlocal x = nil\nlocal function f(p) return p + x end", "none"},
      {"---@type 1|2\nlocal x = 1\nlocal function f(p) return p + x end", "demands=[Number]"},
      // A key into a table with a declared key type demands that type.
      {"---@type table<string, number>\nlocal t = {}\nlocal function f(p) return t[p] end", "demands=[String(None)]"},
      {"local t = {}\nlocal function f(p) return t[p] end", "none"},
  }, true);
}

TEST(BackwardParamInference, ComparisonsAloneMakeNoRecord) {
  expect_cases({
      {"local function f(p) if p == 'on' then end end", "none"},
      {"local function f(p) if 3 ~= p then end end", "none"},
      // With a use hint the literals come along, widened.
      {"local function f(p) local x = p or 'a' if p == 'on' then end if p == 2 then end return p.n end",
       "demands=[Table(None)] compared=[String(None), Number] fields=n@89; nilable"},
  });
}

TEST(BackwardParamInference, FieldAndIndexReads) {
  expect_cases({
      // Field reads are supporting evidence only.
      {"local function f(p) return p.count end", "none"},
      {"local function f(p) if p and p.count then end end", "demands=[Table(None)] fields=count@31; nilable"},
      {"local function f(p) return p[1] end", "demands=[Table(None)]"},
      // A read after a reassignment is no use of the incoming value.
      {"local function f(p) p = {} local x = p or 1 return p.x end", "demands=[Table(None)] nilable"},
      // Narrowed inside the if, still the incoming value.
      {"local function f(p) local x = p or 1 if p then return p.x end end", "demands=[Table(None)] fields=x@56; nilable"},
      {"local function f(p) return p + 1, p.count end", "demands=[Number] supporting=[Table(None)] fields=count@36;"},
  });
}

TEST(BackwardParamInference, NilHintsAndShortCircuitOperands) {
  expect_cases({
      {"local function f(p) local x = p or 0 return p + 1 end", "demands=[Number] nilable"},
      // The right operand of and/or is weaker evidence.
      {"local function f(p, c) return p + 1, c and (p * 2) end", "demands=[Number] supporting=[Number]"},
      {"local function f(p, c) return c and (p * 2) end", "none"},
  });
}

// A parameter the IR build lists as defaulted (`if not p then p = x end`) may arrive as nil.
TEST(BackwardParamInference, DefaultedParameterIsNilable) {
  for (const char* source : {"local function f(p) if not p then p = 0 end return p + 1 end",
                             "local function f(p) return p + 1 end"}) {
    SCOPED_TRACE(source);
    EvidenceRun run = infer_evidence(source);
    ASSERT_EQ(run.text_of("p"), "demands=[Number]");
    const std::optional<SymbolIndex> p = run.r.symbol_named("p");
    ASSERT_TRUE(p);
    run.r.ctx.ir_state.lazily_assigned_symbols.insert(*p);
    run.evidence = resolve_call::infer_backward_param_types(run.r.ctx, untyped_params(run.r.ctx));
    EXPECT_EQ(run.text_of("p"), "demands=[Number] nilable");
  }
}

TEST(BackwardParamInference, DeclaredLocalsAndAnnotatedReturns) {
  expect_cases({
      // A local declared with a type, assigned from p.
      {"local function f(p) local y = p or 0\n---@type number\nlocal x = p\nend", "demands=[Number] nilable"},
      // An annotated return position that returns p.
      {"---@return string\nlocal function f(p) local y = p or '' return p end", "demands=[String(None)] nilable"},
  }, true);
}

// Hand-built: the truth facts of conditions, and typed field writes.
TEST(BackwardParamInference, TruthTestsAndTypedFieldWrites) {
  struct HandCase {
    const char* what;
    std::function<void(ContextBuilder&, SymbolIndex p)> build;
    const char* expected;
  };
  const auto read_field = [](ContextBuilder& b, SymbolIndex p) { b.field(b.ref(p, 0), "x"); };
  const auto tested = [](ContextBuilder& b, SymbolIndex p, bool before_assignment) {
    b.ctx().facts.truthy[b.root()].insert(FactTarget::symbol(p));
    if (before_assignment) b.ctx().facts.truthy_before_assignment.insert(p);
  };
  const auto write_into_typed_field = [](ContextBuilder& b, SymbolIndex p, core::ValueType type) {
    const ExprId value = b.constant(type);
    FieldAssignment write;
    write.table = b.table(table_of({"T", {{"flag", field_of(value, std::move(type))}}}));
    write.field = "flag";
    write.value = b.expr(Expr::NonNilView{b.ref(p, 0)});
    write.existing_typed_while_unannotated = true;
    b.ctx().ir.field_assignments.push_back(write);
  };
  const std::vector<HandCase> cases = {
      {"tested before any assignment",
       [&](ContextBuilder& b, SymbolIndex p) { read_field(b, p); tested(b, p, true); },
       "demands=[Table(None)] nilable"},
      {"tested after an assignment",
       [&](ContextBuilder& b, SymbolIndex p) { read_field(b, p); tested(b, p, false); }, "none"},
      {"a path fact is no test of p",
       [&](ContextBuilder& b, SymbolIndex p) {
         read_field(b, p);
         b.ctx().facts.truthy[b.root()].insert(FactTarget::path(p, {"x"}));
         b.ctx().facts.truthy_before_assignment.insert(p);
       },
       "none"},
      {"a boolean demand keeps an and-tested p from nil",
       [&](ContextBuilder& b, SymbolIndex p) {
         write_into_typed_field(b, p, core::ValueType::boolean());
         b.expr(Expr::Binary{OperatorCode::And, b.ref(p, 0), b.constant(core::ValueType::number())});
       },
       "demands=[Boolean(None)]"},
      {"an and-tested p written into a number field",
       [&](ContextBuilder& b, SymbolIndex p) {
         write_into_typed_field(b, p, core::ValueType::number());
         b.expr(Expr::Binary{OperatorCode::And, b.ref(p, 0), b.constant(core::ValueType::number())});
       },
       "demands=[Number] nilable"},
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.what);
    ContextBuilder b;
    const SymbolIndex p = b.local("p", b.root());
    c.build(b, p);
    const auto evidence = resolve_call::infer_backward_param_types(b.ctx(), IdSet<SymbolIndex>{p});
    EXPECT_EQ(evidence.contains(p) ? evidence_text(evidence.at(p)) : "none", c.expected);
  }
}

TEST(BackwardParamInference, EmptyCandidateSetGivesNothing) {
  Resolved r = build_only("local function f(p) return p + 1 end");
  EXPECT_TRUE(resolve_call::infer_backward_param_types(r.ctx, {}).empty());
}

// A table marked exempt asks nothing of the keys used to index it.
TEST(BackwardParamInference, ExemptTableMakesNoKeyDemand) {
  EvidenceRun run = infer_evidence("---@type table<string, number>\nlocal t = {}\nlocal function f(p) return t[p] end", true);
  ASSERT_EQ(run.text_of("p"), "demands=[String(None)]");
  const std::optional<SymbolIndex> t = run.r.symbol_named("t");
  ASSERT_TRUE(t);
  const std::optional<core::ValueType>& type = run.r.ctx.symbol(*t).versions.back().resolved;
  ASSERT_TRUE(type && type->table_index());
  run.r.ctx.ir_state.key_demand_exempt_tables.insert(*type->table_index());
  run.evidence = resolve_call::infer_backward_param_types(run.r.ctx, untyped_params(run.r.ctx));
  EXPECT_EQ(run.text_of("p"), "none");
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

// Call-argument evidence: what a callee's signatures demand of the candidate
// parameters passed to it, what calls hand to the callee's own untyped parameters,
// the method offset, overloads, generics, the vararg fallback, and string methods.
#include <gtest/gtest.h>

#include "engine/analysis/support/table_fixtures.hpp"
#include "param_evidence_support.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

struct EvidenceCase {
  const char* source;
  const char* param;
  const char* expected;
};

void expect_evidence_cases(const std::vector<EvidenceCase>& cases, const ResolveSetup& setup = {}) {
  for (const EvidenceCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(infer_evidence(c.source, true, setup).text_of(c.param), c.expected);
  }
}

TEST(CallArgumentEvidence, DeclaredParameterTypesAreDemanded) {
  expect_evidence_cases({
      {"---@param n number\nlocal function g(n) end\nlocal function f(p) g(p) end", "p", "demands=[Number]"},
      // A colon call passes the receiver implicitly: p meets the second parameter.
      {"local obj = {}\n---@param n number\nfunction obj:m(n) end\nlocal function f(p) obj:m(p) end", "p",
       "demands=[Number]"},
      {"local obj = {}\n---@param n number\nfunction obj:m(n) end\nlocal function f(p) obj.m(obj, p) end", "p",
       "demands=[Number]"},
      // Too many arguments for the function itself: only a fitting overload speaks.
      {"---@overload fun(a: number, b: number, c: string)\nlocal function g(x) end\n"
       "local function f(p) g(1, 2, p) end",
       "p", "demands=[String(None)]"},
      {"---@param n number\nlocal function g(n) end\nlocal function f(p) g(1, 2, p) end", "p", "none"},
      // The right operand of and/or gives supporting evidence.
      {"---@param n number\nlocal function g(n) end\nlocal function f(p, c) local x = p or 0 return c and g(p) end", "p",
       "demands=[Number] nilable"},
  });
}

TEST(CallArgumentEvidence, ArgumentsReachTheCalleesUntypedParameters) {
  expect_evidence_cases({
      {"local function g(n) return n + 1 end\ng(2)\ng('x')", "n", "demands=[Number] arguments=[Number, String(None)]"},
      {"local function g(n) return n + 1 end\ng(nil)", "n", "demands=[Number]"},
      // A recursive call passing the parameter on is no argument for it.
      {"local function f(p) if p then return f(p) end return p + 1 end\nf(3)", "p",
       "demands=[Number] arguments=[Number]"},
  });
}

TEST(CallArgumentEvidence, GenericParametersMarkTheDemandGenericDependent) {
  expect_evidence_cases({
      {"---@generic T\n---@param v T\nlocal function g(v) end\nlocal function f(p) g(p) return p + 1 end", "p",
       "demands=[Number] generic"},
      {"---@generic T\n---@param v T[]\nlocal function g(v) end\nlocal function f(p) g(p) return p + 1 end", "p",
       "demands=[Table(None), Number] generic"},
  });
}

TEST(CallArgumentEvidence, VarargAnnotationIsTheFallback) {
  expect_evidence_cases({
      {"---@param ... string\nlocal function g(...) end\nlocal function f(p) local x = p or '' g(p) end", "p",
       "demands=[String(None)] nilable"},
  });
}

TEST(CallArgumentEvidence, CalleeOwnTypedParameterWhenNoSignatureFits) {
  // g needs two annotated arguments; p still meets a, whose type is known.
  Resolved r = resolve_source(
      "---@param b number\n---@param c number\nlocal function g(a, b, c) end\nlocal function f(p) g(p) end");
  const SymbolIndex a = *r.symbol_named("a");
  r.ctx.symbol_mut(a).versions.front().resolved = ValueType::string();
  const SymbolIndex p = *r.symbol_named("p");
  const auto evidence = resolve_call::infer_backward_param_types(r.ctx, IdSet<SymbolIndex>{p});
  ASSERT_TRUE(evidence.contains(p));
  EXPECT_EQ(evidence_text(evidence.at(p)), "demands=[String(None)]");
}

TEST(CallArgumentEvidence, CalleesThatAreNoFunctionRecordGiveNothing) {
  expect_evidence_cases({
      {"local t = setmetatable({}, {})\nlocal function f(p) t(p) return p + 1 end\nt(1)", "p", "demands=[Number]"},
  });
}

TEST(CallArgumentEvidence, FieldsOfTheStringLibrary) {
  TestStoreBuilder store;
  const ExprId method = store.expr(Expr::Constant{ValueType::function()});
  const TableIndex library = store.table(table_of({"stringlib",
                                                   {{"upper", field_of(method, ValueType::function())},
                                                    {"len", field_of(method, ValueType::function())}}}));
  store.global("string", {ValueType::table(library)});
  ResolveSetup setup;
  setup.store = store.build();
  expect_evidence_cases(
      {
          {"local function f(p) local x = p or '' return p:upper() end", "p", "demands=[String(None)] fields=upper@47; nilable"},
          {"local function f(p) local x = p or '' return p.len end", "p",
           "demands=[Union([String(None), Table(None)])] fields=len@47; nilable"},
          {"local function f(p) local x = p or '' return p.count end", "p", "demands=[Table(None)] fields=count@47; nilable"},
          // Field reads alone make no record.
          {"local function f(p) return p:upper() end", "p", "none"},
      },
      setup);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

// Cast comments: replace, add and remove modes as new versions of the named variable,
// each comment applied once, unresolved targets with the name's range.
#include <gtest/gtest.h>

#include "core/value_type.hpp"
#include "engine/analysis/ir/cast_comments.hpp"
#include "engine/analysis/names.hpp"
#include "expr_printer.hpp"
#include "ir_fixture.hpp"
#include "stand_in_handlers.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// The newest version of a root-scope name: its source, else its resolved type.
std::string newest_or_type(const AnalysisContext& ctx, std::string_view name) {
  const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(name), ScopeIndex(0));
  if (!symbol) return "unbound";
  const Symbol& s = ctx.symbol(*symbol);
  const SymbolVersion& v = s.versions.back();
  const std::string at = std::to_string(s.versions.size() - 1) + ": ";
  if (v.source) return at + show(ctx, *v.source);
  return at + (v.resolved ? core::to_debug_string(*v.resolved) : "none");
}

TEST(CastComments, ModesMakeVersions) {
  struct Case {
    const char* source;
    const char* newest;
  };
  const Case cases[] = {
      {"local x = f()\n---@cast x number\ng()\n", "1: Number"},
      {"local x = 1\n---@cast x +nil\ng()\n", "1: Widen(Ref(x@0),Nil)"},
      {"local x = 1\n---@cast x -nil\ng()\n", "1: Exclude(Nil,Ref(x@0))"},
      {"local x = 1\n---@cast x +string|nil\ng()\n", "1: Widen(Ref(x@0),Union([String(None), Nil]))"},
      // Two dashes are not the remove sign: a replace whose type text does not lower.
      {"local x = 1\n---@cast x --comment\ng()\n", "0: Num(1)"},
      {"local x = 1\n---@cast x NotAType\ng()\n", "0: Num(1)"},
      {"local x = 1\n---@cast self.x string\ng()\n", "0: Num(1)"},
      {"local x = 1\n---@cast x\ng()\n", "0: Num(1)"},
  };
  for (const Case& c : cases) {
    Built b = walk_with_stand_ins(c.source);
    EXPECT_EQ(newest_or_type(b.ctx, "x"), c.newest) << c.source;
    EXPECT_TRUE(b.ctx.ir.unresolved_cast_targets.empty()) << c.source;
  }
}

TEST(CastComments, ACommentOfferedTwiceAppliesOnce) {
  Built b = walk_with_stand_ins("local x = 1\n");
  const std::vector<ir::CastComment> comments = {{"---@cast x string", 40}, {"---@cast x number", 60}};
  ir::apply_cast_comments(b.ctx, comments, ScopeIndex(0));
  ir::apply_cast_comments(b.ctx, std::span(comments).first(1), ScopeIndex(0));
  EXPECT_EQ(newest_or_type(b.ctx, "x"), "2: Number");
}

TEST(CastComments, UnresolvedTargetCoversTheName) {
  const std::string source = "local x = 1\n---@cast c string\n--[[ @cast yy number]]\ng()\n";
  Built b = walk_with_stand_ins(source);
  ASSERT_EQ(b.ctx.ir.unresolved_cast_targets.size(), 2u);
  for (const CastTarget& t : b.ctx.ir.unresolved_cast_targets) {
    EXPECT_EQ(source.substr(t.start, t.end - t.start), t.name);
    EXPECT_EQ(t.scope, ScopeIndex(0));
  }
  // The name's own position, not the "c" inside "@cast".
  EXPECT_EQ(b.ctx.ir.unresolved_cast_targets[0].start, source.find("c string"));
  EXPECT_EQ(b.ctx.ir.unresolved_cast_targets[1].name, "yy");
}

TEST(CastComments, StoreGlobalsAreNotCast) {
  TestStoreBuilder store;
  store.global("CreateFrame");
  Built b = walk_with_stand_ins("---@cast CreateFrame string\ng()\n", store.build());
  EXPECT_TRUE(b.ctx.ir.unresolved_cast_targets.empty());
  const std::optional<SymbolIndex> symbol = lookup_name(b.ctx, SymbolNameRef::name("CreateFrame"), ScopeIndex(0));
  ASSERT_TRUE(symbol);
  EXPECT_TRUE(symbol->is_global());
  EXPECT_TRUE(b.ctx.shared_symbol_copies.empty());
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

// The shared name-lookup memo answers what the analysis's own lookups answer for every name
// token, from its scope and from the root, whatever order the tokens are asked in, and on
// scope chains that leave the file, end early or loop.
#include "engine/diagnostics/shared_name_lookups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/diagnostics/scope_at.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {
namespace {

// Reads before a local's definition in its own scope, shadowed parameters and loop
// variables, `local x = x`, upvalues, names only the store or its FrameXML part declares,
// names nothing declares, one name declared in more scopes than a short search covers, and
// more distinct names than the memo first makes room for.
std::string fixture_source() {
  std::string s = R"(local a = 1
print(b, Stored, Frame)
local b = a
local function f(x)
  local y = x + b
  local x = y
  return function() return x, y, a, z, f end
end
z = 2
for i = 1, 3 do local i = i + a end
local c = c
Stored = c
local Stored = Stored
print(Stored, z, Frame, nothing)
)";
  for (int i = 0; i < 12; ++i) s += "do print(v) local v = " + std::to_string(i) + "; do print(v, a) end end\n";
  s += "local v = v\nprint(v)\n";
  // More distinct names than the memo's first table holds, so its answers survive growing.
  for (int i = 0; i < 300; ++i) s += "local n" + std::to_string(i) + " = m" + std::to_string(i) + "\n";
  s += "print(n0, n299, m7)\n";
  return s;
}

struct Ask {
  analysis::ScopeIndex scope;
  std::string_view name;
  analysis::TextSize offset;
};

std::vector<Ask> name_tokens(const testing::AnalysedFixture& fixture) {
  const ScopeAt scope_at(fixture.file);
  const syntax::TokenTable tokens = fixture.tree->tokens();
  std::vector<Ask> asks;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens.kind(i) != syntax::SyntaxKind::Name) continue;
    const analysis::TextSize offset = tokens.start(i);
    const std::string_view name = std::string_view(fixture.source).substr(offset, tokens.end(i) - offset);
    asks.push_back(Ask{scope_at(offset), name, offset});
    asks.push_back(Ask{analysis::ScopeIndex(0), name, offset});
  }
  return asks;
}

TEST(SharedNameLookups, AnswersAsTheAnalysisLookupsDo) {
  for (const bool framexml : {true, false}) {
    analysis::testing::TestStoreBuilder store;
    store.global("Stored");
    store.framexml_global("Frame");
    testing::HarnessOptions options;
    options.store = store.build();
    options.analysis.framexml = framexml;
    const testing::AnalysedFixture fixture = testing::analyse_fixture(fixture_source(), options);
    std::vector<Ask> asks = name_tokens(fixture);
    ASSERT_GT(asks.size(), 100u);
    std::vector<Ask> orders = asks;
    orders.insert(orders.end(), asks.rbegin(), asks.rend());
    std::shuffle(asks.begin(), asks.end(), std::mt19937(20261219));
    orders.insert(orders.end(), asks.begin(), asks.end());

    NameLookups names(fixture.file);
    for (const Ask& ask : orders) {
      const analysis::SymbolNameRef key = analysis::SymbolNameRef::name(ask.name);
      const std::string where = std::string(ask.name) + " at " + std::to_string(ask.offset) + " from scope " +
                                std::to_string(ask.scope.value()) + (framexml ? " with" : " without") + " FrameXML";
      EXPECT_EQ(names.at(ask.name, ask.scope, ask.offset),
                analysis::lookup_name_at(fixture.file, key, ask.scope, ask.offset))
          << where;
      EXPECT_EQ(names.from(ask.name, ask.scope), analysis::lookup_name(fixture.file, key, ask.scope)) << where;
    }
  }
}

// Scopes made by hand: chains through blocks that declare nothing, into a parent loop of
// such blocks, to a missing scope, into the store's scopes, and a loop through a scope that
// declares the name.
TEST(SharedNameLookups, ChainsThatEndEarlyOrLoopAnswerAsTheWalk) {
  analysis::testing::TestStoreBuilder store;
  store.global("g");
  const analysis::ScopeIndex store_scope = store.scope();
  analysis::AnalysisData data;
  data.shared = store.build();
  const auto scope = [&](std::optional<analysis::ScopeIndex> parent, std::vector<std::string> names) {
    analysis::Scope& s = data.scopes.emplace_back();
    s.parent = parent;
    for (std::string& name : names)
      s.symbols.emplace(analysis::SymbolName::name(std::move(name)), analysis::SymbolIndex(data.scopes.size()));
  };
  using analysis::ScopeIndex;
  scope(std::nullopt, {"x"});            // 0
  scope(ScopeIndex(0), {});              // 1
  scope(ScopeIndex(1), {"y"});           // 2
  scope(ScopeIndex(2), {});              // 3
  scope(ScopeIndex(5), {});              // 4: a loop of empty scopes
  scope(ScopeIndex(4), {});              // 5
  scope(ScopeIndex(4), {});              // 6: into that loop
  scope(ScopeIndex(99), {});             // 7: to a missing scope
  scope(store_scope, {});                // 8: into the store
  scope(ScopeIndex(10), {"x"});          // 9: a loop through a declaring scope
  scope(ScopeIndex(9), {});              // 10
  scope(ScopeIndex(10), {});             // 11
  scope(ScopeIndex(3), {});              // 12
  std::vector<ScopeIndex> from = {ScopeIndex(99), store_scope};
  for (std::uint64_t s = 0; s < data.scopes.size(); ++s) from.push_back(ScopeIndex(s));
  // Asked twice over, so the second round reads what the first kept.
  NameLookups names(data);
  for (int round = 0; round < 2; ++round) {
    for (const ScopeIndex s : from) {
      for (const std::string_view name : {"x", "y", "g", "none"}) {
        const analysis::SymbolNameRef key = analysis::SymbolNameRef::name(name);
        const std::string where = std::string(name) + " from scope " + std::to_string(s.value());
        EXPECT_EQ(names.from(name, s), analysis::lookup_name(data, key, s)) << where;
        EXPECT_EQ(names.at(name, s, 0), analysis::lookup_name_at(data, key, s, 0)) << where;
      }
    }
  }
}

}  // namespace
}  // namespace orvane::engine::diagnostics

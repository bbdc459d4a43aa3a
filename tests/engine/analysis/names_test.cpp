// Name resolution: lookups through the scope chain and the store, versions visible
// at a scope, globals by name and the scope at an offset.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/name_text_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::TestStoreBuilder;

SymbolNameRef name(std::string_view text) { return SymbolNameRef::name(text); }

struct Fixture {
  TestStoreBuilder store;
  SymbolIndex stub_x, stub_frame_only;
  Fixture() {
    stub_x = store.global("x");
    stub_frame_only = store.framexml_global("UIParent");
  }
};

TEST(LookupName, InnerDeclarationsShadowOuterOnes) {
  Fixture f;
  ContextBuilder b(f.store.build());
  const ScopeIndex block = b.scope(b.root());
  const ScopeIndex inner = b.scope(block);
  const SymbolIndex outer_x = b.local("x", b.root());
  const SymbolIndex block_x = b.local("x", block);
  const AnalysisContext& ctx = b.ctx();
  EXPECT_EQ(lookup_name(ctx, name("x"), inner), block_x);
  EXPECT_EQ(lookup_name(ctx, name("x"), b.root()), outer_x);
  // Excluding the innermost hit finds the next scope's, and the root's hit falls to the store.
  EXPECT_EQ(lookup_name(ctx, name("x"), inner, true, block_x), outer_x);
  EXPECT_EQ(lookup_name(ctx, name("x"), b.root(), true, outer_x), f.stub_x);
  EXPECT_EQ(lookup_name(ctx, name("nothing"), inner), std::nullopt);
  EXPECT_EQ(lookup_name(ctx, name("x"), ScopeIndex(99)), std::nullopt);
}

TEST(LookupName, StoreGlobalsOnlyThroughTheRootAndFrameXmlOnlyWhenOn) {
  Fixture f;
  ContextBuilder b(f.store.build());
  const ScopeIndex block = b.scope(b.root());
  EXPECT_EQ(lookup_name(b.ctx(), name("x"), block), f.stub_x);
  EXPECT_EQ(lookup_name(b.ctx(), name("UIParent"), block), std::nullopt);
  b.ctx().frame_xml = true;
  EXPECT_EQ(lookup_name(b.ctx(), name("UIParent"), block), f.stub_frame_only);
  // A walk through shared scopes never reaches the file's root.
  Scope shared_scope;
  TestStoreBuilder with_scope;
  with_scope.global("x");
  const ScopeIndex store_scope = with_scope.scope(shared_scope);
  ContextBuilder c(with_scope.build());
  EXPECT_EQ(lookup_name(c.ctx(), name("x"), store_scope), std::nullopt);
  EXPECT_EQ(lookup_name(c.ctx(), name("x"), ScopeIndex::global(9)), std::nullopt);
}

// Enough names that buckets hold several, with prefixes of each other, names one byte
// apart, the empty name and a return slot in the same scope.
TEST(LookupName, EveryNameOfACrowdedScopeFindsItsOwn) {
  ContextBuilder b;
  std::vector<std::string> names = {"", "a", "b", "ab", "abc", "abd", "self", "Self", "selfx", "a_rather_long_name"};
  for (int i = 0; i < 200; ++i) names.push_back("n" + std::to_string(i));
  std::vector<SymbolIndex> ids;
  for (const std::string& n : names) ids.push_back(b.local(n, b.root()));
  const SymbolIndex slot =
      declare_symbol(b.ctx(), SymbolName::function_ret(FunctionIndex(0), 0), b.root(), DefNode{}).first;
  const ScopeIndex block = b.scope(b.root());
  const AnalysisContext& ctx = b.ctx();
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(lookup_name(ctx, name(names[i]), block), ids[i]) << names[i];
  EXPECT_EQ(lookup_name(ctx, SymbolNameRef::function_ret(FunctionIndex(0), 0), block), slot);
  EXPECT_EQ(lookup_name(ctx, SymbolNameRef::function_ret(FunctionIndex(0), 1), block), std::nullopt);
  for (std::string_view miss : {"abe", "n200", "A", "selF", "n1x", "a_rather_long_namf"})
    EXPECT_EQ(lookup_name(ctx, name(miss), block), std::nullopt) << miss;
}

// The name read's own walk answers what the general lookup answers (NO_NAME_SYMBOL for
// none): from every depth of a chain longer than the steps walked one by one, with
// shadowed names, names of crowded buckets, the store's globals with and without
// FrameXML, and scopes that do not exist.
TEST(LookupNameText, AnswersAsLookupNameFromEveryDepth) {
  Fixture f;
  ContextBuilder b(f.store.build());
  std::vector<ScopeIndex> chain = {b.root()};
  for (int i = 0; i < 9; ++i) chain.push_back(b.scope(chain.back()));
  const SymbolIndex outer_a = b.local("a", chain[0]);
  const SymbolIndex inner_a = b.local("a", chain[6]);
  const SymbolIndex deep = b.local("deep", chain[1]);
  b.local("x", chain[5]);
  std::vector<std::string> names = {"a", "deep", "x", "UIParent", "nothing", "", "n40"};
  for (int i = 0; i < 40; ++i) {
    names.push_back("n" + std::to_string(i));
    b.local(names.back(), chain[static_cast<std::size_t>(i) % chain.size()]);
  }
  std::vector<ScopeIndex> scopes = chain;
  scopes.push_back(ScopeIndex(99));
  scopes.push_back(ScopeIndex::global(9));
  for (const bool frame_xml : {false, true}) {
    b.ctx().frame_xml = frame_xml;
    const AnalysisContext& ctx = b.ctx();
    for (const ScopeIndex scope : scopes) {
      for (const std::string& n : names) {
        const SymbolIndex expected = lookup_name(ctx, name(n), scope).value_or(NO_NAME_SYMBOL);
        EXPECT_EQ(lookup_name_text(ctx, n, scope), expected) << n << " from " << scope.value() << " " << frame_xml;
      }
    }
  }
  const AnalysisContext& ctx = b.ctx();
  EXPECT_EQ(lookup_name_text(ctx, "a", chain[9]), inner_a);
  EXPECT_EQ(lookup_name_text(ctx, "a", chain[5]), outer_a);
  EXPECT_EQ(lookup_name_text(ctx, "deep", chain[9]), deep);
  EXPECT_EQ(lookup_name_text(ctx, "x", chain[4]), f.stub_x);
  EXPECT_EQ(lookup_name_text(ctx, "UIParent", chain[9]), f.stub_frame_only);
  EXPECT_EQ(lookup_name_text(ctx, "nothing", chain[9]), NO_NAME_SYMBOL);
}

// The walks a memo makes with the hash it already holds answer as the keyed walks over the
// plain data: shadowing through a chain, the store past the root with and without
// FrameXML, locals asked before their first definition, and scopes that do not exist.
TEST(LookupNameText, WithItsHashAnswersAsTheKeyedWalksOverTheData) {
  Fixture f;
  ContextBuilder b(f.store.build());
  std::vector<ScopeIndex> chain = {b.root()};
  for (int i = 0; i < 7; ++i) chain.push_back(b.scope(chain.back()));
  b.local("a", chain[0], std::nullopt, DefNode{5, 6, {}});
  b.local("a", chain[4], std::nullopt, DefNode{40, 41, {}});
  b.local("x", chain[6], std::nullopt, DefNode{50, 51, {}});
  b.global("g");
  std::vector<ScopeIndex> scopes = chain;
  scopes.push_back(ScopeIndex(99));
  scopes.push_back(ScopeIndex::global(9));
  for (const bool frame_xml : {false, true}) {
    b.ctx().frame_xml = frame_xml;
    const AnalysisData& data = b.ctx();
    for (const ScopeIndex scope : scopes) {
      for (const std::string_view n : {"a", "x", "g", "UIParent", "nothing", ""}) {
        const std::size_t hash = hash_name_text(n);
        const std::string where = std::string(n) + " from " + std::to_string(scope.value());
        EXPECT_EQ(lookup_name_text(data, n, hash, scope), lookup_name(data, name(n), scope)) << where;
        for (const TextSize offset : {0u, 39u, 40u, 50u, 100u})
          EXPECT_EQ(lookup_name_text_at(data, n, hash, scope, offset), lookup_name_at(data, name(n), scope, offset))
              << where << " at " << offset;
      }
    }
  }
}

TEST(LookupNameAt, LocalsCountFromTheirFirstDefinition) {
  Fixture f;
  ContextBuilder b(f.store.build());
  const ScopeIndex block = b.scope(b.root());
  const SymbolIndex outer = b.local("y", b.root(), std::nullopt, DefNode{5, 6, {}});
  const SymbolIndex inner = b.local("y", block, std::nullopt, DefNode{40, 41, {}});
  EXPECT_EQ(lookup_name_at(b.ctx(), name("y"), block, 39), outer);
  EXPECT_EQ(lookup_name_at(b.ctx(), name("y"), block, 40), inner);
  const SymbolIndex late_x = b.local("x", block, std::nullopt, DefNode{50, 51, {}});
  EXPECT_EQ(lookup_name_at(b.ctx(), name("x"), block, 10), f.stub_x);
  EXPECT_EQ(lookup_name_at(b.ctx(), name("x"), block, 60), late_x);
  // Globals (not locals) count at any offset.
  const SymbolIndex g = b.global("g");
  EXPECT_EQ(lookup_name_at(b.ctx(), name("g"), block, 0), g);
}

TEST(VisibleVersion, FlowRules) {
  ContextBuilder b;
  const ScopeIndex fn = b.scope(b.root());
  const SymbolIndex x = b.local("x", b.root());  // version 0, before fn was opened? no: after
  AnalysisContext& ctx = b.ctx();
  // Version 0 was made after `fn` was opened: an outer version newer than the scope.
  EXPECT_EQ(visible_version(ctx, x, fn), 0u);  // skipped, nothing else qualifies: 0 anyway
  const ScopeIndex block = b.scope(b.root());
  const std::uint64_t in_block = b.assign(x, block, b.constant(ValueType::number()));
  EXPECT_EQ(visible_version(ctx, x, b.root()), in_block);  // an assignment in a nested block is visible after it
  const ScopeIndex sibling = b.scope(b.root());
  EXPECT_EQ(visible_version(ctx, x, sibling), 0u);  // made before the sibling opened: the root's version 0
  // A refinement made in a nested block is not visible outside.
  const ScopeIndex guarded = b.scope(b.root());
  push_non_nil_version(ctx, x, guarded);
  EXPECT_EQ(visible_version(ctx, x, b.root()), in_block);
  EXPECT_EQ(visible_version(ctx, x, guarded), 2u);
}

TEST(VisibleVersion, LoopBodiesSeeLaterOuterAssignments) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  const ScopeIndex loop = b.scope(b.root(), true);
  const ScopeIndex body = b.scope(loop);
  const std::uint64_t late = b.assign(x, loop, b.constant(ValueType::string()));
  EXPECT_EQ(visible_version(b.ctx(), x, body), late);
  const ScopeIndex plain = b.scope(b.root());
  const ScopeIndex plain_body = b.scope(plain);
  b.assign(x, plain, b.constant(ValueType::nil()));
  EXPECT_EQ(visible_version(b.ctx(), x, plain_body), 0u);
}

TEST(VisibleVersion, HiddenRangeSkipsVersionsOfOtherScopes) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  const ScopeIndex block = b.scope(b.root());
  const std::uint32_t start = b.ctx().next_version_order;
  b.assign(x, block, b.constant(ValueType::number()));
  b.ctx().hidden_versions = HiddenVersions{true, start, b.ctx().next_version_order};
  EXPECT_EQ(visible_version(b.ctx(), x, b.root()), 0u);
  EXPECT_EQ(visible_version(b.ctx(), x, block), 1u);  // its own scope's version is never hidden
}

// Past the ancestors kept on the stack the walk goes on through the parents: near and
// far outer versions are seen, a sibling branch's is not, through the file's own lists.
TEST(VisibleVersion, ChainsDeeperThanTheKeptAncestors) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  const ScopeIndex top = b.scope(b.root());
  const std::uint64_t in_top = b.assign(x, top, b.constant(ValueType::number()));
  const ScopeIndex side = b.scope(b.root());
  ScopeIndex deep = top;
  for (int i = 0; i < 60; ++i) deep = b.scope(deep);
  const AnalysisData& data = b.ctx();
  EXPECT_EQ(visible_version(data, x, deep), in_top);
  EXPECT_EQ(visible_version(b.ctx(), x, deep), in_top);
  ScopeIndex near = deep;
  for (int i = 0; i < 3; ++i) near = b.scope(near);
  const std::uint64_t in_deep = b.assign(x, deep, b.constant(ValueType::string()));
  const ScopeIndex after = b.scope(deep);
  EXPECT_EQ(visible_version(data, x, after), in_deep);
  b.assign(x, side, b.constant(ValueType::nil()));
  EXPECT_EQ(visible_version(data, x, after), in_deep);
  EXPECT_EQ(visible_version(data, x, near), in_top);
}

// The children's answers in one walk equal visible_version per child: versions in the
// children, below them (assignments and refinements), above the parent before and after the
// children opened, under a loop parent, and with a hidden range.
TEST(VisibleVersion, ChildrenAtOnceAnswerAsEachChildAlone) {
  for (const bool loop : {false, true}) {
    for (const bool hide : {false, true}) {
      ContextBuilder b;
      AnalysisContext& ctx = b.ctx();
      const SymbolIndex x = b.local("x", b.root());
      const ScopeIndex parent = b.scope(b.root(), loop);
      std::vector<ScopeIndex> children;
      for (int i = 0; i < 6; ++i) children.push_back(b.scope(parent));
      const std::uint32_t start = ctx.next_version_order;
      b.assign(x, children[4], b.constant(ValueType::number()));
      const ScopeIndex below = b.scope(children[1]);
      b.assign(x, below, b.constant(ValueType::string()));
      push_non_nil_version(ctx, x, b.scope(children[2]));
      b.assign(x, children[0], b.constant(ValueType::nil()));
      push_non_nil_version(ctx, x, children[0]);
      b.assign(x, parent, b.constant(ValueType::boolean()));
      b.assign(x, children[3], b.constant(ValueType::number()));
      const ScopeIndex late = b.scope(parent);
      children.push_back(late);
      b.assign(x, b.scope(children[3]), b.constant(ValueType::string()));
      if (hide) ctx.hidden_versions = HiddenVersions{true, start + 1, start + 3};
      for (const std::vector<bool>& wanted :
           {std::vector<bool>(children.size(), true), std::vector<bool>{true, false, true, false, true, false, true}}) {
        const std::vector<std::uint64_t> at_once =
            visible_versions_in_children(ctx, x, parent, children, wanted);
        for (std::size_t k = 0; k < children.size(); ++k)
          EXPECT_EQ(at_once[k], wanted[k] ? visible_version(ctx, x, children[k]) : 0u)
              << "child " << k << " loop " << loop << " hidden " << hide;
      }
      // Scopes that are not all children of the parent are asked one by one.
      const std::vector<ScopeIndex> mixed = {children[0], below};
      const std::vector<std::uint64_t> apart = visible_versions_in_children(ctx, x, parent, mixed, {true, true});
      EXPECT_EQ(apart, (std::vector<std::uint64_t>{visible_version(ctx, x, children[0]), visible_version(ctx, x, below)}));
    }
  }
}

TEST(VisibleVersion, SharedSymbolsGiveTheirLastVersion) {
  TestStoreBuilder store;
  const SymbolIndex g = store.global("g", {ValueType::nil(), ValueType::number(), ValueType::string()});
  ContextBuilder b(store.build());
  EXPECT_EQ(visible_version(b.ctx(), g, b.root()), 2u);
}

TEST(GlobalsByName, TopLevelLocalsAreSkipped) {
  Fixture f;
  ContextBuilder b(f.store.build());
  EXPECT_EQ(global_symbol_by_name(b.ctx(), "x"), f.stub_x);
  b.local("x", b.root());
  EXPECT_EQ(global_symbol_by_name(b.ctx(), "x"), f.stub_x);
  const SymbolIndex g = b.global("g");
  EXPECT_EQ(global_symbol_by_name(b.ctx(), "g"), g);
  EXPECT_EQ(global_symbol_by_name(b.ctx(), "UIParent"), std::nullopt);
  EXPECT_EQ(root_symbol_by_name(b.ctx(), name("g")), g);
  EXPECT_EQ(root_symbol_by_name(b.ctx(), name("x")), b.ctx().scope(ScopeIndex(0)).symbols.at(SymbolName::name("x")));
}

TEST(GlobalsByName, SharedGlobalTable) {
  TestStoreBuilder store;
  store.global("Lib", {ValueType::table(TableIndex::global(0))});
  store.global("Fn", {ValueType::function()});
  store.global("Anon", {ValueType::table()});
  ContextBuilder b(store.build());
  EXPECT_EQ(shared_global_by_name(b.ctx(), "Lib"), TableIndex::global(0));
  EXPECT_EQ(shared_global_by_name(b.ctx(), "Fn"), std::nullopt);
  EXPECT_EQ(shared_global_by_name(b.ctx(), "Anon"), std::nullopt);
  EXPECT_EQ(shared_global_by_name(b.ctx(), "None"), std::nullopt);
}

TEST(ScopeAtOffset, NarrowestRangeWithATieRule) {
  ContextBuilder b;
  const ScopeIndex a = b.scope(b.root(), 0, 100);
  const ScopeIndex first = b.scope(a, 10, 20);
  const ScopeIndex later = b.scope(a, 10, 20);
  EXPECT_EQ(position_in_scope_range(b.ctx(), 15), later);
  EXPECT_EQ(position_in_scope_range(b.ctx(), 15, RangeTie::First), first);
  EXPECT_EQ(position_in_scope_range(b.ctx(), 20), a);
  EXPECT_EQ(position_in_scope_range(b.ctx(), 100), std::nullopt);
  EXPECT_EQ(position_in_scope_range(ContextBuilder().ctx(), 0), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis

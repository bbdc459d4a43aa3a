// Short annotated Lua files through the IR build and type resolution, with the call
// resolver plugged in: what the calls answer and write.
#include <gtest/gtest.h>

#include "call_test_env.hpp"
#include "engine/analysis/resolve/resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

ResolveSetup setup_with_setmetatable() {
  TestStoreBuilder store;
  store.setmetatable();
  ResolveSetup setup;
  setup.store = store.build();
  setup.hooks = std::make_shared<CallTestHooks>();
  return setup;
}

TEST(CallFixtures, SetmetatableMakesAClassInstance) {
  const Resolved r = resolve_source(
      "---@class Base\n"
      "local Base = {}\n"
      "local obj = setmetatable({}, { __index = Base })\n",
      setup_with_setmetatable());
  const auto table_of = [&](std::string_view name) -> std::optional<TableIndex> {
    const std::optional<SymbolIndex> s = r.symbol_named(name);
    if (!s) return std::nullopt;
    const auto& type = r.ctx.symbol(*s).versions.back().resolved;
    return type ? type->table_index() : std::nullopt;
  };
  const std::optional<TableIndex> obj = table_of("obj");
  const std::optional<TableIndex> base = table_of("Base");
  ASSERT_TRUE(obj && base);
  EXPECT_NE(*obj, *base);
  EXPECT_EQ(r.ctx.table(*obj).name, "Base");
  EXPECT_EQ(r.ctx.table(*obj).base, base);
  EXPECT_TRUE(r.ctx.table(*obj).extends);
}

TEST(CallFixtures, CallMetamethodTypesSelf) {
  const Resolved r = resolve_source(
      "local t = {}\n"
      "setmetatable(t, { __call = function(self, a) return self end })\n",
      setup_with_setmetatable());
  const std::optional<SymbolIndex> t = r.symbol_named("t");
  ASSERT_TRUE(t);
  const auto type = r.ctx.symbol(*t).versions.front().resolved;
  ASSERT_TRUE(type && type->table_index());
  const TableInfo& info = r.ctx.table(*type->table_index());
  ASSERT_TRUE(info.call_signature);
  EXPECT_TRUE(info.call_via_metamethod);
  const SymbolIndex self = r.ctx.function(*info.call_signature).args.front();
  EXPECT_EQ(r.ctx.symbol(self).versions.front().resolved, type);
}

// A maker of widgets named by a string, with an optional template named the same way:
// the named class is the call's value, beside the plain table of the declared union. A
// generic bound from a value leaves the union as declared.
TEST(CallFixtures, AClassNamedByAStringArgumentIsTheValueOfATableOrClassReturn) {
  ResolveSetup setup;
  setup.hooks = std::make_shared<CallTestHooks>();
  const Resolved r = resolve_source(
      "---@class Widget\n"
      "local Widget = {}\n"
      "---@class Skin\n"
      "local Skin = {}\n"
      "---@generic T, Tp\n"
      "---@param kind `T`\n"
      "---@param template? `Tp`\n"
      "---@return table|T|Tp\n"
      "local function make(kind, template) end\n"
      "local plain = make(\"Widget\")\n"
      "local skinned = make(\"Widget\", \"Skin\")\n"
      "local unknown = make(\"NoSuchClass\")\n"
      "---@generic T\n"
      "---@param value T\n"
      "---@return table|T\n"
      "local function or_empty(value) return value or {} end\n"
      "local copied = or_empty(plain)\n",
      std::move(setup));
  const TableIndex* widget = r.ctx.classes.get("Widget");
  const TableIndex* skin = r.ctx.classes.get("Skin");
  ASSERT_TRUE(widget && skin);
  const core::ValueType widget_type = core::ValueType::table(*widget);
  EXPECT_EQ(r.last_type_text("plain"), core::to_debug_string(widget_type));
  EXPECT_EQ(r.last_type_text("skinned"),
            core::to_debug_string(core::ValueType::union_of({widget_type, core::ValueType::table(*skin)})));
  EXPECT_EQ(r.last_type_text("unknown"), core::to_debug_string(core::ValueType::any()));
  EXPECT_EQ(r.last_type_text("copied"), core::to_debug_string(core::ValueType::table()));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

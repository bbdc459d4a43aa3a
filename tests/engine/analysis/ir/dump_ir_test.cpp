// The IR dump: its sections and line forms, over builds of small files.
#include <gtest/gtest.h>

#include "engine/analysis/ir/dump_ir.hpp"
#include "expr_printer.hpp"
#include "ir_fixture.hpp"
#include "stand_in_handlers.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// Builds small sources, dumps the resulting context and compares the text, in full or by the
// fragments a case cares about. Where the dump gives just an ExprId, `show` or `appended` spells
// out the expression behind it. Offsets, node ids and table numbers are literals, so editing a
// case's source moves the numbers it expects. One case hands `ir::dump_ir` a sink of its own to
// see how a refused write ends the dump. An empty source still prints three headers, but neither
// Classes nor Aliases.
TEST(DumpIr, EmptyFilePrintsTheThreeHeaders) { EXPECT_EQ(dump_text(build("").ctx), "Symbols:\nFunctions:\nTables:\n"); }

TEST(DumpIr, SymbolsWithTheirVersions) {
  Built b = walk_with_stand_ins("local x = 1\nx = 'a'\ndo x = nil end\n");
  EXPECT_EQ(dump_text(b.ctx),
            "Symbols:\n"
            "    Name(\"x\") (scope_idx: ScopeIndex(0)):\n"
            "        def: DefNode { start: 0, end: 11, node_id: Some(NodeId(1)) }, source: Some(ExprId(0)), resolved: None\n"
            "        def: DefNode { start: 12, end: 19, node_id: Some(NodeId(7)) }, source: Some(ExprId(1)), resolved: None\n"
            "        def: DefNode { start: 23, end: 30, node_id: Some(NodeId(14)) }, source: Some(ExprId(2)), resolved: None\n"
            "        def: DefNode { start: 23, end: 30, node_id: Some(NodeId(14)) }, source: Some(ExprId(3)), resolved: None\n"
            "Functions:\n"
            "Tables:\n");
  // The nil write in the `do` block yields two versions with the same DefNode: version 2 holds the
  // nil (#2), and version 3 reads it back through Ref(x@2) (#3).
  EXPECT_EQ(appended(b.ctx), "#0 Num(1)\n#1 Str(a)\n#2 Const(Nil)\n#3 Ref(x@2)\n");
}

TEST(DumpIr, FunctionRecordAndTables) {
  Built b = walk_with_stand_ins("local t = {a = 1, b = 2}\nf(function(self, ...) end)\n");
  const std::string text = dump_text(b.ctx);
  EXPECT_NE(text.find("    [0] Function { def_node: DefNode { start: 27, end: 50, node_id: Some(NodeId("),
            std::string::npos)
      << text;
  // `self` is the one listed argument; `...` adds no symbol here and shows up as is_vararg
  // instead.
  EXPECT_NE(text.find("scope: ScopeIndex(1), args: [SymbolIndex(1)], rets: [], return_annotations: [], "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("is_vararg: true, "), std::string::npos);
  EXPECT_NE(text.find("flavors: FlavorSet(0), flavor_guard: FlavorSet(0), return_projections: {}, "), std::string::npos);
  EXPECT_NE(text.find(", secret: None, inferred_guard: None }\n"), std::string::npos);
  // A table without a class name leaves that slot empty, hence the two spaces before `fields`.
  EXPECT_NE(text.find("Tables:\n    [0]  fields: [\"a\", \"b\"]\n"), std::string::npos) << text;
}

TEST(DumpIr, ClassesAndAliasesOwnFirstThenTheStore) {
  TestStoreBuilder builder;
  // Zeta is registered before Alpha, so the expected Alpha, Zeta order can't come from insertion
  // order.
  const TableIndex zeta = builder.class_table("Zeta");
  const TableIndex alpha = builder.class_table("Alpha");
  builder.class_table("Shadowed");
  builder.alias("StoreAlias", core::ValueType::string());
  Built b = walk_with_stand_ins("---@class Own\nlocal Own = {}\n---@alias Choice number|string\n", builder.build());
  // The store still has this class; taking it out of the context's classes is enough to keep it
  // from the dump.
  b.ctx.classes.remove("Shadowed");
  const std::string text = dump_text(b.ctx);
  const std::size_t classes = text.find("Classes:\n");
  // Must be fatal: substr with npos as its start would throw.
  ASSERT_NE(classes, std::string::npos) << text;
  EXPECT_EQ(text.substr(classes),
            "Classes:\n"
            "    Own -> table[0]\n"
            "    Alpha -> table[" + std::to_string(alpha.value()) + "]\n"
            "    Zeta -> table[" + std::to_string(zeta.value()) + "]\n"
            "Aliases:\n"
            "    Choice -> Union([Number, String(None)])\n"
            "    StoreAlias -> String(None)\n");
}

TEST(DumpIr, FailedWriteStopsTheDump) {
  class Refusing final : public platform::TextSink {
   public:
    // Accepts the first write and refuses from the second on (1 < 2, then 2 < 2).
    bool write(std::string_view) override { return ++writes < 2; }
    int writes = 0;
  };
  Refusing sink;
  EXPECT_FALSE(ir::dump_ir(walk_with_stand_ins("local x = 1\n").ctx, sink));
  // A dump that carried on after the refusal would count past 2.
  EXPECT_EQ(sink.writes, 2);
}

// The statement handlers together: a class over a local table, a field write, a
// method writing through `self`, a dynamic key.
TEST(DumpIr, StatementHandlersOverAClass) {
  Built b = build(
      "---@class Widget\nlocal Widget = { size = 1 }\nWidget.name = 'w'\n"
      "function Widget:Show() self.shown = true end\nlocal t = {}\nt[Widget] = 1\n");
  const std::string text = dump_text(b.ctx);
  EXPECT_EQ(text.substr(0, text.find("Functions:\n")),
            "Symbols:\n"
            "    Name(\"Widget\") (scope_idx: ScopeIndex(0)):\n"
            "        def: DefNode { start: 17, end: 44, node_id: Some(NodeId(1)) }, source: Some(ExprId(3)), resolved: None\n"
            "    Name(\"self\") (scope_idx: ScopeIndex(1)):\n"
            "        def: DefNode { start: 63, end: 107, node_id: Some(NodeId(13)) }, source: Some(ExprId(7)), resolved: None\n"
            "    Name(\"t\") (scope_idx: ScopeIndex(0)):\n"
            "        def: DefNode { start: 108, end: 120, node_id: Some(NodeId(23)) }, source: Some(ExprId(10)), resolved: None\n");
  // Table 0 is the class and table 1 the literal, so later writes, including the one through
  // `self`, add names to the class alone. The dynamic key leaves table 2 without a field name.
  EXPECT_EQ(text.substr(text.find("Tables:\n")),
            "Tables:\n"
            "    [0] Widget fields: [\"size\", \"name\", \"Show\", \"shown\"]\n"
            "    [1]  fields: [\"size\"]\n"
            "    [2]  fields: []\n"
            "Classes:\n"
            "    Widget -> table[0]\n");
  // The local's source is a constant of the class's table type, not the constructor.
  EXPECT_EQ(show(b.ctx, ExprId(3)), "Const(" + core::to_debug_string(core::ValueType::table(TableIndex(0))) + ")");
  EXPECT_EQ(show(b.ctx, ExprId(7)), "Ref(Widget@0)");
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

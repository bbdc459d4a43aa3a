// Lowering of table constructors (fields, items, entries, key and value types) and of
// function literals (records, queued bodies, the node their doc comments sit on).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/ir/lower_constructors.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "expr_printer.hpp"
#include "lowering_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using syntax::SyntaxKind;

// Fields as "name=value", then the key and value types, the item count and the entries.
std::string describe_table(const AnalysisContext& ctx, ExprId constructor) {
  const auto* made = ctx.expr(constructor).as<Expr::TableConstructor>();
  if (!made) return "not a table";
  const TableInfo& t = ctx.table(made->table);
  std::string out;
  for (const auto& [name, field] : t.fields) out += name + "=" + show(ctx, field.value_expr) + " ";
  out += "key:" + core::to_debug_string(t.key_type) + " value:" + core::to_debug_string(t.value_type);
  out += " items:" + std::to_string(t.items.size());
  if (auto it = ctx.table_entries.find(made->table); it != ctx.table_entries.end()) {
    out += " entries:";
    for (const TableEntryPair& pair : it->second) out += "(" + show(ctx, pair.key) + "," + show(ctx, pair.value) + ")";
  }
  return out;
}

TEST(LowerTable, FieldsItemsEntriesAndTypes) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {"return {}", "key:None value:None items:0"},
      {"return { a = 1, a = 2 }", "a=Num(2) key:None value:None items:0"},
      {"return { ['a'] = 1, ['a'] = 2 }",
       "a=Num(1) key:Some(String(None)) value:Some(Number) items:0 entries:(Str(a),Num(1))(Str(a),Num(2))"},
      {"return { 'x', 'y' }", "key:Some(Number) value:Some(String(None)) items:2"},
      {"local f return { 1, f() }", "key:None value:None items:2 entries:"},
      {"return { ['k'] = 1, n = 2 }",
       "k=Num(1) n=Num(2) key:Some(String(None)) value:Some(Number) items:0 entries:(Str(k),Num(1))(Str(n),Num(2))"},
      {"local x return { [x] = 1 }", "key:None value:None items:0 entries:(Ref(x@0),Num(1))"},
      {"return { enabled = true }", "enabled=Bool(true) key:None value:None items:0"},
      {"return { 1, 'a', nil }", "key:Some(Number) value:Some(Union([Number, String(None), Nil])) items:3"},
      // A nested constructor between the outer one's items and names keeps its own.
      {"return { 1, { 2, 3 }, 4 }", "key:None value:None items:3 entries:"},
      {"return { a = 1, { ['k'] = 1, b = 2 }, ['j'] = 3 }",
       "a=Num(1) j=Num(3) key:None value:None items:1 entries:(Str(j),Num(3))(Str(a),Num(1))"},
      // A nested constructor with pairs of its own between the outer one's pairs.
      {"return { ['a'] = 1, ['b'] = { ['k'] = 2 }, ['c'] = 3 }",
       "a=Num(1) b=Table(0) c=Num(3) key:None value:None items:0 "
       "entries:(Str(a),Num(1))(Str(b),Table(0))(Str(c),Num(3))"},
  };
  for (const Case& c : cases) {
    Lowered l = lower_returned(c.source);
    EXPECT_EQ(describe_table(l.ctx(), l.value), c.expected) << c.source;
  }
}

// A constructor big enough to size its key index up front and read its fields ahead,
// with names repeated by named and bracketed fields and items in between: the fields
// keep first-appearance order, a named write replaces the value in its place, a
// bracketed one keeps the first. Keys repeat far apart, and within a few fields, where
// a key is hashed ahead while its earlier write is still to come.
TEST(LowerTable, BigConstructorKeepsOrderAndLastNamedWrite) {
  struct Case {
    int fields;
    int named_keys;      // named field i writes k<i % named_keys>
    int bracketed_keys;  // bracketed field i writes k<i % bracketed_keys>
  };
  for (const Case c : {Case{90, 16, 21}, Case{90, 2, 3}, Case{120, 1, 5}, Case{300, 7, 40}}) {
    SCOPED_TRACE(std::to_string(c.fields) + " fields, " + std::to_string(c.named_keys) + "/" +
                 std::to_string(c.bracketed_keys) + " keys");
    std::string source = "return { ";
    std::vector<std::pair<std::string, int>> expected;
    const auto at = [&](const std::string& key) {
      return std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == key; });
    };
    for (int i = 0; i < c.fields; ++i) {
      const std::string n = std::to_string(i);
      if (i % 3 == 0) {
        const std::string key = "k" + std::to_string(i % c.named_keys);
        source += key + " = " + n + ", ";
        if (auto it = at(key); it != expected.end()) it->second = i;
        else expected.emplace_back(key, i);
      } else if (i % 3 == 1) {
        const std::string key = "k" + std::to_string(i % c.bracketed_keys);
        source += "['" + key + "'] = " + n + ", ";
        if (at(key) == expected.end()) expected.emplace_back(key, i);
      } else {
        source += n + ", ";
      }
    }
    source += "}";
    Lowered l = lower_returned(source);
    const auto* made = l.ctx().expr(l.value).as<Expr::TableConstructor>();
    ASSERT_NE(made, nullptr);
    const TableInfo& t = l.ctx().table(made->table);
    std::string seen;
    for (const auto& [name, field] : t.fields) seen += name + "=" + show(l.ctx(), field.value_expr) + " ";
    std::string want;
    for (const auto& [name, value] : expected) want += name + "=Num(" + std::to_string(value) + ") ";
    EXPECT_EQ(seen, want);
    for (const auto& [name, value] : expected) {
      const FieldInfo* field = t.fields.find(name);
      ASSERT_NE(field, nullptr) << name;
      EXPECT_EQ(show(l.ctx(), field->value_expr), "Num(" + std::to_string(value) + ")") << name;
    }
    EXPECT_EQ(t.fields.find("k" + std::to_string(std::max(c.named_keys, c.bracketed_keys))), nullptr);
    EXPECT_EQ(t.items.size(), static_cast<std::size_t>(c.fields / 3));
    EXPECT_EQ(t.count_b, expected.size());
  }
}

TEST(LowerTable, BooleanWideningLeavesCastsAlone) {
  Lowered l = lower_returned("return { on = true --[[@as true]] }");
  const TableInfo& t = l.ctx().table(TableIndex(0));
  EXPECT_EQ(show(l.ctx(), t.fields.find("on")->value_expr), "Const(Boolean(Some(true)))");
  EXPECT_TRUE(l.ctx().boolean_values.empty());
}

TEST(LowerTable, ProtectedPrefixAndRecords) {
  Lowered l = lower_returned("return { _hidden = 1, shown = 2, ['_k'] = 3 }", {.before = [](ParsedContext& p) {
                               p.ctx().implicit_protected_prefix = true;
                             }});
  const TableInfo& t = l.ctx().table(TableIndex(0));
  EXPECT_EQ(t.fields.find("_hidden")->visibility, VISIBILITY_PROTECTED);
  EXPECT_EQ(t.fields.find("shown")->visibility, VISIBILITY_PUBLIC);
  EXPECT_EQ(t.fields.find("_k")->visibility, VISIBILITY_PROTECTED);
  EXPECT_EQ(t.fields.find("_hidden")->name_range, (TextRange{9, 20}));
  EXPECT_EQ(t.count_b, 3u);
  EXPECT_EQ(l.ctx().table_constructor_ranges.at(TextRange{7, 45}), TableIndex(0));
  ASSERT_EQ(l.ctx().index_key_sites.size(), 1u);
  EXPECT_EQ(l.ctx().index_key_sites[0].start, 34u);
}

// Declared field types in each comment form, with files that lack the tag in between:
// whether a file can hold the tag is asked of each file, not remembered from the last.
TEST(LowerTable, DeclaredFieldTypesPerFile) {
  struct Case {
    const char* source;
    const char* signature;
  };
  const Case cases[] = {
      {"return {\n  ---@type string\n  a = nil }", "string"},
      {"return {\n  ---@tupe string\n  a = nil }", ""},
      {"return { a = nil, ---@type number\n }", "number"},
      {"return { a = nil, ---@tupe number\n }", ""},
      {"return { a = { ---@type boolean\n } }", "boolean"},
      {"return { a = { ---@tupe boolean\n } }", ""},
      {"return {\n  ---@type string\n  a = nil }", "string"},
      // A repeated key starts over: the last write's comment, or none, is the field's.
      {"return {\n  ---@type string\n  a = nil,\n  a = 1 }", ""},
      {"return {\n  a = 1,\n\n  ---@type number\n  a = nil }", "number"},
      // The tag is looked for past items, pairs and untyped names before the field.
      {"return { 1, ['k'] = 2,\n  ---@type string\n  a = nil }", "string"},
      {"return {\n  b = 1,\n  ---@type number\n  a = nil }", "number"},
      {"return {\n  b = { 1 },\n  ---@type boolean\n  a = nil }", "boolean"},
  };
  for (const Case& c : cases) {
    Lowered l = lower_returned(c.source);
    const auto* made = l.ctx().expr(l.value).as<Expr::TableConstructor>();
    ASSERT_NE(made, nullptr) << c.source;
    const FieldInfo* a = l.ctx().table(made->table).fields.find("a");
    ASSERT_NE(a, nullptr) << c.source;
    EXPECT_EQ(a->signature_text.value_or(""), c.signature) << c.source;
    EXPECT_EQ(a->annotation.has_value(), *c.signature != '\0') << c.source;
  }
}

TEST(LowerFunction, RecordScopeAndQueuedBody) {
  Lowered l = lower_returned("return function(a, ...) return a end");
  EXPECT_EQ(l.text(), "Fn(0)");
  const Function& f = l.ctx().function(FunctionIndex(0));
  EXPECT_TRUE(f.is_vararg);
  ASSERT_EQ(f.args.size(), 1u);
  EXPECT_EQ(l.ctx().scope(f.scope).parent, ScopeIndex(0));
  ASSERT_EQ(l.ctx().pending_bodies.size(), 1u);
  EXPECT_EQ(l.ctx().pending_bodies[0].scope, f.scope);
  EXPECT_EQ(l.ctx().pending_bodies[0].function, FunctionIndex(0));
  EXPECT_EQ(l.ctx().tree->node_kind(l.ctx().pending_bodies[0].block_node), SyntaxKind::Block);
}

TEST(LowerFunction, DocumentingNode) {
  struct Case {
    const char* source;
    SyntaxKind anchor;
  };
  const Case cases[] = {
      {"local t = { f = function() end }", SyntaxKind::Field},
      {"local x = y or function() end", SyntaxKind::LocalAssignStatement},
      {"x = a and b or function() end", SyntaxKind::AssignStatement},
      {"Register(function() end)", SyntaxKind::FunctionCall},
      {"frame:SetScript('OnShow', function() end)", SyntaxKind::MethodCall},
      {"Both(function() end, function() end)", SyntaxKind::FunctionDefinition},
      {"local x = Wrap(function() end)", SyntaxKind::FunctionDefinition},
      {"local f = function() end", SyntaxKind::FunctionDefinition},
      {"local x = f(a + function() end)", SyntaxKind::FunctionDefinition},
  };
  for (const Case& c : cases) {
    ParsedContext p = parse_with_scopes(c.source);
    syntax::SyntaxNode literal = p.find(SyntaxKind::FunctionDefinition, "function");
    EXPECT_EQ(ir::function_literal_anchor(literal).kind(), c.anchor) << c.source;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

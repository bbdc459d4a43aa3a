// Field and dynamic-key targets: own fields and further values, declared types,
// visibility, function values with their queued records, pending records for roots
// and paths that are not tables yet, and the dynamic-key entries.
#include <gtest/gtest.h>

#include "engine/analysis/ir/path_fact_keys.hpp"
#include "expr_printer.hpp"
#include "ir_fixture.hpp"
#include "symbol_lookup.hpp"

namespace orvane::engine::analysis::testing {
namespace {

TableIndex constructed_table_of(const AnalysisData& data, std::string_view name) {
  const SymbolVersion& version = data.version(symbol_named(data, name), 0);
  const auto* constructor = data.expr(*version.source).as<Expr::TableConstructor>();
  EXPECT_NE(constructor, nullptr) << name;
  return constructor ? constructor->table : TableIndex(0);
}

const FieldInfo& field_of(const AnalysisData& data, std::string_view table, std::string_view name) {
  const FieldInfo* field = data.table(constructed_table_of(data, table)).fields.find(name);
  EXPECT_NE(field, nullptr) << name;
  static const FieldInfo none;
  return field ? *field : none;
}

TEST(FieldTargets, LaterWritesAreFurtherValues) {
  Built b = build("local t = {}\nt.x = 1\nt.x = \"a\"");
  const FieldInfo& x = field_of(b.ctx, "t", "x");
  EXPECT_EQ(show(b.ctx, x.value_expr), "Num(1)");
  ASSERT_EQ(x.other_exprs.size(), 1u);
  EXPECT_EQ(show(b.ctx, x.other_exprs[0]), "Str(a)");
  EXPECT_FALSE(x.ty);
  ASSERT_EQ(b.ctx.ir.field_assignments.size(), 2u);
  EXPECT_FALSE(b.ctx.ir.field_assignments[0].field_existed);
  EXPECT_TRUE(b.ctx.ir.field_assignments[1].field_existed);
}

// One write record per assignment to a field of a known table, in order, numbered by the
// counter that numbers versions: two writes with nothing between take consecutive numbers.
TEST(FieldTargets, FieldWriteRecords) {
  Built b = build("local t = {}\nt.x = 1\nt.y = 2\nlocal v = 2\nt.x = v\nt.f = function() end\nu.z = 3");
  const auto& writes = b.ctx.ir.field_writes;
  ASSERT_EQ(writes.size(), 4u);
  const char* fields[] = {"x", "y", "x", "f"};
  for (std::size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].receiver, "t");
    EXPECT_EQ(writes[i].field, fields[i]);
    EXPECT_EQ(writes[i].table, constructed_table_of(b.ctx, "t"));
    EXPECT_EQ(writes[i].scope, writes[0].scope);
  }
  EXPECT_EQ(writes[1].seq, writes[0].seq + 1);
  // The local between them took a number of its own.
  EXPECT_GT(writes[2].seq, writes[1].seq + 1);
  EXPECT_EQ(writes[0].target.start, 13u);
  EXPECT_EQ(writes[0].target.end, 16u);
}

// Each record names the target's root and the assigned expression; a `function` header's
// value is its literal and the record is marked. Writes to what is no table of the file
// yet (longer paths settled later, a call's result) are not recorded.
TEST(FieldTargets, FieldWriteRootAndValue) {
  struct Case {
    const char* source;
    std::vector<std::string> expected;  // "root field value [header]" per record, in order
  };
  const Case cases[] = {
      {"local t = {}\nt.a = 1", {"t a Num(1)"}},
      {"local t = {}\nt.f = function() end", {"t f Fn(0)"}},
      {"local t = {}\nfunction t.b() end", {"t b Fn(0) header"}},
      {"local t = {}\nfunction t:c() end", {"t c Fn(0) header"}},
      {"local t = {x = {}}\nfunction t.x:m() end", {"t m Fn(0) header"}},
      {"local t = {}\nlocal function f()\n  local t = {}\n  t.s = 2\nend", {"t s Num(2)"}},
      {"local M = LibStub(\"x\")\nfunction M:Foo() end", {}},
  };
  for (const Case& c : cases) {
    Built b = build(c.source);
    std::vector<std::string> got;
    for (const FieldWrite& w : b.ctx.ir.field_writes)
      got.push_back(w.root + " " + w.field + " " + show(b.ctx, w.value) + (w.function_header ? " header" : ""));
    EXPECT_EQ(got, c.expected) << c.source;
  }
}

// A field write notes, at its path's first name, the root's version visible there; trivia
// between the names does not move it, and a name read earlier at that offset keeps its own.
TEST(FieldTargets, RootNameOffsetTakesTheVisibleVersion) {
  struct Case {
    const char* source;
    const char* root;  // the text the root name starts, searched from the end
    std::uint64_t version;
  };
  const Case cases[] = {
      {"local t = {}\nt = {}\nt.x = 1", "t.x", 1},
      {"local t = {}\nt = {}\nt --[[a]] . x = 1", "t --[[a]]", 1},
      {"local t = {}\nt.a = {}\nt.a.b = 2", "t.a.b", 0},
      {"local t = {}\nt[\"k\"] = 1\nt = {}\nt [\"k\"] = 2", "t [", 1},
  };
  for (const Case& c : cases) {
    Built b = build(c.source);
    const std::string source = c.source;
    const auto offset = static_cast<TextSize>(source.rfind(c.root));
    EXPECT_EQ(b.ctx.name_offset_versions.find(offset), std::optional<std::uint64_t>(c.version)) << c.source;
  }
}

TEST(FieldTargets, DeclaredTypeOfTheFirstWriteStays) {
  Built b = build("local t = {}\n---@type number\nt.x = f()\nt.x = 2\n---@type string!\nt.name = s");
  const FieldInfo& x = field_of(b.ctx, "t", "x");
  EXPECT_EQ(x.ty, core::ValueType::number());
  EXPECT_EQ(x.signature_text, "number");
  EXPECT_TRUE(x.annotation);
  EXPECT_EQ(x.other_exprs.size(), 1u);
  EXPECT_TRUE(field_of(b.ctx, "t", "name").optional);
}

TEST(FieldTargets, ImplicitProtectedPrefix) {
  struct Case {
    const char* source;
    const char* field;
    bool prefix_option;
    std::uint8_t visibility;
  };
  const Case cases[] = {
      {"local t = {}\nfunction t:m() self._cache = {} end", "_cache", true, 2},
      {"local t = {}\nfunction t:m() self._cache = {} end", "_cache", false, 0},
      {"local t = {}\nfunction t:m() self.cache = {} end", "cache", true, 0},
      // The table already holds the field: its visibility stays.
      {"local t = {}\nt._x = 1\nfunction t:m() self._x = 2 end", "_x", true, 0},
  };
  for (const Case& c : cases) {
    ir::AnalysisOptions options;
    options.implicit_protected_prefix = c.prefix_option;
    Built b = build(c.source, TestStoreBuilder().build(), options);
    EXPECT_EQ(field_of(b.ctx, "t", c.field).visibility, c.visibility) << c.source;
  }
}

TEST(FieldTargets, FunctionValuesQueueTheirRecords) {
  Built owned = build("local M = {}\nM.f = function() local inner = 1 end");
  EXPECT_EQ(show(owned.ctx, field_of(owned.ctx, "M", "f").value_expr), "Fn(0)");
  ASSERT_EQ(owned.ctx.ir.field_assignments.size(), 1u);
  EXPECT_EQ(owned.ctx.ir.field_assignments[0].flag, 1u);
  EXPECT_EQ(newest_source(owned.ctx, "inner"), "Num(1)");

  Built pending = build("M.f = function() end");
  ASSERT_EQ(pending.ctx.ir_state.pending_root_fields.size(), 1u);
  EXPECT_TRUE(pending.ctx.ir_state.pending_root_fields[0].function_literal);

  Built path = build("a.b.c = function() end");
  ASSERT_EQ(path.ctx.ir_state.pending_path_fields.size(), 1u);
  EXPECT_EQ(path.ctx.ir_state.pending_path_fields[0].middle, std::vector<std::string>{"b"});
  EXPECT_EQ(path.ctx.ir_state.three_segment_paths.size(), 1u);
}

TEST(FieldTargets, PendingRecordsForValues) {
  Built root = build("Later.x = 1");
  EXPECT_EQ(root.ctx.ir_state.pending_root_fields.size(), 1u);
  Built path = build("Later.x.y = 1");
  EXPECT_EQ(path.ctx.ir_state.pending_path_fields.size(), 1u);
  Built not_table = build("local a = {b = 1}\na.b.c = 1");
  ASSERT_EQ(not_table.ctx.ir_state.pending_path_fields.size(), 1u);
  EXPECT_EQ(not_table.ctx.ir_state.pending_path_fields[0].middle, std::vector<std::string>{"b"});
}

TEST(FieldTargets, NestedTableGetsAnUntypedField) {
  Built b = build("local t = {sub = {}}\n---@type number\nt.sub.x = 1");
  const auto* sub = b.ctx.expr(field_of(b.ctx, "t", "sub").value_expr).as<Expr::TableConstructor>();
  ASSERT_NE(sub, nullptr);
  const FieldInfo* x = b.ctx.table(sub->table).fields.find("x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(show(b.ctx, x->value_expr), "Num(1)");
  EXPECT_FALSE(x->ty);
  EXPECT_TRUE(b.ctx.ir.field_assignments.empty());
}

TEST(FieldTargets, FurtherResultsAndMissingValues) {
  ir::AnalysisOptions options;
  options.implicit_protected_prefix = true;
  Built b = build("local t = {}\nfunction t:m() self.x, self._y = f() end", TestStoreBuilder().build(), options);
  EXPECT_EQ(show(b.ctx, field_of(b.ctx, "t", "_y").value_expr), "Call(?)[1]");
  EXPECT_EQ(field_of(b.ctx, "t", "_y").visibility, 2u);
  // A target without a value of its own reads as unknown; no field is written for it.
  Built short_values = build("local o = {}\no.x, o.y = 1");
  EXPECT_FALSE(short_values.ctx.table(constructed_table_of(short_values.ctx, "o")).fields.contains("y"));
  const auto& paths = short_values.ctx.ir_state.assigned_field_paths;
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1].path, (std::vector<std::string>{"o", "y"}));
}

TEST(FieldTargets, DynamicKeys) {
  Built local = build("local t = {}\nt[k] = v");
  ASSERT_EQ(local.ctx.index_access_sites.size(), 1u);
  EXPECT_EQ(show(local.ctx, local.ctx.index_access_sites[0].access), "Index(Ref(t@0)[?])");
  const auto& entries = local.ctx.table_entries.at(constructed_table_of(local.ctx, "t"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(local.ctx.symbol(symbol_named(local.ctx, "t")).versions.size(), 1u);

  Built global = build("u[k] = v");
  EXPECT_TRUE(global.ctx.index_access_sites.empty());
  ASSERT_EQ(global.ctx.ir_state.unresolved_dynamic_writes.size(), 1u);
  EXPECT_EQ(global.ctx.ir_state.unresolved_dynamic_writes[0].name, "u");
}

// A chain with a non-string bracket key writes no field of its own: only its path is noted.
TEST(FieldTargets, NonStringKeyInTheChain) {
  struct Case {
    const char* code;
    std::size_t field_writes;
    std::vector<std::string> path;
  };
  const Case cases[] = {
      {"local t = {}\nt.x = 1", 1, {"t", "x"}},
      {"local t = {}\nt[k].x = 1", 0, {"t", "x"}},
      {"local t = {}\nt.y[k] = 1", 0, {"t", "y"}},
  };
  for (const Case& c : cases) {
    Built b = build(c.code);
    EXPECT_EQ(b.ctx.ir.field_assignments.size(), c.field_writes) << c.code;
    const auto& paths = b.ctx.ir_state.assigned_field_paths;
    ASSERT_EQ(paths.size(), 1u) << c.code;
    EXPECT_EQ(paths[0].path, c.path) << c.code;
  }
}

// The key is lowered once with the target's keys and once for the entry, so a
// function literal in it makes two function records.
TEST(FieldTargets, DynamicKeyIsLoweredTwice) {
  Built b = build("local t = {}\nt[function() end] = 1");
  EXPECT_EQ(b.ctx.functions.size(), 2u);
  const auto& entries = b.ctx.table_entries.at(constructed_table_of(b.ctx, "t"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(show(b.ctx, entries[0].key), "Fn(1)");
  EXPECT_EQ(show(b.ctx, b.ctx.index_key_sites[0].expr), "Fn(0)");
}

// Every bracket key of a target's chain is noted at its place, outermost first; a
// target without one notes none.
TEST(FieldTargets, TargetKeySites) {
  struct Case {
    const char* code;
    std::vector<const char*> keys;  // each key's text, found after the last `=` of the code's start
  };
  const Case cases[] = {
      {"local a = {}\na.b.c = 1", {}},
      {"local a, k = {}, 1\na.b[k].c = 1", {"k]"}},
      {"local a, x, y = {}, 1, 2\na[x][y] = 1", {"y]", "x]"}},
      {"local a, k = {}, 1\na[k] = \"[\"", {"k]"}},
      {"local a = {}\na.b = \"[x]\"", {}},
  };
  for (const Case& c : cases) {
    Built b = build(c.code);
    const std::string code = c.code;
    const std::size_t line = code.find('\n');
    std::vector<TextSize> expected;
    for (const char* key : c.keys) expected.push_back(static_cast<TextSize>(code.find(key, line)));
    std::vector<TextSize> starts;
    for (const ExprSite& site : b.ctx.index_key_sites) starts.push_back(site.start);
    EXPECT_EQ(starts, expected) << c.code;
  }
}

// A write to a.b makes every fact about a longer path below it unknown.
TEST(FieldTargets, LongerPathFactKeys) {
  Built b = build("local a = {}\nlocal c = {}");
  const SymbolIndex a = symbol_named(b.ctx, "a");
  const SymbolIndex c = symbol_named(b.ctx, "c");
  const ScopeIndex root(0);
  b.ctx.facts.non_nil[root].insert(model::PathTarget{a, {"b", "c"}});
  b.ctx.facts.truthy[root].insert(model::PathTarget{a, {"b", "c"}});
  b.ctx.facts.non_nil[root].insert(model::PathTarget{a, {"b"}});
  b.ctx.facts.non_nil[root].insert(model::PathTarget{a, {"x", "y"}});
  b.ctx.facts.non_nil[root].insert(model::PathTarget{c, {"b", "d"}});
  b.ctx.facts.class_facts[root].emplace(model::PathTarget{a, {"b", "a"}}, ExprId(0));
  const std::vector<std::string> fields{"b"};
  const std::vector<model::FactTarget> keys = ir::longer_path_fact_keys(b.ctx, a, fields, root);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], model::FactTarget(model::PathTarget{a, {"b", "a"}}));
  EXPECT_EQ(keys[1], model::FactTarget(model::PathTarget{a, {"b", "c"}}));
}

// A write to t.a... ends the dependent paths it overlaps, whichever is longer.
TEST(FieldTargets, DroppingPathDependents) {
  const SymbolIndex t(1);
  const SymbolIndex u(2);
  struct Case {
    const char* name;
    std::vector<std::string> assigned;
    std::vector<model::FactTarget> kept;
  };
  using model::FactTarget;
  const std::vector<FactTarget> list{FactTarget::path(t, {"a", "b"}), FactTarget::path(u, {"a"}),
                                     FactTarget::path(t, {"x"}), FactTarget::path(t, {"a"})};
  const Case cases[] = {
      {"the path itself and its prefix", {"a", "b"}, {list[1], list[2]}},
      {"a prefix of the path", {"a"}, {list[1], list[2]}},
      {"below the path", {"a", "b", "c"}, {list[1], list[2]}},
      {"a sibling below a dependent path", {"a", "c"}, {list[0], list[1], list[2]}},
      {"no names: every path of the base", {}, {list[1]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<model::FactTarget> items = list;
    ir::drop_path_dependents(items, t, c.assigned);
    EXPECT_EQ(items, c.kept);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

// Walks over the parent relation: identity and inheritance, ancestors, member
// marks, hierarchy field tests, typed-field collection. Parent cycles end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/table_hierarchy.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::field_of;
using testing::TableFixture;
using testing::table_of;

// A -> B -> C -> A (a cycle), D -> B, and a diamond E -> {F, G} -> H.
struct Hierarchy {
  ContextBuilder b;
  ExprId v = b.constant(ValueType::number());
  TableIndex a = b.table(table_of({"A"}));
  TableIndex bb = b.table(table_of({"B"}));
  TableIndex c = b.table(table_of({"C"}));
  TableIndex d = b.table(table_of({"D"}));
  TableIndex e = b.table(table_of({"E"}));
  TableIndex f = b.table(table_of({"F"}));
  TableIndex g = b.table(table_of({"G"}));
  TableIndex h = b.table(table_of({"H"}));
  Hierarchy() {
    b.ctx().table_mut(a).parents = {bb};
    b.ctx().table_mut(bb).parents = {c};
    b.ctx().table_mut(c).parents = {a};
    b.ctx().table_mut(d).parents = {bb};
    b.ctx().table_mut(e).parents = {f, g};
    b.ctx().table_mut(f).parents = {h};
    b.ctx().table_mut(g).parents = {h};
  }
  const AnalysisData& data() { return b.ctx(); }
};

TEST(Hierarchy, InheritanceFollowsParentsAndEndsOnCycles) {
  Hierarchy t;
  struct Case {
    TableIndex from;
    TableIndex to;
    bool inherits;
  };
  for (const Case& c : std::vector<Case>{{t.a, t.c, true},
                                         {t.c, t.bb, true},
                                         {t.d, t.a, true},
                                         {t.a, t.d, false},
                                         {t.e, t.h, true},
                                         {t.h, t.e, false}}) {
    EXPECT_EQ(is_subclass_of(t.data(), c.from, c.to), c.inherits);
  }
  // Two tables carrying one class name are the same class.
  const TableIndex twin = t.b.table(table_of({"H"}));
  EXPECT_TRUE(same_class(t.data(), twin, t.h));
  EXPECT_TRUE(is_subclass_of(t.data(), t.e, twin));
  EXPECT_FALSE(same_class(t.data(), t.b.table(), t.b.table()));
}

TEST(Hierarchy, AncestorsListEachTableOnceWithExtendsFirst) {
  Hierarchy t;
  EXPECT_EQ(ancestor_tables(t.data(), t.e), (std::vector<TableIndex>{t.e, t.g, t.h, t.f}));
  EXPECT_EQ(ancestor_tables(t.data(), t.a), (std::vector<TableIndex>{t.a, t.bb, t.c}));
  t.b.ctx().table_mut(t.e).extends = t.d;
  EXPECT_EQ(ancestor_tables(t.data(), t.e).at(1), t.d);
}

TEST(Hierarchy, MemberMarksFromTheFirstTableThatHasOne) {
  Hierarchy t;
  t.b.ctx().table_mut(t.h).field_visibility.insert_or_assign("secret", VISIBILITY_PRIVATE);
  t.b.ctx().table_mut(t.g).field_visibility.insert_or_assign("secret", VISIBILITY_PROTECTED);
  t.b.ctx().table_mut(t.c).field_visibility.insert_or_assign("m", VISIBILITY_PUBLIC);
  EXPECT_EQ(hover_field_type_of(t.data(), t.e, "secret"), VISIBILITY_PRIVATE);  // F then H before G
  EXPECT_EQ(hover_field_type_of(t.data(), t.g, "secret"), VISIBILITY_PROTECTED);
  EXPECT_EQ(hover_field_type_of(t.data(), t.a, "m"), VISIBILITY_PUBLIC);
  EXPECT_EQ(hover_field_type_of(t.data(), t.a, "none"), NO_MEMBER_MARK);
  EXPECT_FALSE(nav_field_type_of(t.data(), t.a, "none"));
  EXPECT_TRUE(nav_field_type_of(t.data(), t.d, "m"));
}

TEST(Hierarchy, FieldTestsOverTheHierarchy) {
  Hierarchy t;
  const TableIndex fallback_parent = t.b.table(table_of({std::nullopt, {{"beyond", field_of(t.v)}}}));
  const TableIndex fallback = t.b.table(table_of({std::nullopt, {{"extra", field_of(t.v, ValueType::number())}},
                                                  {fallback_parent}}));
  t.b.ctx().table_mut(t.h).extends = fallback;
  t.b.ctx().table_mut(t.c).fields.insert_or_assign("typed", field_of(t.v, ValueType::string()));
  t.b.ctx().table_mut(t.c).fields.insert_or_assign("untyped", field_of(t.v));
  EXPECT_FALSE(has_field_in_hierarchy(t.data(), t.a, "missing"));
  EXPECT_TRUE(has_field_in_hierarchy(t.data(), t.d, "untyped"));
  EXPECT_TRUE(has_field_in_hierarchy(t.data(), t.e, "extra"));
  EXPECT_FALSE(has_field_in_hierarchy(t.data(), t.e, "beyond"));
  EXPECT_TRUE(inject_field_check(t.data(), t.a, "typed"));
  EXPECT_FALSE(inject_field_check(t.data(), t.a, "untyped"));
  EXPECT_FALSE(inject_field_check(t.data(), t.a, "missing"));
  EXPECT_TRUE(inject_field_check(t.data(), t.e, "extra"));
}

TEST(Hierarchy, AccessByVisibility) {
  Hierarchy t;
  const TableIndex member = t.h;
  const TableIndex same_name = t.b.table(table_of({"H"}));
  struct Case {
    std::uint8_t visibility;
    std::vector<std::optional<TableIndex>> from;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{{VISIBILITY_PUBLIC, {}, true},
                                         {VISIBILITY_PRIVATE, {same_name}, true},
                                         {VISIBILITY_PRIVATE, {t.e}, false},
                                         {VISIBILITY_PRIVATE, {}, false},
                                         {VISIBILITY_PROTECTED, {t.e}, true},
                                         {VISIBILITY_PROTECTED, {std::nullopt, member}, true},
                                         {VISIBILITY_PROTECTED, {t.a}, false},
                                         {VISIBILITY_PROTECTED, {std::nullopt}, false}}) {
    EXPECT_EQ(access_allowed(t.data(), c.visibility, member, c.from), c.allowed) << int(c.visibility);
  }
}

TEST(Hierarchy, ClassFieldNamesAreSortedOnceWithoutMetaNames) {
  ContextBuilder b;
  const ExprId v = b.constant(ValueType::number());
  const TableIndex parent = b.table(table_of({"P", {{"__index", field_of(v)}, {"name", field_of(v)}}}));
  const TableIndex cls = b.table(table_of({"C", {{"name", field_of(v)}, {"_x", field_of(v)}, {"_", field_of(v)}}, {parent}}));
  b.ctx().table_mut(parent).parents = {cls};
  EXPECT_EQ(class_field_names(b.ctx(), cls), (std::vector<std::string>{"_", "_x", "name"}));
}

TEST(Hierarchy, TypedFieldsParentsFirstLaterDefinitionsLast) {
  ContextBuilder b;
  const ExprId n = b.constant(ValueType::number());
  const ExprId untyped = b.ref(b.local("u", b.root()), 0);
  const auto [inner, ctor] = b.table_expr();
  const FunctionIndex fn = b.function();
  const ExprId literal = b.expr(Expr::FunctionLiteral{fn});
  FieldInfo maybe = field_of(n);
  maybe.optional = true;
  const TableIndex grand = b.table(table_of({"G", {{"shared", field_of(n)}, {"__call", field_of(n)}}}));
  const TableIndex extended = b.table(table_of({std::nullopt, {{"ext", field_of(ctor)}}}));
  const TableIndex parent = b.table(table_of({"P", {{"p", maybe}}, {grand}}));
  b.ctx().table_mut(parent).extends = extended;
  const TableIndex cls = b.table(table_of({"C", {{"shared", field_of(literal)},
                                                 {"skipped", field_of(untyped)},
                                                 {"_one", field_of(n, ValueType::string())}},
                                          {parent}}));
  b.ctx().table_mut(grand).parents = {cls};  // a cycle back to the class
  const std::vector<TypedField> fields = collect_table_fields(b.ctx(), {}, cls);
  // The grandparent's "shared", the parent's extends table, the parent's own field,
  // then the class's own fields ("shared" replaces the inherited one and moves last).
  const std::vector<TypedField> expected = {{"ext", ValueType::table(inner), false},
                                            {"p", ValueType::number(), true},
                                            {"shared", ValueType::function(fn), false},
                                            {"_one", ValueType::string(), false}};
  EXPECT_EQ(fields, expected);
  // The resolved type of an untyped value counts when it is known.
  std::vector<std::optional<ValueType>> resolved(untyped.value() + 1);
  resolved[untyped.value()] = ValueType::boolean();
  EXPECT_EQ(collect_table_fields(b.ctx(), resolved, cls).at(3).name, "skipped");
}

// An untyped field replaces nothing: the earlier typed one of its name stays where it
// stands. Fields already in the list count as earlier ones.
TEST(Hierarchy, UntypedFieldsReplaceNothing) {
  ContextBuilder b;
  const ExprId n = b.constant(ValueType::number());
  const ExprId untyped = b.ref(b.local("u", b.root()), 0);
  const TableIndex parent = b.table(table_of({"P", {{"x", field_of(n)}, {"y", field_of(n)}}}));
  const TableIndex cls = b.table(table_of({"C", {{"x", field_of(untyped)}, {"z", field_of(n)}}, {parent}}));
  EXPECT_EQ(collect_table_fields(b.ctx(), {}, cls),
            (std::vector<TypedField>{{"x", ValueType::number(), false},
                                     {"y", ValueType::number(), false},
                                     {"z", ValueType::number(), false}}));
  std::vector<TypedField> out = {{"z", ValueType::string(), false}, {"w", ValueType::string(), false}};
  IdSet<TableIndex> visited;
  collect_typed_fields(b.ctx(), {}, cls, out, visited);
  EXPECT_EQ(out, (std::vector<TypedField>{{"w", ValueType::string(), false},
                                          {"x", ValueType::number(), false},
                                          {"y", ValueType::number(), false},
                                          {"z", ValueType::number(), false}}));
}

TEST(Hierarchy, ExtendsLinksThatLoopEnd) {
  ContextBuilder b;
  const ExprId v = b.constant(ValueType::number());
  const TableIndex a = b.table(table_of({"A", {{"a", field_of(v)}}}));
  const TableIndex c = b.table(table_of({"C", {{"c", field_of(v)}}}));
  b.ctx().table_mut(a).extends = c;
  b.ctx().table_mut(c).extends = a;
  b.ctx().table_mut(c).parents = {a};
  EXPECT_EQ(ancestor_tables(b.ctx(), a), (std::vector<TableIndex>{a, c}));
  EXPECT_EQ(collect_table_fields(b.ctx(), {}, a).size(), 2u);
  EXPECT_TRUE(has_field_in_hierarchy(b.ctx(), c, "a"));
  EXPECT_FALSE(inject_field_check(b.ctx(), a, "missing"));
}

TEST(Hierarchy, ValueTypeFromTheTableOrItsFirstParentWithOne) {
  ContextBuilder b;
  TableInfo with_value;
  with_value.value_type = ValueType::string();
  const TableIndex none = b.table();
  const TableIndex valued = b.table(with_value);
  const TableIndex cls = b.table(table_of({"C", {}, {none, valued}}));
  EXPECT_EQ(value_type_with_parent_fallback(b.ctx(), cls), ValueType::string());
  EXPECT_EQ(value_type_with_parent_fallback(b.ctx(), none), std::nullopt);
}

// The typed fields as first described: the hierarchy's fields in visiting order (parents,
// extends, own), each typed one replacing an earlier one of its name and moving last.
std::vector<TypedField> plain_typed_fields(const AnalysisData& data, TableIndex table,
                                           const std::vector<std::optional<ValueType>>& types_by_expr) {
  std::vector<TypedField> out;
  IdSet<TableIndex> visited;
  std::function<void(TableIndex)> visit = [&](TableIndex id) {
    if (!visited.insert(id).second) return;
    const TableInfo& info = data.table(id);
    for (const TableIndex parent : info.parents) visit(parent);
    if (info.extends) visit(*info.extends);
    for (const auto& [name, field] : info.fields) {
      if (name.size() >= 2 && name.starts_with("__")) continue;
      std::optional<ValueType> type = field.ty ? field.ty : types_by_expr.at(field.value_expr.value());
      if (!type) continue;
      std::erase_if(out, [&](const TypedField& f) { return f.name == name; });
      out.push_back({name, *type, field.optional});
    }
  };
  visit(table);
  return out;
}

// Random hierarchies with cycles, diamonds, extends links, "__" names and untyped fields,
// where children end with copies of their parents' names as inheritance leaves them (the
// copies typed, untyped or retyped at random): the walk that passes over such parents
// keeps what the plain rule keeps.
TEST(Hierarchy, TypedFieldsOfRepeatedParentsMatchThePlainRule) {
  std::mt19937 random(24);
  const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const std::vector<std::string> pool = {"a", "b", "c", "d", "e", "__m", "_"};
  for (int round = 0; round < 300; ++round) {
    ContextBuilder b;
    const ExprId number = b.constant(ValueType::number());
    const ExprId untyped = b.ref(b.local("u", b.root()), 0);
    std::vector<std::optional<ValueType>> types_by_expr(std::max(number.value(), untyped.value()) + 1);
    types_by_expr[number.value()] = ValueType::number();
    const auto some_field = [&] {
      FieldInfo f = field_of(chance(25) ? untyped : number);
      if (chance(30)) f.ty = ValueType::string();
      f.optional = chance(20);
      return f;
    };
    const int count = 2 + static_cast<int>(random() % 7);
    std::vector<TableIndex> tables;
    for (int t = 0; t < count; ++t) {
      TableFixture fixture;
      for (const std::string& name : pool)
        if (chance(30)) fixture.fields.emplace_back(name, some_field());
      tables.push_back(b.table(table_of(std::move(fixture))));
    }
    // Parents and extends anywhere, so cycles and diamonds occur; then the copies, each child
    // taking what its parents have that it lacks, in the parent's order.
    for (const TableIndex t : tables) {
      std::vector<TableIndex> parents;
      for (const TableIndex p : tables)
        if (p != t && chance(25)) parents.push_back(p);
      b.ctx().table_mut(t).parents = parents;
      if (chance(15)) b.ctx().table_mut(t).extends = tables[random() % tables.size()];
    }
    for (int sweep = 0; sweep < 2; ++sweep) {
      for (const TableIndex t : tables) {
        if (!chance(70)) continue;
        for (const TableIndex p : std::vector<TableIndex>(b.ctx().table(t).parents)) {
          const FieldMap parent_fields = b.ctx().table(p).fields;
          for (const auto& [name, field] : parent_fields) {
            if (b.ctx().table(t).fields.contains(name)) continue;
            b.ctx().table_mut(t).fields.insert_or_assign(name, chance(75) ? field : some_field());
          }
        }
      }
    }
    for (const TableIndex t : tables) {
      const std::vector<TypedField> expected = plain_typed_fields(b.ctx(), t, types_by_expr);
      ASSERT_EQ(collect_table_fields(b.ctx(), {}, t), expected) << "round " << round << ", table " << t.value();
    }
  }
}

// Chains of single parents as deep as a class hierarchy gets, each level declaring its own
// field and then copying every field of its parent in the parent's order. Names of every
// length around the word sizes; some levels copy a name with one byte changed at the front,
// middle or end, or retype a copy, so a level that merely resembles its parent must still be
// walked: the collected fields are the plain rule's at every level.
TEST(Hierarchy, TypedFieldsOfDeepCopyingChainsMatchThePlainRule) {
  std::mt19937 random(75);
  const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (const int depth : {1, 2, 9, 60}) {
    for (int round = 0; round < 20; ++round) {
      ContextBuilder b;
      const ExprId number = b.constant(ValueType::number());
      const ExprId untyped = b.ref(b.local("u", b.root()), 0);
      std::vector<std::optional<ValueType>> types_by_expr(std::max(number.value(), untyped.value()) + 1);
      types_by_expr[number.value()] = ValueType::number();
      std::vector<TableIndex> chain;
      for (int level = 0; level < depth; ++level) {
        // Lengths 1 to 20 with a shared stem, so equal lengths differ in one byte only.
        const std::size_t length = 1 + random() % 20;
        std::string own = letters.substr(0, length);
        own.back() = static_cast<char>('A' + level % 26);
        TableFixture fixture;
        fixture.fields.emplace_back(own, field_of(chance(15) ? untyped : number));
        if (!chain.empty()) {
          for (const auto& [name, field] : b.ctx().table(chain.back()).fields) {
            if (name == own) continue;
            std::string copied = name;
            FieldInfo copy = field;
            if (chance(4)) {
              const std::size_t at = std::vector<std::size_t>{0, copied.size() / 2, copied.size() - 1}[random() % 3];
              copied[at] = copied[at] == '#' ? '%' : '#';
            } else if (chance(4)) {
              copy.ty = ValueType::string();
            }
            if (std::any_of(fixture.fields.begin(), fixture.fields.end(),
                            [&](const auto& entry) { return entry.first == copied; }))
              continue;
            fixture.fields.emplace_back(copied, copy);
          }
        }
        const TableIndex t = b.table(table_of(std::move(fixture)));
        if (!chain.empty()) b.ctx().table_mut(t).parents = {chain.back()};
        chain.push_back(t);
      }
      for (const TableIndex t : chain)
        ASSERT_EQ(collect_table_fields(b.ctx(), {}, t), plain_typed_fields(b.ctx(), t, types_by_expr))
            << "depth " << depth << ", round " << round << ", table " << t.value();
    }
  }
}

}  // namespace
}  // namespace orvane::engine::analysis

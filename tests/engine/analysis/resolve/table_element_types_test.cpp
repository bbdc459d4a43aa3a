// Element types of tables filled by writes and by storing calls, their uniformity,
// and the inner phase's table step that gives tables their key and value types.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "type_text.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using namespace core::test;
using core::ValueType;
using testing::type_text;

std::string some(ValueType type) { return type_text(std::optional<ValueType>(std::move(type))); }

// Call resolution's answer: the values storing calls put into each table.
class StoredElementValues final : public ResolveHooks {
 public:
  IdMap<TableIndex, std::vector<ExprId>> values;
  std::vector<ExprId> table_stored_values(AnalysisContext&, TableIndex table) const override {
    const auto it = values.find(table);
    return it == values.end() ? std::vector<ExprId>{} : it->second;
  }
};

class TableElements : public ::testing::Test {
 protected:
  TableElements() { b.ctx().resolve_state.hooks = stored; }

  // A table written under constant number keys with values of these types (none: untyped).
  TableIndex written(const std::vector<std::optional<ValueType>>& values, TableInfo info = {}) {
    const TableIndex t = b.table(std::move(info));
    auto& writes = b.ctx().resolve_state.table_bracket_writes[t];
    for (const auto& v : values) writes.push_back({b.constant(Num()), value_expr(v)});
    return t;
  }
  ExprId value_expr(const std::optional<ValueType>& type) {
    return type ? b.constant(*type) : b.expr(Expr::Unknown{});
  }
  // An unnamed record table with these fields.
  ValueType record(std::vector<std::pair<std::string, ValueType>> fields, std::optional<std::string> name = {}) {
    TableInfo t;
    t.name = std::move(name);
    for (auto& [field_name, type] : fields) {
      FieldInfo f;
      f.value_expr = b.constant(std::move(type));
      t.fields.insert_or_assign(field_name, f);
    }
    return Tbl(b.table(std::move(t)).value());
  }
  std::string elements(TableIndex t, bool keep_literals = false) {
    const auto list = table_element_types(b.ctx(), t, keep_literals);
    if (!list) return "None";
    std::string out;
    for (const ValueType& type : *list) out += (out.empty() ? "" : " ; ") + D(type);
    return out;
  }
  std::string list_of(std::vector<ValueType> types) {
    std::string out;
    for (const ValueType& type : types) out += (out.empty() ? "" : " ; ") + D(type);
    return out;
  }

  testing::ContextBuilder b;
  std::shared_ptr<StoredElementValues> stored = std::make_shared<StoredElementValues>();
};

TEST_F(TableElements, CollectedDistinctly) {
  const ValueType r1 = record({{"x", Num()}, {"y", Str()}});
  const ValueType r2 = record({{"y", Str()}, {"x", Num()}});
  const ValueType frame = record({{"x", Num()}}, "Frame");
  const ValueType button = record({{"x", Num()}}, "Button");
  struct Case {
    std::vector<std::optional<ValueType>> values;
    std::string expected;
    TableContents contents;
  };
  const std::vector<Case> cases = {
      // String literals widen and are kept once.
      {{Lit("a"), Lit("b")}, list_of({Str()}), TableContents::Uniform},
      // Number literals are not widened.
      {{NumLit("1"), NumLit("2")}, list_of({NumLit("1"), NumLit("2")}), TableContents::Mixed},
      {{True(), False(), Bool()}, list_of({Bool()}), TableContents::Uniform},
      // Writing nil under a plain key removes an entry; nil beside other members stays.
      {{Nil(), Str()}, list_of({Str()}), TableContents::Uniform},
      {{Join({Str(), Nil()})}, list_of({Join({Str(), Nil()})}), TableContents::Uniform},
      // Unnamed tables of one structure count once.
      {{r1, r2}, list_of({r1}), TableContents::Uniform},
      {{Num(), Str()}, list_of({Num(), Str()}), TableContents::Mixed},
      // Unrelated tables are two element types, still of one kind.
      {{frame, button}, list_of({frame, button}), TableContents::Uniform},
      {{frame, Shape({{"a", Num()}})}, list_of({frame, Shape({{"a", Num()}})}), TableContents::Uniform},
      {{Str(), std::nullopt}, "None", TableContents::NotSettled},
      {{}, "", TableContents::Uniform},
  };
  for (const Case& c : cases) {
    const TableIndex t = written(c.values);
    EXPECT_EQ(elements(t), c.expected) << c.expected;
    EXPECT_EQ(table_contents_check(b.ctx(), t), c.contents) << c.expected;
  }
  EXPECT_EQ(elements(written({Lit("a"), Lit("b"), Lit("a")}), true), list_of({Lit("a"), Lit("b")}));
}

TEST_F(TableElements, StoredValuesAndPositionalItems) {
  // Values stored by calls always widen and lose nil; a value that is only nil adds nothing.
  const TableIndex t = written({Str()});
  stored->values[t] = {b.constant(Join({Num(), Nil()})), b.constant(Nil()), b.constant(Lit("x"))};
  EXPECT_EQ(elements(t), list_of({Str(), Num()}));
  EXPECT_EQ(table_contents_check(b.ctx(), t), TableContents::Mixed);
  stored->values[t].push_back(b.expr(Expr::Unknown{}));
  EXPECT_EQ(elements(t), "None");

  // Positional items: nil items vanish before the uniformity test; an untyped item waits.
  TableInfo items;
  items.items = {b.constant(Nil()), b.constant(Lit("a")), b.constant(Str())};
  EXPECT_EQ(table_contents_check(b.ctx(), b.table(items)), TableContents::Uniform);
  items.items.push_back(b.constant(Num()));
  EXPECT_EQ(table_contents_check(b.ctx(), b.table(items)), TableContents::Mixed);
  items.items.push_back(b.expr(Expr::Unknown{}));
  EXPECT_EQ(table_contents_check(b.ctx(), b.table(items)), TableContents::NotSettled);
}

TEST_F(TableElements, StepGivesKeyAndValueTypesOnce) {
  const TableIndex t = written({Lit("a"), Lit("b")});
  EXPECT_TRUE(update_table_element_types(b.ctx()));
  EXPECT_EQ(type_text(b.ctx().table(t).key_type), some(Num()));
  EXPECT_EQ(type_text(b.ctx().table(t).value_type), some(Str()));
  // The plain keys are not appends, so the table is keyed late.
  EXPECT_TRUE(b.ctx().resolve.late_keyed_tables.contains(t));
  // Nothing changed: the pass says so.
  EXPECT_FALSE(update_table_element_types(b.ctx()));

  // With a key type, the value type follows new contributions.
  b.ctx().resolve_state.table_bracket_writes[t].push_back({b.constant(Num()), b.constant(NumLit("7"))});
  EXPECT_TRUE(update_table_element_types(b.ctx()));
  EXPECT_EQ(type_text(b.ctx().table(t).value_type), some(Join({Str(), NumLit("7")})));
  EXPECT_EQ(type_text(b.ctx().table(t).key_type), some(Num()));
}

TEST_F(TableElements, StepWaitsForEveryContribution) {
  const TableIndex t = written({Str(), std::nullopt});
  EXPECT_FALSE(update_table_element_types(b.ctx()));
  EXPECT_EQ(type_text(b.ctx().table(t).key_type), "None");
  EXPECT_EQ(type_text(b.ctx().table(t).value_type), "None");
  EXPECT_FALSE(b.ctx().resolve.late_keyed_tables.contains(t));

  // A table that has its types keeps them while a contribution is untyped.
  const TableIndex typed = written({std::nullopt}, testing::keyed_table(Num(), Str()));
  EXPECT_FALSE(update_table_element_types(b.ctx()));
  EXPECT_EQ(type_text(b.ctx().table(typed).value_type), some(Str()));
}

TEST_F(TableElements, StepUnionsAbsorbAndDeclaredShapesStay) {
  // A plain table beside table ids absorbs them.
  const TableIndex absorbed = written({Tbl(1), Tbl()});
  // Keys of several types, and the Number key of the values stored by calls.
  const TableIndex keyed = b.table();
  b.ctx().resolve_state.table_bracket_writes[keyed].push_back({b.constant(Lit("k")), b.constant(True())});
  stored->values[keyed] = {b.constant(Join({Lit("s"), Nil()}))};
  // A table made from an annotation keeps its declared value type.
  TableInfo declared = testing::keyed_table(Num(), Str());
  declared.declared_shape = true;
  const TableIndex shaped = written({Num()}, declared);

  EXPECT_TRUE(update_table_element_types(b.ctx()));
  EXPECT_EQ(type_text(b.ctx().table(absorbed).value_type), some(Tbl()));
  EXPECT_EQ(type_text(b.ctx().table(keyed).key_type), some(Join({Str(), Num()})));
  EXPECT_EQ(type_text(b.ctx().table(keyed).value_type), some(Join({Bool(), Str()})));
  EXPECT_EQ(type_text(b.ctx().table(shaped).value_type), some(Str()));
}

TEST_F(TableElements, StepLimitsWritesToTheConstructorsItems) {
  // {"a"} then three writes: only the first counts, the items get a type of their own.
  TableInfo info;
  info.items = {b.constant(Lit("a"))};
  info.item_count = 1;
  const TableIndex t = written({True(), Num(), Num()}, info);
  EXPECT_TRUE(update_table_element_types(b.ctx()));
  EXPECT_EQ(type_text(b.ctx().table(t).key_type), some(Num()));
  EXPECT_EQ(type_text(b.ctx().table(t).value_type), some(Join({Bool(), Str()})));
  EXPECT_EQ(type_text(b.ctx().table(t).extra_type), some(Str()));
  EXPECT_FALSE(b.ctx().resolve.late_keyed_tables.contains(t));

  // Items alone: nil items are values too.
  TableInfo only_items;
  only_items.items = {b.constant(Nil()), b.constant(NumLit("2"))};
  const TableIndex items_table = written({}, only_items);
  EXPECT_TRUE(update_table_element_types(b.ctx()));
  EXPECT_EQ(type_text(b.ctx().table(items_table).value_type), some(Join({Nil(), NumLit("2")})));
  EXPECT_EQ(type_text(b.ctx().table(items_table).extra_type), "None");
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve

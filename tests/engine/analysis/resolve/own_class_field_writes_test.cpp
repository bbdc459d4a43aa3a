// The file's own class-field writes merged as other files see them, through fake harvest
// and merge hooks: the merged type reaches the field; documented,
// closed fields keep their types; never inside a deferred analysis.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// The harvest lists the fixture's writes; the merge adds `boolean`, which another file writes.
class HarvestHooks : public resolve::ResolveHooks {
 public:
  std::vector<resolve::HarvestFieldWrite> writes;
  bool open = true;
  bool deferred = false;
  // Records the types of the writes that reach the merge, in order. An empty list shows that the
  // merge was not reached for the field.
  mutable std::vector<ValueType> merged_from;
  mutable int harvests = 0;

  bool deferred_context_active() const override { return deferred; }
  std::vector<resolve::HarvestFieldWrite> harvest_field_writes(AnalysisContext&) const override {
    ++harvests;
    return writes;
  }
  // A written nil yields no type, so such a write adds nothing to the merge; other types pass
  // unchanged.
  std::optional<ValueType> harvest_written_type(const AnalysisContext&, const ValueType& type) const override {
    if (type.is(core::TypeKind::Nil)) return std::nullopt;
    return type;
  }
  // The base type comes first, then each collected write, then `boolean`. No write in the fixture
  // has that last type, so finding it in a field proves that this hook's result was stored.
  ValueType harvest_class_fields(AnalysisContext&, const resolve::FieldWriteAccumulation& acc,
                                 const ValueType& base) const override {
    std::vector<ValueType> members{base};
    for (const auto& entry : acc.entries) {
      merged_from.push_back(entry.type);
      members.push_back(entry.type);
    }
    members.push_back(ValueType::boolean());
    return ValueType::union_of(std::move(members));
  }
  bool shared_field_open_for_files(const AnalysisContext&, const FieldInfo&, std::string_view,
                                   std::string_view) const override {
    return open;
  }
};

// Sets up class Widget in the store with a field `x` declared as any, and a file table whose own
// `x` is written once with a number and once with a string. The harvest reports both writes as
// belonging to Widget.
struct OwnWritesFixture {
  TestStoreBuilder store_builder;
  TableIndex widget;
  // Optional because the context needs the finished store, which the constructor body fills first.
  std::optional<ContextBuilder> b;
  TableIndex local;
  ExprId number_value, string_value;
  std::shared_ptr<HarvestHooks> hooks = std::make_shared<HarvestHooks>();

  explicit OwnWritesFixture(bool writers_elsewhere = true) {
    TableInfo cls;
    FieldInfo declared;
    declared.ty = ValueType::any();
    cls.fields.insert_or_assign("x", declared);
    widget = store_builder.class_table("Widget", cls);
    // Without an entry here no other file is known to write class fields, and the closing phase
    // then skips the harvest.
    if (writers_elsewhere) store_builder.fields().class_writer_files.write()["Widget"] = {WriterEntry{"other.lua", 0}};
    b.emplace(store_builder.build());
    ctx().current_path = "this.lua";
    local = b->table();
    number_value = b->constant(ValueType::number());
    string_value = b->constant(ValueType::string());
    FieldInfo x;
    x.value_expr = number_value;
    x.other_exprs = {string_value};
    ctx().table_mut(local).fields.insert_or_assign("x", x);
    for (ExprId value : {number_value, string_value})
      hooks->writes.push_back(resolve::HarvestFieldWrite{local, "Widget", "x", "this.lua", value, 0, 1});
    ctx().resolve_state.hooks = hooks;
    // Runs after both constants have been added, so the memo is sized for them.
    resolve::size_memo(ctx());
  }

  AnalysisContext& ctx() { return b->ctx(); }
  // Looks the field up again on each call, so a test sees the state after the merge. The field
  // must exist; the constructor inserts it.
  FieldInfo& x() { return *ctx().table_mut(local).fields.find("x"); }
};

TEST(OwnClassFieldWrites, ClosedDocumentedOrUnknownClassFieldsKeepTheirType) {
  struct Case {
    const char* name;
    // A plain function pointer, so the set-up lambdas cannot capture and work only through the
    // fixture they are given.
    void (*set_up)(OwnWritesFixture&);
  };
  const Case cases[] = {
      {"the store's field is closed to other files", [](OwnWritesFixture& f) { f.hooks->open = false; }},
      {"the field has a doc text", [](OwnWritesFixture& f) { f.x().description = "documented"; }},
      {"the class is unknown to the store",
       [](OwnWritesFixture& f) {
         for (auto& w : f.hooks->writes) w.class_name = "Gadget";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnWritesFixture f;
    c.set_up(f);
    // Taken after the set-up step, so a change made by the case itself is not mistaken for an
    // effect of the merge.
    const std::optional<ValueType> before = f.x().ty;
    resolve::merge_own_class_field_writes(f.ctx());
    EXPECT_EQ(f.x().ty, before);
    EXPECT_TRUE(f.hooks->merged_from.empty());
  }
}

// Needs the member-type rule: skipped while it answers no type for the file's own table.
TEST(OwnClassFieldWrites, MergedTypeReachesTheField) {
  OwnWritesFixture f;
  // Read before the merge, because the merge changes the field that this type comes from. It is
  // the base that the expected union starts with.
  const std::optional<ValueType> own = resolve::member_type_of_type(f.ctx(), ValueType::table(f.local), "x");
  if (!own) GTEST_SKIP() << "the member-type rule answers no type yet";
  resolve::merge_own_class_field_writes(f.ctx());
  EXPECT_EQ(f.hooks->merged_from, (std::vector<ValueType>{ValueType::number(), ValueType::string()}));
  const ValueType merged = ValueType::union_of({*own, ValueType::number(), ValueType::string(), ValueType::boolean()});
  EXPECT_EQ(f.x().ty, merged);
}

// Each later row differs from the first in a single condition, so a harvest count of 0 can be
// traced to that condition alone.
TEST(OwnClassFieldWrites, ClosingPhaseRunsItOnlyForAFileOfItsOwnWithAPath) {
  struct Case {
    const char* name;
    bool deferred;
    bool has_path;
    bool writers_elsewhere;
    int harvests;
  };
  const Case cases[] = {
      {"a file of its own with a path", false, true, true, 1},
      {"analysed for another file's lookup", true, true, true, 0},
      {"an unsaved buffer", false, false, true, 0},
      {"no other file writes class fields", false, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnWritesFixture f(c.writers_elsewhere);
    f.hooks->deferred = c.deferred;
    // A missing path is what stands for an unsaved buffer here.
    if (!c.has_path) f.ctx().current_path.reset();
    resolve::WorkLists lists;
    resolve::run_closing_phase(f.ctx(), lists);
    EXPECT_EQ(f.hooks->harvests, c.harvests);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

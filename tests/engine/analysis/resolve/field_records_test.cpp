// Field records with cross-file writer facts: the warm-up of parents and related
// tables, the deferred questions a record asks, and the cross-file seed of shared
// class fields.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_services.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// Leaving out `type` gives a record with a value expression but no type, which is how the shared
// record in the seeding test is built.
FieldInfo field_of(ExprId value, std::optional<ValueType> type = std::nullopt) {
  FieldInfo f;
  f.value_expr = value;
  f.ty = std::move(type);
  return f;
}

// Records the questions asked; the write lookup answers yes once, after writing
// `new_type` into the file's overlay of `rewrite_table`.
class RecordingFieldHooks : public resolve::ResolveHooks {
 public:
  std::optional<TableIndex> find_symbol_with_field_name(const AnalysisContext&, TableIndex table,
                                                        std::string_view) const override {
    // The question is logged before the answer is looked up, so tables without a relation show up
    // too. The log is in call order and keeps repeats, which lets the tests check both the order
    // of visits and that none is made twice.
    related_asked.push_back(table);
    auto it = related.find(table);
    return it == related.end() ? std::nullopt : std::optional<TableIndex>(it->second);
  }
  bool deferred_field_write_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) const override {
    // Each call is counted, including those that answer false. The counter thus tells how often
    // the question was asked, and `answered` whether the fact was applied.
    ++write_asked;
    if (answered || !new_type) return false;
    answered = true;
    // Expression 0 is only a filler. The whole overlay record is replaced, value expression
    // included, so the tests look at its type and not at its value.
    FieldInfo f = field_of(ExprId(0), new_type);
    ctx.field_overlay[table].insert_or_assign(std::string(name), std::move(f));
    return true;
  }
  bool deferred_context_active() const override { return active; }
  std::optional<ValueType> resolve_deferred_by_name(const AnalysisContext&, std::string_view class_name,
                                                    std::string_view) const override {
    // The name is copied into an owned string, since the view may not outlive the call. The field
    // name is not recorded, and the answer is the same for any class.
    by_name_asked.emplace_back(class_name);
    return by_name;
  }

  IdMap<TableIndex, TableIndex> related;
  // While this is unset the write lookup answers false and leaves the overlay alone.
  std::optional<ValueType> new_type;
  std::optional<ValueType> by_name;
  bool active = false;
  // The hook methods are const, so the logs and the one-time flag have to be mutable to change
  // inside them.
  mutable std::vector<TableIndex> related_asked;
  mutable int write_asked = 0;
  mutable bool answered = false;
  mutable std::vector<std::string> by_name_asked;
};

// Gives one fixed answer for any field, so a case can switch the openness condition by itself.
class OpenRecordFields : public AnalysisServices {
 public:
  explicit OpenRecordFields(bool open) : open_(open) {}
  bool shared_field_is_open(const AnalysisData&, const FieldInfo&, std::string_view, std::string_view) const override {
    return open_;
  }

 private:
  bool open_;
};

TEST(FieldRecordLookup, WarmUpVisitsEachTableAndNameOnceOnALinkCycle) {
  ContextBuilder b;
  const TableIndex a = b.table();
  const TableIndex c = b.table();
  auto hooks = std::make_shared<RecordingFieldHooks>();
  // Parent links and related-table links both loop: a -> c -> a.
  b.ctx().resolve.table_parent_links[a] = c;
  // With both kinds of link looping, a walk that did not remember its visits would never end.
  b.ctx().resolve.table_parent_links[c] = a;
  hooks->related[a] = c;
  hooks->related[c] = a;
  b.ctx().resolve_state.hooks = hooks;

  EXPECT_EQ(resolve::field_record_lookup(b.ctx(), a, "missing"), std::nullopt);
  // One related-table question per (table, name): the cycle ends at the visited pair.
  EXPECT_EQ(hooks->related_asked, (std::vector<TableIndex>{c, a}));
  // No record turns up for the name, so there is nothing a writer fact could refresh and the write
  // question is not asked.
  EXPECT_EQ(hooks->write_asked, 0);

  // The visited set lives for one top-level call: a second call walks again.
  hooks->related_asked.clear();
  // Starting from the other end mirrors the order to a, then c: the parent asks before the table
  // the call was made for. Had the visited pairs outlived the first call, the log would be empty.
  EXPECT_EQ(resolve::field_record_lookup(b.ctx(), c, "missing"), std::nullopt);
  EXPECT_EQ(hooks->related_asked, (std::vector<TableIndex>{a, c}));
}

TEST(FieldRecordLookup, ParentIsWarmedFirstOnlyWhenTheChildLacksTheField) {
  struct Case {
    const char* name;
    bool child_has_field;
    std::vector<int> asked;  // 0: child, 1: parent
  };
  const Case cases[] = {
      {"child without the field warms its parent first", false, {1, 0}},
      {"child with its own field does not", true, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBuilder b;
    const ExprId value = b.constant(ValueType::number());
    TableInfo parent_info;
    // Parent and child records share one value expression. What differs between the cases is
    // whether the child has a record for the name at all.
    parent_info.fields.insert_or_assign("size", field_of(value, ValueType::number()));
    const TableIndex parent = b.table(parent_info);
    TableInfo child_info;
    if (c.child_has_field) child_info.fields.insert_or_assign("size", field_of(value, ValueType::string()));
    const TableIndex child = b.table(child_info);
    // The parent is linked through the resolve result here, not through `TableInfo::parents` as in
    // the class tests below.
    b.ctx().resolve.table_parent_links[child] = parent;
    auto hooks = std::make_shared<RecordingFieldHooks>();
    b.ctx().resolve_state.hooks = hooks;

    resolve::field_record_lookup(b.ctx(), child, "size");
    // Table indexes exist only once the builder has made them, so the cases hold 0 and 1, which
    // are translated here. {1, 0} becomes parent, then child.
    std::vector<TableIndex> expected;
    for (int who : c.asked) expected.push_back(who == 0 ? child : parent);
    EXPECT_EQ(hooks->related_asked, expected);
  }
}

TEST(FieldRecordLookup, ReadsAgainAfterAWriterFactOnceForAClassFieldOfOtherFiles) {
  struct Case {
    const char* name;
    // Which class lists the field among its cross-file fields: 0 none, 1 the table's,
    // 2 a direct parent's, 3 a grandparent's.
    int listed_at;
    bool typed;
    int asked;
    ValueType expected;
  };
  const Case cases[] = {
      {"the table's class lists the field", 1, true, 1, ValueType::string()},
      {"a direct parent's class lists it", 2, true, 1, ValueType::string()},
      {"a grandparent's class is not consulted", 3, true, 0, ValueType::number()},
      {"no class lists it", 0, true, 0, ValueType::number()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestStoreBuilder store;
    const TableIndex grand = store.class_table("Grand");
    TableInfo parent_info;
    // Builds the chain Widget, Parent, Grand. The listing can then be placed zero, one or two
    // steps above the table, which shows that the search stops after one step.
    parent_info.parents = {grand};
    const TableIndex parent = store.class_table("Parent", parent_info);
    TableInfo widget;
    widget.parents = {parent};
    const TableIndex table = store.class_table("Widget", widget);
    const char* lister[] = {"", "Widget", "Parent", "Grand"};
    // The listing goes into the store before `build()`, as the context is made from the built
    // result. The empty name at index 0 is never used because of the guard.
    if (c.listed_at != 0) store.fields().cross_file_class_fields.write()[lister[c.listed_at]].insert("size");
    ContextBuilder b(store.build());
    const ExprId value = b.constant(ValueType::number());
    // The overlay starts as number and the hook would write string, so the type that comes back
    // tells whether the record was read again after the write lookup.
    b.ctx().field_overlay[table].insert_or_assign("size", field_of(value, ValueType::number()));
    auto hooks = std::make_shared<RecordingFieldHooks>();
    hooks->new_type = ValueType::string();
    b.ctx().resolve_state.hooks = hooks;

    const std::optional<resolve::FieldView> view = resolve::field_record_lookup(b.ctx(), table, "size");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->declared, c.expected);
    EXPECT_EQ(hooks->write_asked, c.asked);
    // A second read asks again, but the fact was applied once: the type stays.
    resolve::field_record_lookup(b.ctx(), table, "size");
    // Asking depends on the listing, not on an earlier answer: one question becomes two, and zero
    // stays zero. The hook answers false the second time, so the record is left as it is.
    EXPECT_EQ(hooks->write_asked, 2 * c.asked);
    EXPECT_EQ(b.ctx().field_overlay[table].find("size")->ty, c.expected);
  }
}

TEST(FieldRecordLookup, AMissingFieldAsksNoDeferredQuestion) {
  TestStoreBuilder store;
  const TableIndex table = store.class_table("Widget");
  // The class lists the field and the hook has a type ready. The absent record is thus the one
  // thing that keeps the question from being asked.
  store.fields().cross_file_class_fields.write()["Widget"].insert("size");
  ContextBuilder b(store.build());
  auto hooks = std::make_shared<RecordingFieldHooks>();
  hooks->new_type = ValueType::string();
  b.ctx().resolve_state.hooks = hooks;
  EXPECT_EQ(resolve::field_record_lookup(b.ctx(), table, "size"), std::nullopt);
  EXPECT_EQ(hooks->write_asked, 0);
}

TEST(SeedSharedFieldType, TakesTheWriterFilesTypeOnlyWhenThisFileIsNoWriter) {
  // The defaults describe a call in which seeding succeeds, and each further row changes one
  // condition. `seeded` and `dependencies` are separate because the last two rows record the
  // writer files and still keep the local type.
  struct Case {
    const char* name;
    const char* this_file;
    bool excluded_class = false;
    bool deferred_active = false;
    bool substituted = false;
    bool open = true;
    bool resolver_answers = true;
    bool annotated = false;
    bool other_value = false;
    bool seeded;
    bool dependencies;
  };
  const Case cases[] = {
      {.name = "another file writes the class", .this_file = "a.lua", .seeded = true, .dependencies = true},
      {.name = "this file is a writer (same components)", .this_file = "./addon//b.lua", .seeded = false,
       .dependencies = false},
      {.name = "excluded class", .this_file = "a.lua", .excluded_class = true, .seeded = false, .dependencies = false},
      {.name = "inside a deferred analysis", .this_file = "a.lua", .deferred_active = true, .seeded = false,
       .dependencies = false},
      {.name = "value already substituted", .this_file = "a.lua", .substituted = true, .seeded = false,
       .dependencies = false},
      {.name = "field closed to workspace types", .this_file = "a.lua", .open = false, .seeded = false,
       .dependencies = false},
      {.name = "writers give no type", .this_file = "a.lua", .resolver_answers = false, .seeded = false,
       .dependencies = false},
      {.name = "explicit declaration keeps its type", .this_file = "a.lua", .annotated = true, .seeded = false,
       .dependencies = true},
      {.name = "overlay field of another value", .this_file = "a.lua", .other_value = true, .seeded = false,
       .dependencies = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestStoreBuilder store;
    // The shared record has a value typed any and no type of its own, so string can come only from
    // the resolver and number only from the overlay.
    const ExprId stored_value = store.expr(Expr::Constant{ValueType::any()});
    TableInfo widget;
    widget.fields.insert_or_assign("size", field_of(stored_value));
    const TableIndex table = store.class_table("Widget", widget);
    store.fields().class_writer_files.write()["Widget"] = {{"addon/b.lua", 0}, {"addon/c.lua", 1}};
    if (c.excluded_class) store.fields().cross_file_excluded_classes.insert("Widget");
    ContextBuilder b(store.build());
    // Paths are compared by components: `./addon//b.lua` has the same ones as `addon/b.lua` once
    // the dot and the doubled slash are dropped. A plain string comparison would miss that this
    // file is a writer.
    b.ctx().current_path = std::string(c.this_file);
    b.ctx().services = std::make_shared<OpenRecordFields>(c.open);
    const ExprId value = b.constant(ValueType::number());
    const ExprId other = b.constant(ValueType::number());
    // `value` and `other` have the same type, so in the last case only the identity of the
    // expression can stop the seed from replacing the type.
    FieldInfo local = field_of(c.other_value ? other : value, ValueType::number());
    if (c.annotated) local.annotation = annotations::AnnotationType::simple("number");
    b.ctx().field_overlay[table].insert_or_assign("size", std::move(local));
    // The presence of the key is what counts; the entry is empty and still marks the value as
    // substituted.
    if (c.substituted) b.ctx().resolve_state.field_value_substitutes[value] = std::nullopt;
    auto hooks = std::make_shared<RecordingFieldHooks>();
    hooks->active = c.deferred_active;
    if (c.resolver_answers) hooks->by_name = ValueType::string();
    b.ctx().resolve_state.hooks = hooks;

    resolve::seed_shared_field_type(b.ctx(), table, "size", value);
    EXPECT_EQ(b.ctx().field_overlay[table].find("size")->ty, c.seeded ? ValueType::string() : ValueType::number());
    // Both writer files are expected, not just one, since a change in either could alter the type
    // that was asked for.
    if (c.dependencies) {
      ResolveResult::DependencySet expected;
      expected.insert(DependencyFile{"addon/b.lua", 0});
      expected.insert(DependencyFile{"addon/c.lua", 1});
      EXPECT_EQ(b.ctx().resolve.dependency_files, expected);
    } else {
      // A call that ends without a type from the writers leaves no dependency behind, even in the
      // case where the resolver was free to be asked.
      EXPECT_TRUE(b.ctx().resolve.dependency_files.empty());
    }
  }
}

TEST(SeedSharedFieldType, LeavesFileTablesAndUnwrittenClassesAlone) {
  TestStoreBuilder store;
  const TableIndex unwritten = store.class_table("Quiet");
  // The writer map has an entry for another class, so `Quiet` is passed over for lack of its own
  // entry and not because the map is empty.
  store.fields().class_writer_files.write()["Widget"] = {{"b.lua", 0}};
  ContextBuilder b(store.build());
  b.ctx().services = std::make_shared<OpenRecordFields>(true);
  auto hooks = std::make_shared<RecordingFieldHooks>();
  // The resolver would answer if asked and the fields are open, so the empty log below proves that
  // both calls stopped before the question.
  hooks->by_name = ValueType::string();
  b.ctx().resolve_state.hooks = hooks;
  const ExprId value = b.constant(ValueType::number());
  const TableIndex local = b.table();

  resolve::seed_shared_field_type(b.ctx(), local, "size", value);
  resolve::seed_shared_field_type(b.ctx(), unwritten, "size", value);
  EXPECT_TRUE(hooks->by_name_asked.empty());
  EXPECT_TRUE(b.ctx().resolve.dependency_files.empty());
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

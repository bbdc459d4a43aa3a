// Field lookup: own fields and direct parents, base chains, stub origins and stub
// class counterparts, class extensions, the overlay and further writes to a field.
#include <gtest/gtest.h>

#include "engine/analysis/class_extensions.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/fake_services.hpp"
#include "engine/analysis/support/guarded.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::field_of;
using testing::table_of;
using testing::TestStoreBuilder;

// Which table's record answered: the value expression names it.
ExprId answered(const FieldInfo* f) { return f ? f->value_expr : ExprId(999999); }

TEST(FindField, OwnFieldsThenDirectParentsOnly) {
  ContextBuilder b;
  const ExprId g = b.constant(ValueType::number());
  const ExprId p = b.constant(ValueType::string());
  const ExprId own = b.constant(ValueType::boolean());
  // Three levels, T over P over G, with x on each of them and a different value expression on
  // each, so the returned expression shows which level answered.
  const TableIndex grand = b.table(table_of({"G", {{"deep", field_of(g)}, {"x", field_of(g)}}}));
  const TableIndex parent = b.table(table_of({"P", {{"x", field_of(p)}, {"y", field_of(p)}}, {grand}}));
  const TableIndex t = b.table(table_of({"T", {{"x", field_of(own)}}, {parent}}));
  EXPECT_EQ(answered(find_own_field(b.ctx(), t, "x")), own);
  EXPECT_EQ(answered(find_own_field(b.ctx(), t, "y")), p);
  // Grandparents come through the parent flattening of the prescans, not the lookup.
  EXPECT_EQ(find_own_field(b.ctx(), t, "deep"), nullptr);
  EXPECT_EQ(find_field(b.ctx(), t, "deep"), nullptr);
  // Asked from P, G is a direct parent, so the same field that T cannot see is found. The limit is
  // one parent step from the table asked, not a property of the field.
  EXPECT_EQ(answered(find_field(b.ctx(), parent, "deep")), g);
}

TEST(FindField, OverlayOnSharedTablesHidesTheStoreField) {
  TestStoreBuilder sb;
  const ExprId stored = sb.expr(Expr::Constant{ValueType::number()});
  const TableIndex base = sb.table(table_of({"Base", {{"f", field_of(stored)}}}));
  const TableIndex cls = sb.table(table_of({"Cls", {}, {base}}));
  ContextBuilder b(sb.build());
  const ExprId mine = b.constant(ValueType::string());
  EXPECT_EQ(answered(find_field(b.ctx(), cls, "f")), stored);
  // The overlay entry is written for base, not for cls. The lookup on cls reaches base as a parent
  // and must check the overlay there too, otherwise it would still return the stored number
  // expression.
  set_overlay_field(b.ctx(), base, "f", field_of(mine));
  EXPECT_EQ(answered(find_field(b.ctx(), cls, "f")), mine);
  EXPECT_EQ(answered(overlay_field(b.ctx(), base, "f")), mine);
  // An overlay entry without fields does not hide anything.
  b.ctx().field_overlay[cls];
  EXPECT_EQ(answered(find_field(b.ctx(), cls, "f")), mine);
}

TEST(FindField, BaseChainAsksTheOwnLookupAtEachBase) {
  ContextBuilder b;
  const ExprId v = b.constant(ValueType::number());
  std::vector<TableIndex> chain;
  // Ten tables are linked so that chain[0] has base chain[1] and so on up to chain[9]. The field
  // "last" is nine steps away, which shows that bases are followed much further than parents.
  for (int i = 0; i < 10; ++i) chain.push_back(b.table());
  const TableIndex via_parent = b.table(table_of({std::nullopt, {{"from_base_parent", field_of(v)}}}));
  const TableIndex on_parent_base = b.table(table_of({std::nullopt, {{"parent_base", field_of(v)}}}));
  const TableIndex parent = b.table();
  // This base hangs off a parent of chain[0], not off chain[0] itself, so parent_base lies outside
  // the chain that is walked.
  b.ctx().table_mut(parent).base = on_parent_base;
  b.ctx().table_mut(chain[0]).parents = {parent};
  for (int i = 0; i + 1 < 10; ++i) b.ctx().table_mut(chain[i]).base = chain[i + 1];
  b.ctx().table_mut(chain[9]).fields.insert_or_assign("last", field_of(v));
  // chain[1] has the field only through its direct parent. It is found because the lookup run at
  // each base includes that base's direct parents.
  b.ctx().table_mut(chain[1]).parents = {via_parent};

  EXPECT_EQ(answered(find_field(b.ctx(), chain[0], "last")), v);
  EXPECT_EQ(answered(find_field(b.ctx(), chain[0], "from_base_parent")), v);
  // The base of a parent is not followed.
  EXPECT_EQ(find_field(b.ctx(), chain[0], "parent_base"), nullptr);

  // A chain that loops back ends without a field.
  b.ctx().table_mut(chain[9]).base = chain[0];
  EXPECT_EQ(find_field(b.ctx(), chain[0], "missing"), nullptr);
  IdSet<TableIndex> visited;
  EXPECT_EQ(find_field_in_base_chain(b.ctx(), chain[5], "missing", visited), nullptr);
  // Starting at chain[5] the walk visits 5 to 9, wraps to 0 and goes on to 4. The visited set then
  // holds the ten tables once each, and that set is what ends the loop.
  EXPECT_EQ(visited.size(), 10u);
}

TEST(FindField, StubOriginIsSearchedWhole) {
  TestStoreBuilder sb;
  const ExprId v = sb.expr(Expr::Constant{ValueType::number()});
  const TableIndex origin_parent = sb.table(table_of({"OP", {{"inherited", field_of(v)}}}));
  const TableIndex origin = sb.table(table_of({std::nullopt, {{"own", field_of(v)}}, {origin_parent}}));
  ContextBuilder b(sb.build());
  const TableIndex t = b.table();
  // t has no fields of its own; the link to its origin is all that connects them. The origin is
  // searched with its parents, so "inherited" from OP is found as well as "own".
  b.ctx().stub_copy_of.emplace(t, origin);
  EXPECT_EQ(answered(find_field(b.ctx(), t, "own")), v);
  EXPECT_EQ(answered(find_field(b.ctx(), t, "inherited")), v);
  EXPECT_EQ(find_field(b.ctx(), t, "nothing"), nullptr);
}

TEST(FindField, StubClassCounterpartExclusions) {
  TestStoreBuilder sb;
  const ExprId table_constant = sb.expr(Expr::Constant{ValueType::table()});
  const ExprId number = sb.expr(Expr::Constant{ValueType::number()});
  TableInfo frames;
  frames.value_type = ValueType::string();
  // container has a value type but no fields, while filled is the same table with one field added.
  // That single difference decides between the rows xml_container and xml_filled.
  const TableIndex container = sb.table(frames);
  TableInfo with_field = frames;
  with_field.fields.insert_or_assign("x", field_of(number));
  const TableIndex filled = sb.table(with_field);

  TableInfo cls;
  cls.name = "Frame";
  auto add = [&](const char* name, FieldInfo f) { cls.fields.insert_or_assign(name, std::move(f)); };
  // No type, no annotation and a bare table constant as the value: such a field says nothing
  // useful and is treated as absent. An annotation, or a value that is not a table, is enough to
  // keep it, as the next two fields show.
  add("untyped_table", field_of(table_constant));
  FieldInfo annotated = field_of(table_constant);
  annotated.annotation = annotations::AnnotationType::simple("table");
  add("annotated_table", annotated);
  add("untyped_number", field_of(number));
  FieldInfo weak = field_of(number, ValueType::table(container));
  weak.weak = true;
  add("weak_container", weak);
  // This field and lua_container have the same type and value and differ only in where they are
  // declared. The one from an XML file is hidden, the one from a Lua file is kept.
  add("xml_container", field_of(number, ValueType::table(container)));
  add("lua_container", field_of(number, ValueType::table(container)));
  add("xml_filled", field_of(number, ValueType::table(filled)));
  add("typed", field_of(number, ValueType::number()));
  const TableIndex frame = sb.class_table("Frame", cls);
  StringMap<core::ExternalLocation> locations;
  // The upper-case extension is deliberate input: it has to count as XML too. The path of
  // xml_filled also ends in .xml, but its table has a field, so that field stays visible.
  locations["xml_container"].path = "Interface/Frame.XML";
  locations["lua_container"].path = "Interface/Frame.lua";
  locations["xml_filled"].path = "ui/frame.xml";
  sb.fields().field_locations = SharedMap<TableIndex, StringMap<core::ExternalLocation>>::from_map({{frame, locations}});

  ContextBuilder b(sb.build());
  const TableIndex t = b.table();
  // t is tied to the shared class frame as an instance, so each lookup below starts on an empty
  // own table and ends at the class, where the exclusions apply.
  b.ctx().stub_instance_of.emplace(t, frame);
  struct Case {
    const char* field;
    bool found;
  };
  for (const Case& c : std::vector<Case>{{"untyped_table", false},
                                         {"annotated_table", true},
                                         {"untyped_number", true},
                                         {"weak_container", true},
                                         {"xml_container", false},
                                         {"lua_container", true},
                                         {"xml_filled", true},
                                         {"typed", true},
                                         {"absent", false}}) {
    EXPECT_EQ(find_field(b.ctx(), t, c.field) != nullptr, c.found) << c.field;
  }
  // The file's own field on the stub class answers first.
  const ExprId mine = b.constant(ValueType::string());
  // The overlay entry sits on frame, yet it is seen through t. The name that was hidden in the
  // first row above now answers with the file's own expression.
  set_overlay_field(b.ctx(), frame, "untyped_table", field_of(mine));
  EXPECT_EQ(answered(find_field(b.ctx(), t, "untyped_table")), mine);
}

TEST(FindField, ClassExtensionsAnswerFirstWhenTheStoreLeavesTheFieldOpen) {
  TestStoreBuilder sb;
  const ExprId stored = sb.expr(Expr::Constant{ValueType::number()});
  const TableIndex cls = sb.class_table("Mixin", table_of({"Mixin", {{"declared", field_of(stored)},
                                                                     {"open", field_of(stored)}}}));
  ContextBuilder b(sb.build());
  auto fake = testing::install_fake_services(b.ctx());
  // The fake service reports just this one field as open. Both "open" and "declared" hold the same
  // stored expression, so the service's answer alone makes their results differ.
  fake->open_fields.insert("Mixin.open");
  const ExprId mine = b.constant(ValueType::string());
  const TableIndex ext = b.table(table_of({std::nullopt, {{"declared", field_of(mine)},
                                                         {"open", field_of(mine)},
                                                         {"added", field_of(mine)}}}));
  b.ctx().class_extensions[cls] = {ext};
  // The extension is already registered, but nothing is taken from it until
  // class_extensions_enabled is set.
  EXPECT_EQ(find_field(b.ctx(), cls, "added"), nullptr);
  b.ctx().class_extensions_enabled = true;
  EXPECT_EQ(answered(find_field(b.ctx(), cls, "added")), mine);
  // Expected order once enabled: an open field comes from the extension although the store has a
  // value, while a declared one keeps the stored expression. "added" exists nowhere but in the
  // extension.
  EXPECT_EQ(answered(find_field(b.ctx(), cls, "open")), mine);
  EXPECT_EQ(answered(find_field(b.ctx(), cls, "declared")), stored);
  // A field the file assigns on the class itself is not taken from extensions.
  set_overlay_field(b.ctx(), cls, "added", field_of(b.constant(ValueType::nil())));
  EXPECT_FALSE(extension_lookup_allowed(b.ctx(), cls, "added"));
  EXPECT_NE(answered(find_field(b.ctx(), cls, "added")), mine);
  // Own tables are never extended.
  EXPECT_FALSE(extension_lookup_allowed(b.ctx(), ext, "added"));
}

TEST(ExtensionTables, OwnersSortedForTheListedTables) {
  ContextBuilder b;
  const TableIndex cls = b.table();
  const TableIndex e1 = b.table();
  const TableIndex e2 = b.table();
  const TableIndex other = b.table();
  b.ctx().class_extensions[cls] = {e2, e1};
  // Each pair is an owner and the extension table it provides. cls lists e2 and e1, so owners 9, 4
  // and 1 qualify and come back as 1, 4, 9; owner 3 belongs to another table. The tables
  // themselves keep the listed order e2, e1.
  b.ctx().extension_owners = {{9, e1}, {3, other}, {4, e2}, {1, e1}};
  EXPECT_EQ(extension_tables_and_owners(b.ctx(), cls), (ExtensionTables{{1, 4, 9}, {e2, e1}}));
  // other appears as a table in extension_owners but has no list in class_extensions, so the
  // result is empty.
  EXPECT_EQ(extension_tables_and_owners(b.ctx(), other), ExtensionTables{});
}

TEST(RecordFieldWrite, OpenFieldsCollectFurtherValues) {
  TestStoreBuilder sb;
  const ExprId any = sb.expr(Expr::Constant{ValueType::any()});
  const ExprId number = sb.expr(Expr::Constant{ValueType::number()});
  const TableIndex shared = sb.table(table_of({"S", {{"loose", field_of(any)}, {"fixed", field_of(number)}}}));
  ContextBuilder b(sb.build());
  const ExprId e1 = b.constant(ValueType::string());
  const ExprId e2 = b.constant(ValueType::string());
  // The stored value of "loose" is an any constant, which leaves the field open. The write goes to
  // an overlay entry for the shared table, and the second write is appended to that same entry in
  // call order.
  record_field_write(b.ctx(), shared, "loose", e1);
  record_field_write(b.ctx(), shared, "loose", e2);
  ASSERT_NE(overlay_field(b.ctx(), shared, "loose"), nullptr);
  EXPECT_EQ(overlay_field(b.ctx(), shared, "loose")->other_exprs, (std::vector<ExprId>{e1, e2}));
  // The shared store has to stay as it was: its own record of "loose" still has no further
  // expressions.
  EXPECT_TRUE(b.ctx().store().tables.get(shared.position()).fields.find("loose")->other_exprs.empty());
  // A field with a number value is closed and an unknown name is not created, so neither write
  // leaves an overlay entry behind.
  record_field_write(b.ctx(), shared, "fixed", e1);
  record_field_write(b.ctx(), shared, "absent", e1);
  EXPECT_EQ(overlay_field(b.ctx(), shared, "fixed"), nullptr);
  EXPECT_EQ(overlay_field(b.ctx(), shared, "absent"), nullptr);

  // An own table: only its own weak any-typed field takes the value; an inherited one stays.
  FieldInfo weak = field_of(any, ValueType::any());
  weak.weak = true;
  const TableIndex parent = b.table(table_of({std::nullopt, {{"inherited", weak}}}));
  const TableIndex own = b.table(table_of({std::nullopt, {{"w", weak}}, {parent}}));
  record_field_write(b.ctx(), own, "w", e1);
  // The name is found on the parent, not on own itself, so the write is dropped. Recording it
  // would change the parent for its other children.
  record_field_write(b.ctx(), own, "inherited", e1);
  EXPECT_EQ(b.ctx().table(own).fields.find("w")->other_exprs, std::vector<ExprId>{e1});
  EXPECT_TRUE(b.ctx().table(parent).fields.find("inherited")->other_exprs.empty());
}

TEST(TypeFields, UnionsIntersectionsAndOptionalFields) {
  ContextBuilder b;
  const ExprId v = b.constant(ValueType::number());
  FieldInfo maybe = field_of(v);
  maybe.optional = true;
  const TableIndex a = b.table(table_of({std::nullopt, {{"x", field_of(v)}}}));
  const TableIndex o = b.table(table_of({std::nullopt, {{"x", maybe}}}));
  // The nil member does not stop x from being found on the union. One optional x, here on o, is
  // enough to make the field optional for the whole union, while a on its own is not optional.
  const ValueType both = ValueType::union_of({ValueType::table(a), ValueType::table(o), ValueType::nil()});
  EXPECT_TRUE(type_has_field(b.ctx(), "x", both));
  EXPECT_FALSE(type_has_field(b.ctx(), "y", both));
  EXPECT_FALSE(type_has_field(b.ctx(), "x", ValueType::string()));
  EXPECT_TRUE(type_field_is_optional(b.ctx(), "x", both));
  EXPECT_FALSE(type_field_is_optional(b.ctx(), "x", ValueType::table(a)));

  // An intersection member declares the field when it is an own named table with a named first parent.
  const TableIndex base = b.table(table_of({"Base"}));
  const TableIndex derived = b.table(table_of({"Derived", {{"x", field_of(v)}}, {base}}));
  // Only derived meets the condition here: it has a name and its first parent is the named Base. a
  // has x too, but no name and no parent, so an intersection of a alone does not declare the
  // field.
  const ValueType meet = ValueType::intersection({ValueType::table(a), ValueType::table(derived)});
  EXPECT_TRUE(intersection_declares_field(b.ctx(), meet, "x"));
  EXPECT_FALSE(intersection_declares_field(b.ctx(), ValueType::intersection({ValueType::table(a)}), "x"));
  // The same table outside an intersection gives false; the query answers for intersection types
  // and not for a plain table type.
  EXPECT_FALSE(intersection_declares_field(b.ctx(), ValueType::table(derived), "x"));
}

TEST(FindField, BadOwnIdStopsTheUnitOfWork) {
  ContextBuilder b;
  // No table was added, so index 42 is out of range. A bad id must stop the work with a message
  // that names the table instead of coming back as a null field, which callers would read as "not
  // found".
  const std::optional<std::string> message = testing::stop_message([&] { return find_field(b.ctx(), TableIndex(42), "x"); });
  ASSERT_TRUE(message);
  EXPECT_NE(message->find("table"), std::string::npos) << *message;
}

}  // namespace
}  // namespace orvane::engine::analysis

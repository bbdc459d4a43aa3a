// The member listing of tables: fields of a table, its parents and the file's added
// fields by declaring table; the display order of class fields by definition place;
// member lines with visibility, commas and documentation; and the type blocks built on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/field_order.hpp"
#include "engine/analysis/queries/table_listing.hpp"
#include "engine/analysis/queries/type_block_text.hpp"
#include "engine/analysis/queries/type_text.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using core::ValueType;
using testing::ContextBuilder;
using testing::TestStoreBuilder;

// A typed field with its own value expression (fields of one name in related tables
// count as inherited only when they share that expression).
FieldInfo valued_field(ContextBuilder& b, ValueType type, std::uint8_t visibility = model::VISIBILITY_PUBLIC) {
  FieldInfo field;
  // Copied here because the next line moves `type` into the constant. With the two lines swapped,
  // the field would take a moved-from type.
  field.ty = type;
  // A new constant per call is what makes two fields of one name differ: `kind` of Base and `kind`
  // of Derived get separate expressions, so Derived counts as redefining it.
  field.value_expr = b.constant(std::move(type));
  field.visibility = visibility;
  return field;
}

// A store field: its type only.
FieldInfo declared(ValueType type) {
  // The store tables are filled before a ContextBuilder exists, since the builder is constructed
  // from the finished store. No value expression can be made at that point, so `value_expr` keeps
  // its default.
  FieldInfo field;
  field.ty = std::move(type);
  return field;
}

// Takes the field by value and returns it, so it can wrap valued_field inside a table's
// initialiser without touching a record stored elsewhere.
FieldInfo documented(FieldInfo field, std::string doc) {
  field.description = std::move(doc);
  return field;
}

// A nullopt name makes an anonymous table. Parents are given as indices, so a parent has to be
// added to the builder before its child; a cycle can't be built this way and is patched in
// afterwards.
TableInfo table_of(std::optional<std::string> name, std::vector<std::pair<std::string, FieldInfo>> fields,
                   std::vector<TableIndex> parents = {}) {
  TableInfo table;
  table.name = std::move(name);
  // `fields` is the function's own copy, so its records can be moved out. If a name is repeated,
  // the later record replaces the earlier one.
  for (auto& [n, f] : fields) table.fields.insert_or_assign(n, std::move(f));
  table.parents = std::move(parents);
  return table;
}

// "name@declaring" for each listed field.
std::vector<std::string> listed(const std::vector<ListedField>& fields) {
  std::vector<std::string> out;
  // The declaring index is part of the text, so a field listed under the wrong table fails the
  // comparison even when its name and place in the order are right. Field `kind` of table 0
  // becomes "kind@0".
  for (const ListedField& f : fields) out.push_back(f.name + "@" + std::to_string(f.declaring.value()));
  return out;
}

std::vector<std::string> display_fields(const AnalysisData& data, TableIndex table) {
  // A fresh set per call keeps one listing from suppressing names in the next. Tests that check
  // what the listing does to the set call table_display_fields themselves.
  StringSet seen;
  return listed(table_display_fields(data, table, seen));
}

// Must build the same text as `listed`, as expected and actual lists are compared as strings.
std::string at(TableIndex t, const char* name) { return std::string(name) + "@" + std::to_string(t.value()); }

TEST(TableDisplayFields, DeclaringTablesAndParents) {
  ContextBuilder b;
  const TableIndex base = b.table(table_of("Base", {{"kind", valued_field(b, Str())}, {"id", valued_field(b, Num())}}));
  // The class redefines `kind` and inherits `id` unchanged.
  TableInfo derived = table_of("Derived", {{"kind", valued_field(b, Num())}, {"own", valued_field(b, Bool())}}, {base});
  // Copies the whole record, value expression included, so `id` in Derived shares its expression
  // with `id` in Base. That is why the listing puts it under `base`, while `kind`, built with its
  // own constant, stays under the class.
  derived.fields.insert_or_assign("id", *b.ctx().table(base).fields.find("id"));
  const TableIndex child = b.table(std::move(derived));
  // Two parents of one class name are one group.
  const TableIndex mixin_a = b.table(table_of("Mixin", {{"b", valued_field(b, Num())}}));
  const TableIndex mixin_b = b.table(table_of("Mixin", {{"a", valued_field(b, Num())}}));
  const TableIndex other = b.table(table_of("Other", {{"c", valued_field(b, Num())}}));
  // `other` stands between the two Mixin tables on purpose. The group takes the place of its first
  // member and is sorted by name inside, so the result is `a` of mixin_b, `b` of mixin_a, then `c`
  // of Other, not the order of the parents.
  const TableIndex mixed = b.table(table_of("Mixed", {}, {mixin_a, other, mixin_b}));
  // Plain tables sort by name.
  const TableIndex plain = b.table(table_of(std::nullopt, {{"z", valued_field(b, Num())}, {"m", valued_field(b, Num())}}));
  struct Case {
    const char* what;
    TableIndex table;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"a redefined field once, under the class; an inherited one under its declarer", child,
       {at(child, "kind"), at(child, "own"), at(base, "id")}},
      {"parents of one class name form one group", mixed, {at(mixin_b, "a"), at(mixin_a, "b"), at(other, "c")}},
      {"a plain table by name", plain, {at(plain, "m"), at(plain, "z")}},
  };
  for (const Case& c : cases) EXPECT_EQ(display_fields(b.ctx(), c.table), c.fields) << c.what;
}

TEST(TableDisplayFields, TheFilesAddedFieldsOverAStoreTable) {
  TestStoreBuilder store;
  TableInfo frame;
  frame.fields.insert_or_assign("Show", declared(Fn()));
  frame.fields.insert_or_assign("width", declared(Num()));
  // This index names a table inside the store and stays valid for the context built from it, where
  // it serves as the key of the added fields.
  const TableIndex stub = store.class_table("Frame", frame);
  ContextBuilder b(store.build());
  // Added fields live in a map keyed by table, next to the store's record and not inside it.
  // `label` is new to the table, while `width` exists in both places with different types, so the
  // listing has to choose one.
  b.ctx().field_overlay[stub].insert_or_assign("label", valued_field(b, Str()));
  b.ctx().field_overlay[stub].insert_or_assign("width", valued_field(b, Str()));
  StringSet seen;
  const std::vector<ListedField> fields = table_display_fields(b.ctx(), stub, seen);
  // An assertion that ends the test on failure, because the checks below index into the list.
  ASSERT_EQ(listed(fields), (std::vector<std::string>{at(stub, "Show"), at(stub, "label"), at(stub, "width")}));
  // The redefined stub field shows the file's record.
  EXPECT_EQ(fields[2].field->ty, Str());
  // Compares pointers, not contents: the listed entry refers to the record in the overlay itself.
  // A list must therefore not be used after the map that holds its records has changed or gone.
  EXPECT_EQ(fields[1].field, b.ctx().field_overlay[stub].find("label"));
  // The set is an output as well as an input: each name listed is added to it, so a caller can
  // pass it on to the next table.
  EXPECT_EQ(seen, (StringSet{"Show", "label", "width"}));
}

TEST(TableDisplayFields, AddedFieldsOfTheTableAndOfItsDesignatedParentOnly) {
  ContextBuilder b;
  const TableIndex grand = b.table(table_of("Grand", {}));
  const TableIndex named_parent = b.table(table_of("Parent", {{"p", valued_field(b, Num())}}, {grand}));
  const TableIndex second = b.table(table_of("Second", {{"s", valued_field(b, Num())}}));
  // Child has no fields of its own, so each entry in the result comes through a parent. The order
  // of the two parents matters, because the first one is treated differently from the second.
  const TableIndex child = b.table(table_of("Child", {}, {named_parent, second}));
  // The first named parent of a named class is its designated table: its added fields
  // are listed; a later parent's added fields only replace its own records.
  b.ctx().field_overlay[named_parent].insert_or_assign("added_to_parent", valued_field(b, Bool()));
  b.ctx().field_overlay[second].insert_or_assign("added_to_second", valued_field(b, Bool()));
  b.ctx().field_overlay[second].insert_or_assign("s", valued_field(b, Str()));
  StringSet seen;
  const std::vector<ListedField> fields = table_display_fields(b.ctx(), child, seen);
  EXPECT_EQ(listed(fields), (std::vector<std::string>{at(named_parent, "added_to_parent"), at(named_parent, "p"),
                                                      at(second, "s")}));
  // The type is string from the added record, not the number Second declared: the entry is
  // replaced although `added_to_second` is left out.
  EXPECT_EQ(fields[2].field->ty, Str());
}

TEST(TableDisplayFields, SeenNamesAndCycles) {
  ContextBuilder b;
  const TableIndex a = b.table(table_of("A", {{"x", valued_field(b, Num())}, {"y", valued_field(b, Num())}}));
  const TableIndex c = b.table(table_of("C", {{"z", valued_field(b, Num())}}, {a}));
  // Set after both tables exist, because `a` needs the index of `c`, whose parent is already `a`.
  // The result is a two-table cycle plus a table that is its own parent; the walk has to visit
  // each table once or it would not end.
  b.ctx().tables[a.value()].parents = {c, a};
  // A name already in the set is skipped, so `y` is missing from the first listing and stays in
  // the set. The listing of `c` further down starts from an empty set and shows `y` again.
  StringSet seen{"y"};
  EXPECT_EQ(listed(table_display_fields(b.ctx(), a, seen)), (std::vector<std::string>{at(a, "x"), at(c, "z")}));
  EXPECT_EQ(seen, (StringSet{"x", "y", "z"}));
  EXPECT_EQ(display_fields(b.ctx(), c), (std::vector<std::string>{at(c, "z"), at(a, "x"), at(a, "y")}));
}

TEST(OrderTableFields, ClassFieldsByWhereTheyAreDefined) {
  TestStoreBuilder store;
  TableInfo widget;
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
    widget.fields.insert_or_assign(name, declared(Num()));
  const TableIndex stub = store.class_table("Widget", widget);
  auto loc = [](std::string path, TextSize start) {
    core::ExternalLocation l = testing::location(std::move(path));
    l.start = start;
    return l;
  };
  // Field `d` has no entry, which makes it the one without a place. `a` and `c` lie in the same
  // file under two spellings, at offsets 5 and 1, so `c` comes first only if both spellings are
  // taken as one path.
  StringMap<core::ExternalLocation> places{
      {"a", loc("lib/x.lua", 5)},
      {"b", loc("main.lua", 50)},
      // Backslashes separate too: the second declaration file.
      {"c", loc("lib\\x.lua", 1)},
      {"e", loc("b.x/c.lua", 0)},
      {"f", loc("b\\a.lua", 0)},
      {"g", loc("b\\a.lua", 0)},
  };
  store.fields().field_locations = SharedMap<TableIndex, StringMap<core::ExternalLocation>>::from_map({{stub, places}});
  // The order of the sites ranks the files. The first is written "./main.lua" while the current
  // path and the place of `b` say "main.lua", so the leading "./" must not keep them from
  // matching.
  store.fields().workspace_class_sites.write()["Widget"] = {loc("./main.lua", 0), loc("lib/x.lua", 0)};
  ContextBuilder b(store.build());
  b.ctx().current_path = "main.lua";
  std::vector<ListedField> entries;
  // Entries start in reverse name order, so no expected position is owed to the input. `f` and `g`
  // share a path and an offset, and `f` can come first only through the comparison of names.
  for (const char* name : {"g", "f", "e", "d", "c", "b", "a"})
    entries.push_back(ListedField{name, stub, b.ctx().table(stub).fields.find(name)});
  order_table_fields(b.ctx(), stub, entries);
  // This file (the first declaration site), then the second site by offset, then other
  // files by path components ("b" before "b.x", where the bytes of "b\a" and "b.x" would
  // put "b.x" first), names breaking ties, then fields without a place.
  EXPECT_EQ(listed(entries), (std::vector<std::string>{at(stub, "b"), at(stub, "c"), at(stub, "a"), at(stub, "f"),
                                                       at(stub, "g"), at(stub, "e"), at(stub, "d")}));
  // The class listing of type text uses the same order.
  EXPECT_EQ(type_to_text(b.ctx(), ValueType::table(stub), 0),
            "Widget {\n  b: number,\n  c: number,\n  a: number,\n  f: number,\n  g: number,\n  e: number,\n  d: number\n}");
}

TEST(OrderTableFields, AClassDeclaredOnceFallsBackToItsSingleLocation) {
  TestStoreBuilder store;
  // From here on this local hides the helper function of the same name within the test.
  core::ExternalLocation declared = testing::location("other.lua");
  // Solo gets no entry among the workspace class sites, so its single location is what remains to
  // rank files by.
  store.fields().class_locations.write()["Solo"] = declared;
  ContextBuilder b(store.build());
  b.ctx().current_path = "main.lua";
  FieldInfo here = valued_field(b, Num());
  // A name range is what gives a field of the analysed file a place. `nowhere` has neither a range
  // nor a stored location and must sort after it, though it is first in the input.
  here.name_range = TextRange{10, 12};
  FieldInfo nowhere = valued_field(b, Num());
  const TableIndex solo = b.table(table_of("Solo", {{"here", here}, {"nowhere", nowhere}}));
  std::vector<ListedField> entries{{"nowhere", solo, b.ctx().table(solo).fields.find("nowhere")},
                                   {"here", solo, b.ctx().table(solo).fields.find("here")}};
  order_table_fields(b.ctx(), solo, entries);
  // Defined in this file, which is not the declaration's: another file, before no place.
  EXPECT_EQ(listed(entries), (std::vector<std::string>{at(solo, "here"), at(solo, "nowhere")}));
}

TEST(TableMemberLines, CommasDocumentationAndVisibility) {
  ContextBuilder b;
  // `first` and `last` carry the same documentation text, and both lines must show it: unlike
  // field names, repeated documentation is not dropped. The comma goes before the "--", since
  // after it the comma would be part of the comment.
  const TableIndex a = b.table(table_of("A", {{"first", documented(valued_field(b, Num()), "the id")},
                                              {"hidden", valued_field(b, Num(), model::VISIBILITY_PRIVATE)},
                                              {"kin", valued_field(b, Str(), model::VISIBILITY_PROTECTED)},
                                              {"last", documented(valued_field(b, Bool()), "the id")}}));
  const TableIndex sub = b.table(table_of("Sub", {}, {a}));
  // A second table with the name A and no link to the first. It sees private members all the same,
  // so access as the class itself goes by class name and not by table index alone.
  const TableIndex same_name = b.table(table_of("A", {}));
  const TableIndex unrelated = b.table(table_of("Unrelated", {}));
  const TableIndex listed_a[] = {a};
  struct Case {
    const char* what;
    // A viewer may be absent. The list {nullopt, sub} shows that an empty entry is passed over and
    // the next one still counts: `kin` appears and `hidden` does not.
    std::vector<std::optional<TableIndex>> viewers;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"no viewer: public only", {},
       {"  first: number, -- the id", "  last: boolean -- the id"}},
      {"the class itself", {a},
       {"  first: number, -- the id", "  hidden: number,", "  kin: string,", "  last: boolean -- the id"}},
      {"a class of the same name sees private", {same_name},
       {"  first: number, -- the id", "  hidden: number,", "  kin: string,", "  last: boolean -- the id"}},
      {"a subclass sees protected only", {std::nullopt, sub},
       {"  first: number, -- the id", "  kin: string,", "  last: boolean -- the id"}},
      {"an unrelated class", {unrelated}, {"  first: number, -- the id", "  last: boolean -- the id"}},
  };
  for (const Case& c : cases) EXPECT_EQ(table_member_lines(b.ctx(), listed_a, c.viewers), c.lines) << c.what;
}

TEST(TableMemberLines, ANameShownOnceAcrossTablesAndConstantsOfEnums) {
  ContextBuilder b;
  // `p` has a visibility that does not show without a viewer. It is left out of the lines, yet the
  // public `p` of Second stays out too, so a reader isn't shown the later field as if it were the
  // one in effect.
  const TableIndex first = b.table(table_of("First", {{"x", valued_field(b, Num())}, {"p", valued_field(b, Num(), 1)}}));
  const TableIndex second = b.table(table_of("Second", {{"x", valued_field(b, Str())}, {"p", valued_field(b, Str())}}));
  const ExprId one = b.constant(NumLit("1"));
  // The enum line takes its value from this map, keyed by the constant's expression. That is how
  // `ONE` is written as "ONE = 1" and not with its type as "ONE: number".
  b.ctx().number_values[one] = "1";
  FieldInfo constant = valued_field(b, Num());
  constant.value_expr = one;
  TableInfo flags = table_of("Flags", {{"ONE", constant}});
  flags.kind = model::TABLE_NUMBER_ENUM;
  const TableIndex flags_id = b.table(std::move(flags));
  const TableIndex both[] = {first, second, flags_id};
  // A field hidden by visibility still hides the name in later tables.
  EXPECT_EQ(table_member_lines(b.ctx(), both, {}), (std::vector<std::string>{"  x: number,", "  ONE = 1"}));
  // Without tables there are no lines at all, not even an empty one, so a caller can test for
  // emptiness before it writes braces.
  EXPECT_TRUE(table_member_lines(b.ctx(), {}, {}).empty());
}

TEST(FieldDoc, AddedRecordFirstThenOwn) {
  ContextBuilder b;
  const TableIndex t = b.table(table_of("T", {{"own", documented(valued_field(b, Num()), "own doc")},
                                              {"both", documented(valued_field(b, Num()), "own both")},
                                              {"bare", valued_field(b, Num())}}));
  // `both` has documentation in each record, and the added text must win over "own both".
  b.ctx().field_overlay[t].insert_or_assign("both", documented(valued_field(b, Num()), "added both"));
  // Both records of `bare` exist without documentation. The answer is nullopt, the same as for
  // `missing`, which has no record at all, so a caller can't tell the two apart.
  b.ctx().field_overlay[t].insert_or_assign("bare", valued_field(b, Num()));
  struct Case {
    const char* name;
    std::optional<std::string> doc;
  };
  const std::vector<Case> cases = {
      {"own", "own doc"}, {"both", "added both"}, {"bare", std::nullopt}, {"missing", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(field_doc(b.ctx(), t, c.name), c.doc) << c.name;
}

TEST(TypeBlockText, ClassesIntersectionsAndTheRest) {
  ContextBuilder b;
  const TableIndex a = b.table(table_of("A", {{"shared", valued_field(b, Str())}, {"base", valued_field(b, Bool())}}));
  // B redefines `shared` as a number and has A as its parent. A block for B therefore shows
  // `shared` once with B's type, and A contributes just `base`, after B's own fields.
  const TableIndex bb = b.table(table_of("B", {{"shared", valued_field(b, Num())}, {"own", valued_field(b, Num())}}, {a}));
  const TableIndex empty = b.table(table_of("Empty", {}));
  const TableIndex anonymous = b.table(table_of(std::nullopt, {{"extra", valued_field(b, Num())}}));
  const TableIndex only_added = b.table(table_of("Added", {}));
  b.ctx().field_overlay[only_added].insert_or_assign("later", valued_field(b, Num()));
  struct Case {
    const char* what;
    ValueType type;
    std::string block;
  };
  // Where A and B meet in one intersection, the head names B alone, because A is already covered
  // as its parent; `string` has no members but stays in the head. An anonymous table is left out
  // of the head as long as a named member is there: Empty & {extra} becomes "Empty" with the line
  // for `extra`.
  const std::vector<Case> cases = {
      {"a class and its parent", I({Tbl(a.value()), Tbl(bb.value())}),
       "B {\n  own: number,\n  shared: number,\n  base: boolean\n}"},
      {"nested intersections flattened", I({Tbl(bb.value()), I({Str(), Tbl(a.value())})}),
       "B & string {\n  own: number,\n  shared: number,\n  base: boolean\n}"},
      {"an anonymous field table lists its fields only", I({Tbl(empty.value()), Tbl(anonymous.value())}),
       "Empty {\n  extra: number\n}"},
      {"no tables", I({Str(), Num()}), "string & number"},
      {"anonymous field tables alone are named", I({Tbl(anonymous.value())}), "{extra: number} {\n  extra: number\n}"},
      {"a class", Tbl(a.value()), "A {\n  base: boolean,\n  shared: string\n}"},
      {"a class with added fields only", Tbl(only_added.value()), "Added {\n  later: number\n}"},
      {"a class without members", Tbl(empty.value()), "Empty"},
      {"anything else", U({Str(), Nil()}), "string?"},
  };
  for (const Case& c : cases) EXPECT_EQ(type_block_text(b.ctx(), c.type, {}), c.block) << c.what;
  // The viewers decide which members show.
  const TableIndex guarded = b.table(table_of("Guarded", {{"inner", valued_field(b, Num(), model::VISIBILITY_PRIVATE)}}));
  const std::optional<TableIndex> itself[] = {guarded};
  // With its one member hidden, Guarded is written like a class without members: the bare name and
  // no empty braces.
  EXPECT_EQ(type_block_text(b.ctx(), Tbl(guarded.value()), {}), "Guarded");
  EXPECT_EQ(type_block_text(b.ctx(), Tbl(guarded.value()), itself), "Guarded {\n  inner: number\n}");
}

TEST(TypeBlockText, OnlyTheNameIdSetMovesTablesLast) {
  TestStoreBuilder store;
  TableInfo flagged = table_of("Flagged", {{"f", declared(Num())}});
  // The flag is set to show that it has no effect on this order. If it moved tables as the set
  // does, `p` of Plain would come before `f`.
  flagged.is_class = true;
  const TableIndex flagged_id = store.class_table("Flagged", flagged);
  // The set holds the values of the store's symbol-to-table map: the file table made first.
  store.fields().symbol_name_ids[SymbolIndex(3)] = TableIndex(0);
  // The store is complete at this point, so the set had to name the file table by index before
  // that table existed. The assertion below checks that the forecast held.
  ContextBuilder b(store.build());
  // Must stay the first table added to the builder: it has to receive index 0, the one in the set.
  // Its field `s` then comes last, although the head still names the tables in the order given.
  const TableIndex in_set = b.table(table_of("InSet", {{"s", valued_field(b, Num())}}));
  const TableIndex plain = b.table(table_of("Plain", {{"p", valued_field(b, Num())}}));
  ASSERT_EQ(in_set, TableIndex(0));
  EXPECT_EQ(type_block_text(b.ctx(), I({Tbl(in_set.value()), Tbl(flagged_id.value()), Tbl(plain.value())}), {}),
            "InSet & Flagged & Plain {\n  f: number,\n  p: number,\n  s: number\n}");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

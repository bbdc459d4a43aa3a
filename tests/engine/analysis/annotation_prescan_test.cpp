// The annotation prescan: class registration, binding offsets, alias registration and parent links.
#include "engine/analysis/annotation_prescan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/lowering_fixture.hpp"
#include "engine/annotations/file_scan.hpp"

namespace orvane::engine::analysis {
namespace {

using annotations::parse_annotation_type;
using core::ValueType;
using testing::class_named;
using testing::ParsedFile;
using testing::TestStoreBuilder;

// Running the prescan inside the constructor means a test body sees the finished context and can
// go straight to its checks. A test that needs the state before the prescan has to build a plain
// ParsedFile and call prescan_annotations itself.
struct PrescannedClasses : ParsedFile {
  explicit PrescannedClasses(std::string_view text, StoreRef store = TestStoreBuilder().build()) : ParsedFile(text, std::move(store)) {
    prescan_annotations(ctx);
  }
  // A missing name is recorded as a non-fatal failure that prints the name, and a default index
  // comes back so the test keeps running. Later failures in the same test may just follow from
  // that one.
  TableIndex id_of(std::string_view name) const {
    const TableIndex* id = ctx.classes.get(name);
    EXPECT_NE(id, nullptr) << name;
    return id ? *id : TableIndex();
  }
};

// Copies in the set's own iteration order, so comparisons against the result check order as well
// as content.
std::vector<std::string> names_of(const OrderedStringSet& set) { return {set.begin(), set.end()}; }

TEST(AnnotationPrescan, FileWithoutAnnotationsChangesNothing) {
  // Built without the PrescannedClasses wrapper, because the table and expression counts have to
  // be taken before the prescan runs. The second comment starts with three dashes but has no tag,
  // so it must not count as an annotation.
  ParsedFile plain("local x = 1 -- a comment\n---not a tag\nreturn x\n");
  const std::size_t tables = plain.ctx.tables.size();
  const std::size_t exprs = plain.ctx.exprs.size();
  prescan_annotations(plain.ctx);
  EXPECT_EQ(plain.ctx.tables.size(), tables);
  EXPECT_EQ(plain.ctx.exprs.size(), exprs);
  EXPECT_TRUE(plain.ctx.classes.overlay().empty());
  EXPECT_TRUE(plain.ctx.aliases.overlay().empty());
  EXPECT_TRUE(plain.ctx.class_locations.empty());
  EXPECT_FALSE(plain.ctx.is_meta_file);

  EXPECT_TRUE(PrescannedClasses("---@meta\n").ctx.is_meta_file);

  // Event declarations make neither an alias nor a table here.
  PrescannedClasses events("---@event UnitEvent \"UNIT_HEALTH\"\n---@param unit string\nlocal x = 1\n");
  // Proves first that the scan does see the event. Without this, the absence checks below would
  // also pass if the line had simply gone unrecognised.
  ASSERT_EQ(annotations::scan_file_annotation_declarations(*events.ctx.tree, 0).events.size(), 1u);
  // The count from the first text works as a baseline because neither text contains a table
  // constructor.
  EXPECT_EQ(events.ctx.tables.size(), tables);
  EXPECT_EQ(events.ctx.aliases.get("UnitEvent"), nullptr);
}

TEST(AnnotationPrescan, ClassRegistration) {
  // Region is named as a parent before its own declaration at the end, so parent links cannot be
  // settled while Frame is being read.
  PrescannedClasses f(
      "--- A frame.\n"
      "---@class Frame : Region, Region\n"
      "---@accessor Width private\n"
      "---@see Other\n"
      "---@correlated a, b\n"
      "---@constructor New\n"
      "local Frame = {}\n"
      "\n"
      "---@class Enum.Kind\n"
      "local k = {}\n"
      "\n"
      "---@enum (key) Keys\n"
      "local keys = {}\n"
      "\n"
      "---@class Region\n"
      "local r = {}\n");
  // One table per declaration: Frame, Enum.Kind, Keys and Region. The four empty constructors
  // bound to them add no further tables at this stage.
  ASSERT_EQ(f.ctx.tables.size(), 4u);
  const TableIndex frame_id = f.id_of("Frame");
  // Indices follow source order, so the first declaration gets 0.
  EXPECT_EQ(frame_id, TableIndex(0));
  const TableInfo& frame = f.ctx.table(frame_id);
  EXPECT_EQ(frame.name, "Frame");
  EXPECT_EQ(frame.description, "A frame.");
  // From here the tags of the Frame block are checked one by one: see fills decl_strings,
  // correlated becomes one path holding both names, constructor goes to declared_name_set and
  // accessor sets a visibility by field name.
  EXPECT_EQ(frame.decl_strings, std::vector<std::string>{"Other"});
  EXPECT_EQ(frame.paths, (std::vector<std::vector<std::string>>{{"a", "b"}}));
  EXPECT_EQ(names_of(frame.declared_name_set), std::vector<std::string>{"New"});
  EXPECT_EQ(*frame.field_visibility.find("Width"), VISIBILITY_PRIVATE);
  EXPECT_EQ(frame.kind, TABLE_NOT_ENUM);
  // A parent written twice is linked once; parents declared later in the file are found.
  EXPECT_EQ(frame.parents, std::vector<TableIndex>{f.id_of("Region")});

  // Declared with the class tag, not the enum tag, and still classified as a number enum, whereas
  // Frame, also a class, is not an enum.
  EXPECT_EQ(class_named(f.ctx, "Enum.Kind").kind, TABLE_NUMBER_ENUM);
  EXPECT_EQ(class_named(f.ctx, "Keys").kind, TABLE_STRING_ENUM);
  EXPECT_TRUE(class_named(f.ctx, "Keys").key_enum);
  EXPECT_FALSE(class_named(f.ctx, "Enum.Kind").key_enum);

  const TextRange frame_line = f.ctx.class_locations.at("Frame");
  // The recorded range begins at the tag, not at the description line above it. Ten characters
  // cover the three dashes, the tag word and the space after it.
  EXPECT_EQ(f.ctx.tree->source().substr(frame_line.start, 10), "---@class ");
  // The same start offset is the key in both maps, so a declaration can be traced from name to
  // range to table index.
  EXPECT_EQ(f.ctx.class_declaration_offsets.at(frame_line.start), frame_id);
  EXPECT_EQ(f.ctx.class_declaration_offsets.size(), 4u);
}

TEST(AnnotationPrescan, SameNameDeclarationsAndKnownClasses) {
  TestStoreBuilder store;
  TableInfo shared;
  shared.description = "from the store";
  shared.declared_name_set.insert("Create");
  shared.paths = {{"x", "y"}};
  store.class_table("Stored", shared);
  PrescannedClasses f(
      "---@class Stored\n"
      "local a = {}\n"
      "\n"
      "--- First.\n"
      "---@class Twice\n"
      "---@constructor Make\n"
      "local b = {}\n"
      "\n"
      "---@class Twice\n"
      "local c = {}\n"
      "\n"
      "---@class Twice\n"
      "---@constructor Own\n"
      "local d = {}\n",
      store.build());
  // The store's class lends its names and paths, never its description.
  const TableInfo& stored = class_named(f.ctx, "Stored");
  // The file's own declaration has no description, and the field stays unset although the store
  // has one.
  EXPECT_EQ(stored.description, std::nullopt);
  EXPECT_EQ(names_of(stored.declared_name_set), std::vector<std::string>{"Create"});
  EXPECT_EQ(stored.paths, (std::vector<std::vector<std::string>>{{"x", "y"}}));

  // The name maps to the last declaration; each later one learns from the binding before it.
  ASSERT_EQ(f.ctx.tables.size(), 4u);
  // Stored takes index 0 and the three declarations of Twice take 1, 2 and 3.
  EXPECT_EQ(f.id_of("Twice"), TableIndex(3));
  // Index 2 is the second Twice, which has no comment or tag of its own, so both its description
  // and Make come from the declaration at index 1.
  EXPECT_EQ(f.ctx.table(TableIndex(2)).description, "First.");
  EXPECT_EQ(names_of(f.ctx.table(TableIndex(2)).declared_name_set), std::vector<std::string>{"Make"});
  // An own constructor tag replaces the inherited names instead of adding to them: the result is
  // Own, without Make.
  EXPECT_EQ(names_of(f.ctx.table(TableIndex(3)).declared_name_set), std::vector<std::string>{"Own"});
}

TEST(AnnotationPrescan, EnumBuilderCallsAndBindingOffsets) {
  // The same text is prescanned twice, with and without Enum.Make known to the store, so any
  // difference below comes from the store alone.
  const char* text =
      "---@class Color\n"
      "local Color = Enum.Make(\"Red\", \"Blue\", \"Red\")\n"
      "\n"
      "---@class Widget\n"
      "local Widget = CreateWidget(\"Widget\")\n";
  PrescannedClasses plain(text);
  EXPECT_TRUE(class_named(plain.ctx, "Color").fields.empty());
  // Searching with the quotes included finds the string argument, not the class name. Red occurs
  // twice in the call, and find returns the first, which is the offset the binding is keyed by.
  const TextSize red = static_cast<TextSize>(plain.ctx.tree->source().find("\"Red\""));
  const TextSize widget = static_cast<TextSize>(plain.ctx.tree->source().find("\"Widget\""));
  EXPECT_EQ(plain.ctx.class_binding_offsets.at(red), plain.id_of("Color"));
  EXPECT_EQ(plain.ctx.class_binding_offsets.at(widget), plain.id_of("Widget"));

  TestStoreBuilder store;
  // This entry is what turns the call into an enum builder whose string arguments become fields.
  store.fields().anchored_paths.insert({"Enum", "Make"});
  PrescannedClasses built(text, store.build());
  const TableInfo& color = class_named(built.ctx, "Color");
  // Red is passed at positions 1 and 3. The field keeps its first place in the order but takes the
  // later position as its value, giving Red 3 and Blue 2. Values are kept as text.
  EXPECT_EQ(testing::field_names(color), (std::vector<std::string>{"Red", "Blue"}));
  EXPECT_EQ(built.ctx.number_values.at(color.fields.find("Red")->value_expr), "3");
  EXPECT_EQ(built.ctx.number_values.at(color.fields.find("Blue")->value_expr), "2");
  EXPECT_EQ(color.fields.find("Red")->ty, ValueType::number());
  // Once the call is consumed as an enum builder, its argument no longer serves as a binding
  // offset; the ordinary CreateWidget call keeps its own.
  EXPECT_FALSE(built.ctx.class_binding_offsets.contains(red));
  EXPECT_TRUE(built.ctx.class_binding_offsets.contains(widget));
}

TEST(AnnotationPrescan, AliasForms) {
  TestStoreBuilder store;
  // Literals and alias type are stored separately, so a redeclaration in the file has to deal with
  // both. Mode and Kept cover the two outcomes.
  store.fields().alias_string_literals["Mode"] = {"old"};
  store.alias("Mode", ValueType::string());
  store.fields().alias_string_literals["Kept"] = {"k"};
  store.alias("Kept", ValueType::string());
  PrescannedClasses f(
      "---@alias List<T> T[]\n"
      "---@alias Keyed<K: string, V> table<K, V>\n"
      "---@alias Result (number, string) | (nil, string)\n"
      "---@alias Mixed (number, string) | Frame\n"
      "---@alias Handler fun(x: number): boolean\n"
      "---@alias Mode number\n"
      "---@alias Kept \"a\" | \"b\"\n"
      "---@alias Nothing Nope\n"
      "---@alias Shape { x: number }\n"
      "---@alias Twice string\n"
      "---@alias Twice number\n",
      store.build());
  const AnalysisContext& ctx = f.ctx;
  EXPECT_EQ(ctx.parameterized_aliases.at("List").params, std::vector<std::string>{"T"});
  EXPECT_EQ(ctx.parameterized_aliases.at("List").body, parse_annotation_type("T[]"));
  // With no constrained parameter there is no entry at all, rather than a list of empty ones.
  EXPECT_FALSE(ctx.alias_generic_constraints.contains("List"));
  const AliasConstraints& keyed = ctx.alias_generic_constraints.at("Keyed");
  ASSERT_EQ(keyed.size(), 2u);
  EXPECT_EQ(keyed[0], (AliasConstraint{"string", parse_annotation_type("string")}));
  // The unconstrained V still occupies its slot, which keeps constraint positions aligned with
  // parameter positions.
  EXPECT_EQ(keyed[1], std::nullopt);
  EXPECT_EQ(ctx.aliases.get("List"), nullptr);

  // Both union members of Result are tuples, so it takes the tuple form and gets no plain alias
  // type. In Mixed the single member Frame is enough to rule that out.
  EXPECT_TRUE(ctx.tuple_form_aliases.contains("Result"));
  EXPECT_EQ(ctx.aliases.get("Result"), nullptr);
  EXPECT_FALSE(ctx.tuple_form_aliases.contains("Mixed"));

  ASSERT_NE(ctx.aliases.get("Handler"), nullptr);
  EXPECT_EQ(ctx.aliases.get("Handler")->kind(), core::TypeKind::Function);
  // The parsed annotation is kept beside the lowered function type.
  EXPECT_EQ(ctx.alias_fun_types.at("Handler"), parse_annotation_type("fun(x: number): boolean"));

  // A redeclaration drops the store's literals unless it yields literals of its own.
  EXPECT_EQ(ctx.alias_string_literals.get("Mode"), nullptr);
  EXPECT_EQ(*ctx.aliases.get("Mode"), ValueType::number());
  // Store literals come first, then those of the file in written order.
  EXPECT_EQ(*ctx.alias_string_literals.get("Kept"), (std::vector<std::string>{"k", "a", "b"}));

  // Nope resolves to nothing, so no type is registered, but the declaration's location is still
  // recorded.
  EXPECT_EQ(ctx.aliases.get("Nothing"), nullptr);
  EXPECT_TRUE(ctx.alias_locations.contains("Nothing"));

  // Alias bodies lower as declared shapes, and the flag is restored.
  const core::ValueType* shape = ctx.aliases.get("Shape");
  ASSERT_TRUE(shape && shape->table_index());
  EXPECT_TRUE(ctx.table(*shape->table_index()).declared_shape);
  EXPECT_FALSE(ctx.lowering_declared_shape);

  // Within one file the later declaration of an alias wins.
  EXPECT_EQ(*ctx.aliases.get("Twice"), ValueType::number());
}

TEST(AnnotationPrescan, AliasesRegisterAfterTheAliasesTheyName) {
  // P needs Q and R, and Q needs R, which is declared last, so registration has to run R, Q, P. P
  // then folds string with string into plain string. The two loop aliases have no possible order
  // and end up without a type.
  PrescannedClasses f(
      "---@alias P Q | R\n"
      "---@alias Q R\n"
      "---@alias R string\n"
      "---@alias Loop1 Loop2\n"
      "---@alias Loop2 Loop1\n");
  EXPECT_EQ(*f.ctx.aliases.get("P"), ValueType::string());
  EXPECT_EQ(*f.ctx.aliases.get("Q"), ValueType::string());
  EXPECT_EQ(f.ctx.aliases.get("Loop1"), nullptr);
  EXPECT_EQ(f.ctx.aliases.get("Loop2"), nullptr);
}

TEST(AnnotationPrescan, ParentLinksAndTypeArguments) {
  PrescannedClasses f(
      "---@class Base<T>\n"
      "local Base = {}\n"
      "\n"
      "---@class Other<A, B>\n"
      "local Other = {}\n"
      "\n"
      "---@class Child<V> : Base<V>, Base<string>, Other<number, Nope>, Missing<number>, Frame\n"
      "local Child = {}\n");
  const TableInfo& child = class_named(f.ctx, "Child");
  // Base is named twice and linked once, while Missing and Frame are declared nowhere and leave no
  // link.
  EXPECT_EQ(child.parents, (std::vector<TableIndex>{f.id_of("Base"), f.id_of("Other")}));
  ASSERT_EQ(child.parent_type_args.size(), 2u);
  // The first mention of Base supplies its arguments: the variable V is kept and the later string
  // is ignored.
  EXPECT_EQ(child.parent_type_args[0],
            (ParentTypeArgs{f.id_of("Base"), std::vector<ValueType>{ValueType::type_variable("V")}}));
  // An argument without type becomes Any.
  EXPECT_EQ(child.parent_type_args[1],
            (ParentTypeArgs{f.id_of("Other"), std::vector<ValueType>{ValueType::number(), ValueType::any()}}));
}

TEST(AnnotationPrescan, SelfAndMutualParentsEnd) {
  PrescannedClasses f(
      "---@class A : A\n"
      "---@field a number\n"
      "local A = {}\n"
      "\n"
      "---@class B : C\n"
      "---@field b number\n"
      "local B = {}\n"
      "\n"
      "---@class C : B\n"
      "---@field c string\n"
      "local C = {}\n");
  // The link to itself is kept as written, so code that walks parents must guard against cycles.
  EXPECT_EQ(class_named(f.ctx, "A").parents, std::vector<TableIndex>{f.id_of("A")});
  // Own fields come first and inherited ones follow. B and C each receive the other's field
  // exactly once.
  EXPECT_EQ(testing::field_names(class_named(f.ctx, "B")), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(testing::field_names(class_named(f.ctx, "C")), (std::vector<std::string>{"c", "b"}));
}

TEST(AnnotationPrescan, ManyArrayTypedFields) {
  // Each field lowers into new tables while the class tables and their field maps grow.
  std::string text;
  for (int c = 0; c < 300; ++c) {
    const std::string name = "C" + std::to_string(c);
    text += "---@class " + name + (c > 0 ? " : C" + std::to_string(c - 1) : std::string()) + "\n";
    for (int k = 0; k < 6; ++k) {
      // Odd fields are nested arrays, even ones a shape that refers back to the class being
      // declared, so lowering one field creates several tables.
      text += "---@field f" + std::to_string(k) + " " + (k % 2 ? "string[][]" : "{ a: number[], b: " + name + "[] }") + "\n";
    }
    text += "local " + name + " = { code = {} }\n\n";
  }
  PrescannedClasses f(text);
  ASSERT_EQ(f.ctx.classes.overlay().size(), 300u);
  for (int c = 0; c < 300; ++c) {
    const std::string name = "C" + std::to_string(c);
    const TableInfo& table = class_named(f.ctx, name);
    // Six declared fields plus code from the constructor. The parent has the same seven names, so
    // inheritance adds none.
    ASSERT_EQ(table.fields.size(), 7u) << name;
    const FieldInfo* nested = table.fields.find("f1");
    ASSERT_TRUE(nested && nested->ty && nested->ty->table_index());
    // For f1, string[][] must be a table whose value type is another table, whose value type is
    // string. Checking to the bottom shows that no index went astray while the storage grew.
    const TableInfo& outer = f.ctx.table(*nested->ty->table_index());
    ASSERT_TRUE(outer.value_type && outer.value_type->table_index());
    EXPECT_EQ(f.ctx.table(*outer.value_type->table_index()).value_type, ValueType::string());
    const FieldInfo* literal = table.fields.find("f0");
    const TableInfo& shape = f.ctx.table(*literal->ty->table_index());
    const TableInfo& own_array = f.ctx.table(*shape.fields.find("b")->ty->table_index());
    // The array must point to this very class, not to its parent or a neighbour in the chain.
    EXPECT_EQ(own_array.value_type, ValueType::table(f.id_of(name)));
  }
  // Parents' fields of the same names never replace a child's own.
  EXPECT_EQ(class_named(f.ctx, "C0").parents.size(), 0u);
  // Only the direct parent is linked, however long the chain behind it.
  EXPECT_EQ(class_named(f.ctx, "C299").parents, std::vector<TableIndex>{f.id_of("C298")});
}

}  // namespace
}  // namespace orvane::engine::analysis

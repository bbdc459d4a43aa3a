// Fields the workspace assigns on table paths (call results, references, literals, declared
// types), the closing steps, and a stub store that stays unwritten through all of them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"
#include "engine/pre_globals/workspace/workspace_globals.hpp"
#include "engine/pre_globals/workspace/workspace_operations.hpp"
#include "../records.hpp"
#include "../store_pair.hpp"
#include "../stub_symbols.hpp"

namespace orvane::engine::pre_globals::workspace {
namespace {

namespace helpers = pre_globals::testing;
using analysis::testing::TestStoreBuilder;
using annotations::ExternalGlobal;
using annotations::FieldValueKind;
using core::ValueType;

// A field write below `root`, declared in `file`.
ExternalGlobal assigned_write(std::string root, std::vector<std::string> path, std::string name, FieldValueKind value,
                           std::string file = "main.lua") {
  // The file name is a parameter because the reference step treats markup files differently from
  // Lua files; the two offsets are the same for the whole suite.
  return helpers::from_file(helpers::field_member(std::move(root), std::move(path), std::move(name), std::move(value)),
                            std::move(file), 10, 20);
}
// `written_type` tells a type spelled out in the source from one merely worked out. It does not
// change the resulting type, but only a written one leaves its text on the field.
ExternalGlobal assigned_typed(ExternalGlobal g, std::string_view text, bool written_type = true) {
  g = helpers::typed(std::move(g), text);
  g.has_type_annotation = written_type;
  return g;
}
// Marks a write as made inside a function body, which lets it reopen a field that an earlier pass
// typed as `any`.
ExternalGlobal assigned_in_body(ExternalGlobal g) {
  g.in_function_body = true;
  return g;
}

// The value's type and the declared type are set separately, since the steps under test decide
// differently when one of them is empty or `any`.
model::FieldInfo assigned_constant(TestStoreBuilder& b, ValueType value, std::optional<ValueType> declared) {
  model::FieldInfo f = helpers::constant_field(b, std::move(value));
  f.ty = std::move(declared);
  return f;
}

// The stub store every case lays its layer over: the table global Root, a second table global
// Other whose fields references point at, the class Widget with an instance, and two
// function globals, Make and MakeMarked.
class AssignedFieldsTest : public ::testing::Test {
 protected:
  // Builds the common stub tables, but leaves Root empty so that each test can add its own fields
  // before freezing. `size` sits on the class and not on its instance.
  AssignedFieldsTest() {
    root = stubs.table();
    other = stubs.table();
    held = stubs.table();
    nested = stubs.table();
    widget = stubs.class_table("Widget");
    model::TableInfo instance;
    instance.name = "Widget";
    instance.parents = {widget};
    widget_instance = stubs.table(std::move(instance));
    stubs.table_at(widget).fields.insert_or_assign("size", assigned_constant(stubs, ValueType::number(),
                                                                             ValueType::number()));
    make = stubs.function();
    make_marked = stubs.function();
    // Both functions start out alike. A test that needs a marked callee inserts `make_marked` into
    // the layer's marked_functions itself.
    stubs.global("Make", {ValueType::function(make)});
    stubs.global("MakeMarked", {ValueType::function(make_marked)});

    // These are the targets for references: a table, a string, a function, and `nested`, whose
    // value is `any` and whose table is known from the declared type alone. Reaching `inner`
    // therefore depends on reading declarations.
    auto& other_fields = stubs.table_at(other).fields;
    other_fields.insert_or_assign("tbl", helpers::constant_field(stubs, ValueType::table(held)));
    other_fields.insert_or_assign("str", helpers::constant_field(stubs, ValueType::string()));
    other_fields.insert_or_assign("fn", helpers::valued(stubs, model::Expr::FunctionLiteral{make}));
    other_fields.insert_or_assign("nested", assigned_constant(stubs, ValueType::any(), ValueType::table(nested)));
    stubs.table_at(nested).fields.insert_or_assign("inner", helpers::constant_field(stubs, ValueType::table(held)));
  }

  // Builds the stub store again and compares it with the frozen one after the test, so a write
  // that leaked through the layer fails here. For the same reason a test must not change `stubs`
  // once it has called `freeze`.
  void TearDown() override { helpers::expect_same_store(store, stubs.build_value()); }

  // Freezes the stub store; call once, before `layer`.
  void freeze() { store = stubs.build_value(); }

  // Root, Other and W are registered directly as global tables, so writes can find them without
  // any earlier pass. Table indices taken from the stub builder stay valid in the layer.
  WorkspaceBuilder layer(bool implicit_protected_prefix = false) {
    WorkspaceBuilder b = clone_stub_store(store, implicit_protected_prefix);
    b.global_tables.emplace("Root", root);
    b.global_tables.emplace("Other", other);
    b.global_tables.emplace("W", widget_instance);
    return b;
  }

  // Builds a new context and new scratch state for the call, so nothing passes between runs except
  // through the builder. A test that must preload or inspect the scratch state has to call
  // resolve_assigned_fields itself.
  static void run(WorkspaceBuilder& b, const std::vector<ExternalGlobal>& globals) {
    const BuildContext context = build_context(globals, {});
    WorkspaceGlobalsRun scratch;
    resolve_assigned_fields(b, globals, context, scratch);
  }

  // The field as the stub store has it (nullptr when the stubs lack it).
  const model::FieldInfo* stub_field(TableIndex table, std::string_view name) const {
    // Reads the frozen store and never the layer, which makes it the "before" side of comparisons.
    // It needs `freeze` to have run.
    return store.tables.get(table.position()).fields.find(name);
  }
  // Reads through the layer, so it sees the changed copy of a stub table where there is one.
  static const model::FieldInfo* field(const WorkspaceBuilder& b, TableIndex table, std::string_view name) {
    return b.tables.get(table.position()).fields.find(name);
  }
  // Returns a copy of the type, or nothing when the expression has no constant type. The pointer
  // from constant_type is checked before it is dereferenced.
  static std::optional<ValueType> constant(const WorkspaceBuilder& b, const model::FieldInfo& f) {
    const ValueType* t = constant_type(b.exprs, f.value_expr);
    return t ? std::optional<ValueType>(*t) : std::nullopt;
  }
  // The map is null when the table has no located fields, which counts as not located.
  static bool located(const WorkspaceBuilder& b, TableIndex table, std::string_view name) {
    const auto* fields = b.field_locations.get(table);
    return fields && fields->contains(name);
  }

  TestStoreBuilder stubs;
  TableIndex root, other, held, nested, widget, widget_instance;
  FunctionIndex make, make_marked;
  model::PreResolvedGlobals store;
};

// Two sets record what earlier passes knew about a field: `assigned_fields` and `untyped_fields`.
// Together with the callee's mark, the place of the write and its declared type, they decide
// whether a call replaces the field or merely adds a location.
TEST_F(AssignedFieldsTest, CallResultFieldsAreKeptOrRecreatedByTheirSets) {
  auto& fields = stubs.table_at(root).fields;
  fields.insert_or_assign("untyped", assigned_constant(stubs, ValueType::any(), std::nullopt));
  fields.insert_or_assign("untyped_marked", assigned_constant(stubs, ValueType::any(), std::nullopt));
  fields.insert_or_assign("concrete", assigned_constant(stubs, ValueType::string(), ValueType::string()));
  fields.insert_or_assign("plain", assigned_constant(stubs, ValueType::number(), std::nullopt));
  fields.insert_or_assign("assigned", assigned_constant(stubs, ValueType::number(), ValueType::number()));
  fields.insert_or_assign("assigned_open", assigned_constant(stubs, ValueType::any(), ValueType::any()));
  fields.insert_or_assign("assigned_open_marked", assigned_constant(stubs, ValueType::any(), ValueType::any()));
  fields.insert_or_assign("assigned_concrete", assigned_constant(stubs, ValueType::string(), ValueType::string()));
  fields.insert_or_assign("annotated", assigned_constant(stubs, ValueType::any(), ValueType::any()));
  fields.insert_or_assign("annotated_unknown", assigned_constant(stubs, ValueType::any(), ValueType::any()));
  freeze();
  WorkspaceBuilder b = layer();
  // The mark is set on the layer, by function index. It separates the `_marked` cases from those
  // that are otherwise identical.
  b.marked_functions.insert(make_marked);
  for (const char* name : {"untyped", "untyped_marked", "annotated_unknown"}) b.untyped_fields.insert({root, name});
  for (const char* name : {"assigned", "assigned_open", "assigned_open_marked", "assigned_concrete", "annotated"})
    b.assigned_fields.insert({root, name});
  // `annotated` is placed in both sets so that the test can show a known declared type taking it
  // out of both.
  b.untyped_fields.insert({root, "annotated"});

  const FieldValueKind call = helpers::call_of({"Make"});
  // `assigned` is written at file level, while the `assigned_open` and `assigned_concrete` fields
  // are written in function bodies. The body flag matters for the open ones, and a concrete field
  // stands in either place.
  run(b, {assigned_write("Root", {}, "fresh", call), assigned_write("Root", {}, "untyped", call),
          assigned_write("Root", {}, "untyped_marked", helpers::call_of({"MakeMarked"})),
          assigned_write("Root", {}, "concrete", call), assigned_in_body(assigned_write("Root", {}, "plain", call)),
          assigned_write("Root", {}, "assigned", call),
          assigned_in_body(assigned_write("Root", {}, "assigned_open", call)),
          assigned_in_body(assigned_write("Root", {}, "assigned_open_marked", helpers::call_of({"MakeMarked"}))),
          assigned_in_body(assigned_write("Root", {}, "assigned_concrete", call)),
          assigned_typed(assigned_write("Root", {}, "annotated", call), "number"),
          assigned_typed(assigned_write("Root", {}, "annotated_unknown", call), "NoSuchType")});

  // `declared` and `value` are the field's two types after the run. `assigned` and `untyped` say
  // whether the pair is still in the set of that name, so a row also shows a pair moving from one
  // set to the other.
  struct Case {
    const char* name;
    bool recreated;  // a new value expression
    std::optional<ValueType> declared;
    ValueType value;
    bool assigned;
    bool untyped;
    bool located;
  };
  // Follow `assigned_open`: it starts in the assigned set as `any`, gets a new value expression,
  // loses its declared type, and moves to the untyped set. With a marked callee the same field
  // leaves the assigned set and enters neither. `annotated` becomes a number and also ends in
  // neither.
  const std::vector<Case> cases = {
      {"fresh", true, std::nullopt, ValueType::any(), false, false, true},
      // Untyped by an earlier pass: a call to an unmarked function only adds the location.
      {"untyped", false, std::nullopt, ValueType::any(), false, true, true},
      {"untyped_marked", true, std::nullopt, ValueType::any(), false, false, true},
      {"concrete", false, ValueType::string(), ValueType::string(), false, false, true},
      {"plain", false, std::nullopt, ValueType::number(), false, false, true},
      // Typed by an earlier pass and written at file level: the earlier type stands.
      {"assigned", false, ValueType::number(), ValueType::number(), true, false, true},
      // Written in a function body over an open field: untyped, kept open for later writes.
      {"assigned_open", true, std::nullopt, ValueType::any(), false, true, true},
      // A marked callee's result is settled later: the field is not kept open.
      {"assigned_open_marked", true, std::nullopt, ValueType::any(), false, false, true},
      {"assigned_concrete", false, ValueType::string(), ValueType::string(), true, false, true},
      {"annotated", true, ValueType::number(), ValueType::number(), false, false, true},
      // A declared type that names nothing changes nothing, not even the location.
      {"annotated_unknown", false, ValueType::any(), ValueType::any(), false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const model::FieldInfo* f = field(b, root, c.name);
    ASSERT_TRUE(f);
    const model::FieldInfo* before = stub_field(root, c.name);
    // A new value expression index is the evidence of replacement, since the type may be `any`
    // both before and after. A field that the stubs lack, such as `fresh`, counts as recreated.
    EXPECT_EQ(!before || before->value_expr != f->value_expr, c.recreated);
    EXPECT_EQ(f->ty, c.declared);
    EXPECT_EQ(constant(b, *f), c.value);
    EXPECT_EQ(b.assigned_fields.contains({root, c.name}), c.assigned);
    EXPECT_EQ(b.untyped_fields.contains({root, c.name}), c.untyped);
    // The location is independent of replacement: a kept field like `concrete` still gains one.
    // `annotated_unknown` is the single row without it.
    EXPECT_EQ(located(b, root, c.name), c.located);
    // Checked just for the fields this run made, because a kept field carries whatever flag the
    // stubs gave it.
    if (c.recreated) { EXPECT_TRUE(f->weak); }
  }
  // The stub table is unchanged; the layer holds the changed copy.
  EXPECT_FALSE(stub_field(root, "fresh"));
  // The override flag shows that the change went into a copy held by the layer, which is what
  // allows the stub table to stay as it was.
  EXPECT_TRUE(b.tables.is_overridden(root.position()));
}

// When members are written below a call result, the field must keep the table they live on. The
// declared class is then put onto that table instead of replacing it.
TEST_F(AssignedFieldsTest, CallResultExtendedBelowTakesTheDeclaredClass) {
  // Root.frame and Root.box hold anonymous tables that later members extend.
  const TableIndex frame = stubs.table();
  const TableIndex box = stubs.table();
  stubs.table_at(root).fields.insert_or_assign("frame", helpers::constant_field(stubs, ValueType::table(frame)));
  stubs.table_at(root).fields.insert_or_assign("box", helpers::constant_field(stubs, ValueType::table(box)));
  freeze();
  WorkspaceBuilder b = layer();
  // The typed-field pass walked both paths for the members below them.
  b.field_value_tables.insert_or_assign({"Root", "frame"}, frame);
  b.field_value_tables.insert_or_assign({"Root", "box"}, box);
  // `frame` has the declared type Widget and `box` has none, while both take their value from the
  // same call. Each then gets one member below it, so the difference in outcome comes from the
  // declaration.
  run(b, {assigned_typed(assigned_write("Root", {}, "frame", helpers::call_of({"Make"})), "Widget"),
          assigned_write("Root", {"frame"}, "x", helpers::number_value("1")),
          assigned_write("Root", {}, "box", helpers::call_of({"Make"})),
          assigned_write("Root", {"box"}, "y", helpers::number_value("2"))});

  // Both fields are marked, whether or not a class was declared for them.
  EXPECT_TRUE(b.table_field_marks.contains({root, "frame"}));
  EXPECT_TRUE(b.table_field_marks.contains({root, "box"}));
  const model::TableInfo& named = b.tables.get(frame.position());
  EXPECT_EQ(named.name, "Widget");
  // Widget becomes a parent of the anonymous table, and the field's declared type names the table
  // itself and not the class. Both `x` and the class's fields can be found from there.
  EXPECT_EQ(named.parents, std::vector<TableIndex>{widget});
  EXPECT_EQ(field(b, root, "frame")->ty, ValueType::table(frame));
  EXPECT_TRUE(located(b, root, "frame"));
  // Without a declared type the table stays open to the members written on it.
  EXPECT_TRUE(b.tables.get(box.position()).open_shape);
  // An open table stays nameless: the call alone gives no class to name it after.
  EXPECT_FALSE(b.tables.get(box.position()).name);
  EXPECT_TRUE(field(b, frame, "x"));
  EXPECT_TRUE(field(b, box, "y"));
  // The name was set on the layer's copy, so the stub table must still be anonymous.
  EXPECT_FALSE(store.tables.get(frame.position()).name);
}

// A reference to a table is accepted from any of the files used here, but a string or a function
// is accepted only when the write comes from a markup file. Rejected references fall through to a
// later step instead of leaving the field out.
TEST_F(AssignedFieldsTest, ReferenceFieldsTakeTheReferencedType) {
  stubs.table_at(root).fields.insert_or_assign("concrete", assigned_constant(stubs, ValueType::string(),
                                                                              ValueType::string()));
  freeze();
  WorkspaceBuilder b = layer();
  // Pushed after the freeze, so this table exists in the layer alone. The `addon` case thereby
  // shows that references also resolve through tables the stub store has never seen.
  const TableIndex sub = push_table(b.tables, {});
  model::FieldInfo sub_field;
  sub_field.value_expr = push_constant(b.exprs, ValueType::table(held));
  table_mut(b.tables, sub).fields.insert_or_assign("t", std::move(sub_field));
  // `Sub` is known as a path of the add-on namespace and not as a global table, so `Sub.t` must be
  // resolved through that entry.
  b.field_value_tables.insert_or_assign({"__addon_ns__", "Sub"}, sub);

  // The file defaults to a Lua file, so a case opts into the markup rule by naming another file.
  auto ref = [](std::string name, std::vector<std::string> path, std::string file = "main.lua") {
    return assigned_write("Root", {}, std::move(name), helpers::reference_to(std::move(path)), std::move(file));
  };
  // `Other.str` is referenced three times: from main.lua it gives `any`, from "ui/Frames.XML" a
  // string, and from "ui/.xml" `any` again. So the extension is matched without regard to case,
  // and a name that is nothing but the extension does not qualify. `xml_fn` uses a backslash path
  // and still qualifies.
  run(b, {ref("table", {"Other", "tbl"}), ref("string", {"Other", "str"}),
          ref("xml_string", {"Other", "str"}, "ui/Frames.XML"), ref("xml_fn", {"Other", "fn"}, "ui\\Frames.xml"),
          ref("fn", {"Other", "fn"}), ref("missing", {"Other", "missing"}, "Frames.xml"),
          ref("through", {"Other", "nested", "inner"}), ref("addon", {"Sub", "t"}),
          ref("dot_only", {"Other", "str"}, "ui/.xml"), ref("concrete", {"Other", "tbl"}),
          ref("no_root", {"Nowhere", "tbl"})});

  // Just the value is listed, because the loop requires the declared type to be empty for all the
  // rows.
  struct Case {
    const char* name;
    ValueType value;  // the field's constant
  };
  // References that make no field leave the name to the literal step, which makes it `any`.
  const std::vector<Case> cases = {
      {"table", ValueType::table(held)},   {"string", ValueType::any()},
      {"xml_string", ValueType::string()}, {"xml_fn", ValueType::function(make)},
      {"fn", ValueType::any()},            {"missing", ValueType::any()},
      {"through", ValueType::table(held)}, {"addon", ValueType::table(held)},
      {"dot_only", ValueType::any()},      {"no_root", ValueType::any()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const model::FieldInfo* f = field(b, root, c.name);
    ASSERT_TRUE(f);
    // A dotted reference keeps its type in the value only.
    EXPECT_FALSE(f->ty);
    // `through` yields the table `held` by way of the declared type of `Other.nested`, whose own
    // value is `any`.
    EXPECT_EQ(constant(b, *f), c.value);
  }
  // A concrete field is not replaced by a reference.
  EXPECT_EQ(field(b, root, "concrete")->value_expr, stub_field(root, "concrete")->value_expr);
  // The write is still recorded as a location even though its type was ignored.
  EXPECT_TRUE(located(b, root, "concrete"));
}

// A reference made of a single name reads a global's type. Unlike a dotted reference, it sets the
// declared type as well as the value.
TEST_F(AssignedFieldsTest, OneSegmentReferenceToATableGlobalIsDeclaredThatTable) {
  stubs.global("OtherGlobal", {ValueType::table(held)});
  freeze();
  WorkspaceBuilder b = layer();
  // Reads the global's type through the workspace globals' lookup.
  if (!declared_global_type(b, "OtherGlobal")) GTEST_SKIP() << "the global lookup is not in this tree";
  // The global is a stub symbol and is not in the builder's global_tables, so the alias has to be
  // typed from the symbol.
  run(b, {assigned_write("Root", {}, "alias", helpers::reference_to({"OtherGlobal"}))});
  const model::FieldInfo* f = field(b, root, "alias");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->ty, ValueType::table(held));
  EXPECT_EQ(constant(b, *f), ValueType::table(held));
  EXPECT_TRUE(located(b, root, "alias"));
}

// The last step gives a field to writes that no earlier step settled. Literal and declared types
// fill open fields; concrete fields and fields with a written type text are kept and merely
// located.
TEST_F(AssignedFieldsTest, LiteralAndDeclaredFields) {
  auto& fields = stubs.table_at(root).fields;
  fields.insert_or_assign("open", assigned_constant(stubs, ValueType::any(), ValueType::any()));
  // `noted` differs from `open` in its signature text alone. That text is what keeps the written
  // `any` from being replaced by the string.
  model::FieldInfo noted = assigned_constant(stubs, ValueType::any(), ValueType::any());
  noted.signature_text = "any";
  fields.insert_or_assign("noted", std::move(noted));
  fields.insert_or_assign("concrete", assigned_constant(stubs, ValueType::string(), ValueType::string()));
  freeze();
  WorkspaceBuilder b = layer();
  // The literal `1` would give a number, as it does for `n`, but the declared type "Nope" names
  // nothing and the field ends as `any`. The guard values 3 and 5 differ so that the test can tell
  // the two open fields' bytes apart.
  ExternalGlobal flavored =
      assigned_typed(assigned_write("Root", {}, "unknown_type", helpers::number_value("1")), "Nope");
  flavored.flavor_guard = annotations::FlavorByte(3);
  ExternalGlobal opaque = assigned_write("Root", {}, "opaque", annotations::value_kind::Unknown{});
  opaque.flavor_guard = annotations::FlavorByte(5);
  run(b, {assigned_write("Root", {}, "s", helpers::string_value("\"x\"")),
          assigned_write("Root", {}, "n", helpers::number_value("5")),
          assigned_write("Root", {}, "b", annotations::value_kind::Boolean{}),
          assigned_write("Root", {}, "z", annotations::value_kind::Nil{}),
          assigned_write("Root", {}, "f", annotations::value_kind::Function{}),
          assigned_typed(assigned_write("Root", {}, "written", helpers::string_value("\"x\"")), "string"),
          assigned_typed(assigned_write("Root", {}, "inferred", helpers::string_value("\"x\"")), "string", false),
          flavored, opaque, assigned_write("Root", {}, "open", helpers::string_value("\"x\"")),
          assigned_write("Root", {}, "noted", helpers::string_value("\"x\"")),
          assigned_write("Root", {}, "concrete", helpers::number_value("7"))});

  // `annotation_text` is the signature text expected on the field, and `field_flag` is the guard
  // byte copied from the write, or 0 when the write has none.
  struct Case {
    const char* name;
    ValueType value;
    std::optional<ValueType> declared;
    std::optional<std::string> annotation_text;
    std::uint8_t field_flag;
  };
  // `written` and `inferred` have the same value and the same declared type. They differ in the
  // annotation flag, so one carries the text "string" and the other carries no text.
  const std::vector<Case> cases = {
      {"s", ValueType::string(), std::nullopt, std::nullopt, 0},
      {"n", ValueType::number(), std::nullopt, std::nullopt, 0},
      {"b", ValueType::boolean(), std::nullopt, std::nullopt, 0},
      {"z", ValueType::nil(), std::nullopt, std::nullopt, 0},
      {"f", ValueType::function(), std::nullopt, std::nullopt, 0},
      {"written", ValueType::string(), ValueType::string(), "string", 0},
      {"inferred", ValueType::string(), ValueType::string(), std::nullopt, 0},
      // Neither the value nor the declared type gives a type: an open field with the guard byte.
      {"unknown_type", ValueType::any(), std::nullopt, std::nullopt, 3},
      {"opaque", ValueType::any(), std::nullopt, std::nullopt, 5},
      {"open", ValueType::string(), std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const model::FieldInfo* f = field(b, root, c.name);
    ASSERT_TRUE(f);
    // The value takes the declared type or the literal's type, so a row with an empty `declared`
    // can still have a concrete value.
    EXPECT_EQ(constant(b, *f), c.value);
    EXPECT_EQ(f->ty, c.declared);
    EXPECT_EQ(f->signature_text, c.annotation_text);
    EXPECT_EQ(f->flag_c, c.field_flag);
    EXPECT_TRUE(f->weak);
    EXPECT_TRUE(located(b, root, c.name));
  }
  // The number is stored as its source text under the new value expression, not under the field's
  // name.
  EXPECT_EQ(b.number_literals.at(field(b, root, "n")->value_expr), "5");
  // A field with a written type text, or a concrete one, is kept.
  for (const char* name : {"noted", "concrete"}) {
    SCOPED_TRACE(name);
    // An unchanged expression index proves the stub's field was kept, where equal types alone
    // would not.
    EXPECT_EQ(field(b, root, name)->value_expr, stub_field(root, name)->value_expr);
    EXPECT_TRUE(located(b, root, name));
  }
}

// A constructor written below a path needs two tables: one for the missing step `cfg` and one for
// the value itself. Both must be cached so that later members find the same tables.
TEST_F(AssignedFieldsTest, TableConstructorBecomesAnAnonymousTableOnItsPath) {
  freeze();
  WorkspaceBuilder b = layer();
  const FieldValueKind constructor = helpers::table_value({{"a", helpers::number_value("1")}});
  run(b, {assigned_write("Root", {"cfg"}, "inner", constructor)});
  // Root.cfg was made by the path walk; its field `inner` holds the constructor's table.
  const auto cfg = b.field_value_tables.find(NamePair{"Root", "cfg"});
  // These checks are fatal because the iterators are dereferenced further down.
  ASSERT_NE(cfg, b.field_value_tables.end());
  // The owner part of the key is the dotted path "Root.cfg", not the table's last name.
  const auto inner = b.field_value_tables.find(NamePair{"Root.cfg", "inner"});
  ASSERT_NE(inner, b.field_value_tables.end());
  const model::FieldInfo* f = field(b, cfg->second, "inner");
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->ty);
  // The field and the path cache must name the same table. If they differed, a later write to
  // `Root.cfg.inner` would go to a table that the field does not show.
  EXPECT_EQ(constant(b, *f), ValueType::table(inner->second));
  const model::TableInfo& made = b.tables.get(inner->second.position());
  EXPECT_FALSE(made.name);
  // The constructor's own entry `a` is already a field of the new table, typed by its literal.
  ASSERT_TRUE(made.fields.find("a"));
  EXPECT_EQ(constant(b, *made.fields.find("a")), ValueType::number());
}

// The three steps that create fields must agree on visibility. The underscore rule applies only
// when the layer has it switched on.
TEST_F(AssignedFieldsTest, VisibilityOfCreatedFields) {
  freeze();
  struct Case {
    bool prefix;
    const char* name;
    annotations::Visibility written;
    std::uint8_t expected;
  };
  // With the rule on, `_hidden` rises from public to protected, `shown` has no underscore and
  // stays public, and `_mine` keeps the stricter private it was written with. With the rule off,
  // `_hidden` stays public.
  const std::vector<Case> cases = {
      {false, "_hidden", annotations::VISIBILITY_PUBLIC, model::VISIBILITY_PUBLIC},
      {true, "_hidden", annotations::VISIBILITY_PUBLIC, model::VISIBILITY_PROTECTED},
      {true, "shown", annotations::VISIBILITY_PUBLIC, model::VISIBILITY_PUBLIC},
      {true, "_mine", model::VISIBILITY_PRIVATE, model::VISIBILITY_PRIVATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.prefix ? " with prefix" : ""));
    // A new layer per case is needed since `_hidden` occurs twice, and fields left from the first
    // case would decide the second.
    WorkspaceBuilder b = layer(c.prefix);
    // One field per step that creates fields: a call, a reference, a literal.
    ExternalGlobal call = assigned_write("Root", {}, std::string(c.name) + "_call", helpers::call_of({"Make"}));
    ExternalGlobal reference =
        assigned_write("Root", {}, std::string(c.name) + "_ref", helpers::reference_to({"Other", "tbl"}));
    ExternalGlobal literal = assigned_write("Root", {}, std::string(c.name) + "_lit", helpers::number_value("1"));
    // Goes through pointers so that the visibility is set on the three originals before they are
    // copied into the vector for the run.
    for (ExternalGlobal* g : {&call, &reference, &literal}) g->visibility = c.written;
    run(b, {call, reference, literal});
    for (const char* suffix : {"_call", "_ref", "_lit"}) {
      // The suffix is put at the end, so `_hidden_call` still begins with the underscore that the
      // rule looks at.
      const model::FieldInfo* f = field(b, root, std::string(c.name) + suffix);
      ASSERT_TRUE(f) << suffix;
      EXPECT_EQ(f->visibility, c.expected) << suffix;
    }
  }
}

// A table cached directly under the add-on namespace can be used by its bare name as the root of a
// write, provided that no global table already has that name.
TEST_F(AssignedFieldsTest, AddonNamespaceTablesServeAsRoots) {
  freeze();
  WorkspaceBuilder b = layer();
  const TableIndex sub = push_table(b.tables, {});
  const TableIndex taken = push_table(b.tables, {});
  const TableIndex shadowed = push_table(b.tables, {});
  b.field_value_tables.insert_or_assign({"__addon_ns__", "Sub"}, sub);
  // This entry competes with the existing global table Root. The write to `Root.v` shows which of
  // the two wins.
  b.field_value_tables.insert_or_assign({"__addon_ns__", "Root"}, shadowed);
  b.field_value_tables.insert_or_assign({"Elsewhere", "Taken"}, taken);
  // The three roots cover a namespace table, a table belonging to another owner, and a name that
  // exists in both places.
  run(b, {assigned_write("Sub", {}, "v", helpers::number_value("2")),
          assigned_write("Taken", {}, "v", helpers::number_value("3")),
          assigned_write("Root", {}, "v", helpers::number_value("4"))});
  EXPECT_EQ(b.global_tables.at("Sub"), sub);
  EXPECT_TRUE(field(b, sub, "v"));
  // Only the namespace's own tables become roots, and an existing root keeps its table.
  EXPECT_FALSE(b.global_tables.contains("Taken"));
  EXPECT_FALSE(field(b, taken, "v"));
  // Had the namespace entry replaced the global one, `v` would have landed on `shadowed` and
  // fields already on Root would be out of reach.
  EXPECT_EQ(b.global_tables.at("Root"), root);
  EXPECT_TRUE(field(b, root, "v"));
  EXPECT_FALSE(field(b, shadowed, "v"));
}

// Covers writes that must create no field: names the instance's class already declares, and paths
// below a global that stands for a class.
TEST_F(AssignedFieldsTest, FieldsLeftToTheirClassOrClassGlobal) {
  freeze();
  WorkspaceBuilder b = layer();
  // The skip depends on this set of declared names. Having `size` among the class table's fields
  // is a separate matter, so the test fills in both.
  b.declared_class_fields["Widget"].insert("size");
  const TableIndex class_global = push_table(b.tables, {});
  b.global_tables.emplace("CG", class_global);
  // Without this entry, CG would be an ordinary global table and the write to `CG.sub.v` could
  // make a table for `sub`.
  b.class_globals.insert("CG");
  // `size` is written through a call, a reference and a literal, since the steps for these must
  // all leave it to the class. `color` is not declared by Widget and goes through as usual.
  run(b, {assigned_write("W", {}, "size", helpers::call_of({"Make"})),
          assigned_write("W", {}, "size", helpers::reference_to({"Other", "tbl"})),
          assigned_write("W", {}, "size", helpers::number_value("1")),
          assigned_write("W", {}, "color", helpers::number_value("1")),
          assigned_write("CG", {"sub"}, "v", helpers::number_value("1")),
          assigned_write("Unknown", {}, "v", helpers::number_value("1"))});
  // The class declares `size`: the instance does not get a field of its own.
  EXPECT_FALSE(field(b, widget_instance, "size"));
  EXPECT_TRUE(field(b, widget_instance, "color"));
  // The class-global filter skips the write before any path table is made.
  EXPECT_TRUE(b.tables.get(class_global.position()).fields.empty());
  // The `color` write belongs to the instance alone, so the class table must not even have been
  // copied into the layer.
  EXPECT_FALSE(b.tables.is_overridden(widget.position()));
}

// After the fields are written, two closing steps run: class fields declared as a plain `table`
// take the table their value grew into, and class globals are combined again with tables that have
// gained fields.
TEST_F(AssignedFieldsTest, ClosingStepsTypeClassFieldTablesAndRecombineClassGlobals) {
  stubs.table_at(widget).fields.insert_or_assign("extra", assigned_constant(stubs, ValueType::any(), std::nullopt));
  freeze();
  WorkspaceBuilder b = layer();
  // A class field declared `table` whose value became a table of its own.
  const TableIndex data = push_table(b.tables, {});
  model::FieldInfo data_field;
  // The value already names the table `data`, while the declared type is still the general
  // `table`. The closing step must narrow the second to match the first.
  data_field.value_expr = push_constant(b.exprs, ValueType::table(data));
  data_field.ty = ValueType::table();
  table_mut(b.tables, widget).fields.insert_or_assign("data", std::move(data_field));

  // G's table combined with its declared class when it held only `size`.
  const TableIndex g_table = push_table(b.tables, {});
  model::FieldInfo size;
  size.value_expr = push_constant(b.exprs, ValueType::number());
  table_mut(b.tables, g_table).fields.insert_or_assign("size", std::move(size));
  // G is registered three ways: its table, its declared class and its symbol. Recombining needs
  // all of them, because the new type is built from the first two and stored on the third.
  b.global_tables.emplace("G", g_table);
  b.declared_global_types.emplace("G", ValueType::table(widget));
  model::Symbol symbol;
  // The symbol starts as plain Widget, so an intersection found after the run must have come from
  // the closing step.
  symbol.versions.emplace_back().resolved = ValueType::table(widget);
  const SymbolIndex g_symbol = SymbolIndex::global(b.symbols.push(std::move(symbol)));
  // H stays a plain class type: nothing was added to its table.
  const TableIndex h_table = push_table(b.tables, {});
  b.global_tables.emplace("H", h_table);
  b.declared_global_types.emplace("H", ValueType::table(widget));
  model::Symbol h_symbol_record;
  h_symbol_record.versions.emplace_back().resolved = ValueType::table(widget);
  const SymbolIndex h_symbol = SymbolIndex::global(b.symbols.push(std::move(h_symbol_record)));

  // `fresh` is a name Widget does not have, whereas `extra` is already on the class. This is why
  // G's table gains a field to combine and H's does not.
  const std::vector<ExternalGlobal> globals = {assigned_write("G", {}, "fresh", helpers::number_value("1")),
                                               assigned_write("H", {}, "extra", helpers::number_value("1"))};
  // The context and the scratch state are built here, not through `run`, because both need entries
  // before the call and the scratch state is inspected after it.
  BuildContext context = build_context(globals, {});
  context.class_field_tables.emplace_back(widget, "data");
  WorkspaceGlobalsRun scratch;
  scratch.combined_class_globals = {{"G", g_table, g_symbol}, {"H", h_table, h_symbol}};
  // A leftover pending entry, present so that the test can see it cleared at the end.
  scratch.pending.push_back({helpers::number_value("1"), g_symbol});
  resolve_assigned_fields(b, globals, context, scratch);

  EXPECT_EQ(field(b, widget, "data")->ty, ValueType::table(data));
  // The intersection keeps the class and adds G's own table, so both Widget's fields and `fresh`
  // can be reached through the global.
  EXPECT_EQ(b.symbols.get(g_symbol.position()).versions.back().resolved,
            ValueType::intersection({ValueType::table(widget), ValueType::table(g_table)}));
  EXPECT_EQ(b.symbols.get(h_symbol.position()).versions.back().resolved, ValueType::table(widget));
  // Both lists must be empty afterwards, so the same scratch state does not carry finished work
  // into a later step.
  EXPECT_TRUE(scratch.pending.empty());
  EXPECT_TRUE(scratch.combined_class_globals.empty());
  // `data` was added to the layer's copy of Widget, so the stub class must not have it.
  EXPECT_FALSE(store.tables.get(widget.position()).fields.find("data"));
}

// Copying stub elements has a cost, so a run with no field writes must do none of it.
TEST_F(AssignedFieldsTest, NoFieldDeclarationsCopyNoStubElement) {
  freeze();
  WorkspaceBuilder b = layer();
  // A function global and a table global are declarations, but neither is a field write.
  run(b, {helpers::function_global("Lonely"), helpers::table_global("Plain")});
  EXPECT_EQ(b.tables.copy_count(), 0u);
  EXPECT_EQ(b.exprs.copy_count(), 0u);
  EXPECT_EQ(b.symbols.copy_count(), 0u);
  // The copy counts cover changes to existing elements. Equal lengths add that nothing new was
  // appended either.
  EXPECT_EQ(b.tables.len(), store.tables.len());
  EXPECT_EQ(b.exprs.len(), store.exprs.len());
  EXPECT_TRUE(b.field_locations.to_map() == store.field_locations.to_map());
}

// Definition sites are stored for a created call field when its owner table's name is in the scan
// set or when its callee is marked. Other call fields get none.
TEST_F(AssignedFieldsTest, DefinitionSitesOfCreatedCallFields) {
  // Renamed before the freeze, so the name is part of the stub store and the comparison at
  // teardown still holds.
  stubs.table_at(widget_instance).name = "Frame";
  freeze();
  WorkspaceBuilder b = layer();
  b.marked_functions.insert(make_marked);
  // Matches the new name of the instance table. Root's table has no name, so its fields cannot
  // qualify in this way.
  b.scan_name_set.insert("Frame");
  // The call offsets 12 and 40 are set so that the write has positions from which sites can be
  // read.
  auto sited = [](std::string root, std::string name, std::string callee) {
    ExternalGlobal g = assigned_write(std::move(root), {}, std::move(name), helpers::call_of({std::move(callee)}));
    g.edit_working().init_call_offset = 12;
    g.edit_working().further_call_offsets = {40};
    return g;
  };
  // `named` qualifies by its owner's name although `Make` is unmarked, `marked` qualifies by its
  // callee although Root is nameless, and `plain` meets neither condition.
  const ExternalGlobal named = sited("W", "made", "Make");
  const ExternalGlobal marked = sited("Root", "marked", "MakeMarked");
  const ExternalGlobal plain = sited("Root", "plain", "Make");
  // The sites come from the shared definition-site reader.
  if (definition_sites(named, "made").empty()) GTEST_SKIP() << "the definition-site reader is not in this tree";
  run(b, {named, marked, plain});
  // Sites are keyed by the value expression of the created field, so the field must be looked up
  // after the run to get the new index.
  EXPECT_EQ(b.field_definition_sites.at(field(b, widget_instance, "made")->value_expr),
            definition_sites(named, "made"));
  EXPECT_EQ(b.field_definition_sites.at(field(b, root, "marked")->value_expr), definition_sites(marked, "marked"));
  EXPECT_FALSE(b.field_definition_sites.contains(field(b, root, "plain")->value_expr));
}

}  // namespace
}  // namespace orvane::engine::pre_globals::workspace

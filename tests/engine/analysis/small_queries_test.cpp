// Small queries of a file's analysis: flavors at an offset, implicit globals, the
// type accumulator, parameters and argument grades, result counts, rebasing on a
// new store, long-comment bodies and XML paths, type key texts.
#include <gtest/gtest.h>

#include "engine/analysis/call_queries.hpp"
#include "engine/analysis/flavor_at_position.hpp"
#include "engine/analysis/implicit_globals.hpp"
#include "engine/analysis/result_stats.hpp"
#include "engine/analysis/store_rebase.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/fake_services.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/text_forms.hpp"
#include "engine/analysis/type_accumulator.hpp"
#include "engine/analysis/type_key_text.hpp"

namespace orvane::engine::analysis {
namespace {

using core::FlavorSet;
using core::ValueType;
using testing::ContextBuilder;
using testing::field_of;
using testing::table_of;
using testing::TestStoreBuilder;

TEST(Flavors, FactsScopesRegionsAndSettings) {
  ContextBuilder b;
  // The root range ends at 1000, so offset 5000 below lies outside the ranges given here.
  b.range(b.root(), 0, 1000);
  const ScopeIndex fn = b.scope(b.root(), 100, 500);
  // The block has no guard of its own: at offset 250 the answer has to come from the guard of the
  // enclosing fn.
  const ScopeIndex block = b.scope(fn, 200, 300);
  const ScopeIndex twin_a = b.scope(b.root(), 600, 700);
  const ScopeIndex twin_b = b.scope(b.root(), 600, 700);
  // The guard holds from offset 150 on, not from the start of the scope at 100: offset 120 still
  // gets FlavorSet(7), while 150 itself already gets classic.
  b.ctx().scope_flavor_guards[fn] = {{150, FlavorSet::classic()}};
  b.ctx().scope_flavor_guards[twin_a] = {{600, FlavorSet::retail()}};
  // Both twins cover 600 to 700, so the range alone can't choose between them. The scope added
  // later wins, and offset 650 gets forever, not retail.
  b.ctx().scope_flavor_guards[twin_b] = {{600, FlavorSet::forever()}};
  struct Case {
    TextSize offset;
    FlavorSet flavors;
  };
  for (const Case& c : std::vector<Case>{{120, FlavorSet(7)},
                                         {150, FlavorSet::classic()},
                                         {250, FlavorSet::classic()},
                                         {650, FlavorSet::forever()},
                                         {5000, FlavorSet(7)}}) {
    EXPECT_EQ(flavors_at(b.ctx(), c.offset), c.flavors) << c.offset;
  }
  // Guarded ranges take precedence over scope guards. Offset 250 lies in both ranges and gets the
  // empty set, which is a real answer here and falls back neither to FlavorSet(3) nor to the
  // classic guard of fn. Offset 120 lies only in the wide range.
  b.ctx().flavor_guarded_ranges = {{240, 260, FlavorSet::none()}, {0, 1000, FlavorSet(3)}};
  EXPECT_EQ(flavors_at(b.ctx(), 250), FlavorSet::none());
  EXPECT_EQ(flavors_at(b.ctx(), 120), FlavorSet(3));
  b.ctx().flavor_guarded_ranges.clear();
  b.ctx().file_flavors = FlavorSet::classic();
  b.ctx().configured_flavors = FlavorSet::retail();
  // Offset 50 is in the root scope but before fn and the twins, so no guard applies and the
  // settings decide. The flavors of the file win over the configured ones.
  EXPECT_EQ(flavors_at(b.ctx(), 50), FlavorSet::classic());
  // An empty set on the file counts as not set, unlike the empty set of a guarded range above, so
  // the configured flavors answer.
  b.ctx().file_flavors = FlavorSet::none();
  EXPECT_EQ(flavors_at(b.ctx(), 50), FlavorSet::retail());
  (void)block;
}

TEST(ImplicitGlobals, ConfiguredNamesAndGamePrefixes) {
  ContextBuilder b;
  // One name with a trailing star, which matches by prefix, and one that has to match whole.
  auto names = std::make_shared<config::GlobalNameSet>(config::GlobalNameSet::from_names({"Foo_*", "Exact"}));
  b.ctx().read_globals = names;
  struct Case {
    const char* name;
    bool slash, binding, implicit;
  };
  // The star also matches an empty rest: "Foo_" passes, while "Foo" lacks the underscore and
  // fails. The built-in prefixes work alike, "BINDING_HEADER_" against "BINDING_HEADER", but only
  // while their own switch is on; the last row shows that the slash switch does not admit a
  // binding name.
  const std::vector<Case> cases = {
      {"Foo_DB", false, false, true},          {"Foo_", false, false, true},
      {"Foo", false, false, false},            {"Exact", false, false, true},
      {"SLASH_", true, false, true},           {"SLASH", true, false, false},
      {"SLASH_X", false, false, false},        {"BINDING_NAME_X", false, true, true},
      {"BINDING_HEADER", false, true, false},  {"BINDING_HEADER_", false, true, true},
      {"BINDING_NAME_X", true, false, false},
  };
  for (const Case& c : cases) {
    b.ctx().allow_slash_commands = c.slash;
    b.ctx().allow_binding_globals = c.binding;
    EXPECT_EQ(is_implicit_global_name(b.ctx(), c.name), c.implicit) << c.name;
  }
  // "Known" is not among the configured names, so declaring it in the root scope is what makes the
  // assignment below acceptable.
  b.local("Known", b.root());
  EXPECT_TRUE(global_assignment_allowed(b.ctx(), "_G", "Known", b.root()));
  EXPECT_TRUE(global_assignment_allowed(b.ctx(), "_G", "Exact", b.root()));
  EXPECT_FALSE(global_assignment_allowed(b.ctx(), "_G", "Unknown", b.root()));
  // The same known name is refused here because the table assigned to is "M" and not "_G".
  EXPECT_FALSE(global_assignment_allowed(b.ctx(), "M", "Known", b.root()));
}

TEST(TypeAccumulator, CollapsingAndPlainModes) {
  TestStoreBuilder sb;
  // This nil constant lives in the store, while literal_nil below holds the same value in the
  // context itself. The accumulator treats the two differently.
  const ExprId shared = sb.expr(Expr::Constant{ValueType::nil()});
  ContextBuilder b(sb.build());
  const ExprId local = b.ref(b.local("x", b.root()), 0);
  const ExprId literal_nil = b.constant(ValueType::nil());
  const ValueType table = ValueType::table(b.table());
  // The list is taken by value because the loop moves the types out of it.
  auto run = [&](bool collapse, bool several, std::vector<std::pair<ExprId, std::optional<ValueType>>> adds) {
    TypeAccumulator acc;
    acc.collapse = collapse;
    acc.several = several;
    for (auto& [e, t] : adds) acc.add(b.ctx(), e, std::move(t));
    return std::move(acc).finish();
  };
  using V = std::vector<ValueType>;
  EXPECT_EQ(run(true, false, {{local, table}, {local, table}}), V{table});
  // An addition without a type spoils a table answer: the result is any, not the table.
  EXPECT_EQ(run(true, false, {{local, table}, {local, std::nullopt}}), V{ValueType::any()});
  // A nil that comes through a reference is kept as nil, whereas the literal nil on the next line
  // leaves only any. The accumulator therefore looks at the expression and not just at its type.
  EXPECT_EQ(run(true, false, {{local, ValueType::nil()}}), V{ValueType::nil()});
  EXPECT_EQ(run(true, false, {{literal_nil, ValueType::nil()}}), V{ValueType::any()});
  // Next to a string the untyped addition is dropped, in contrast to the table case above.
  EXPECT_EQ(run(true, false, {{local, ValueType::string()}, {local, std::nullopt}}), V{ValueType::string()});
  EXPECT_EQ(run(false, false, {}), V{ValueType::any()});
  // Without collapsing, and with several set, the untyped addition keeps a place of its own as any
  // after the string.
  EXPECT_EQ(run(false, true, {{local, ValueType::string()}, {local, std::nullopt}}),
            (V{ValueType::string(), ValueType::any()}));
  TypeAccumulator acc;
  acc.add(b.ctx(), shared, ValueType::nil());
  acc.add(b.ctx(), shared, ValueType::any());
  // Neither addition may leave a mark, although their types are nil and any, since the expression
  // belongs to the store.
  EXPECT_FALSE(acc.saw_nil || acc.saw_any || acc.saw_untyped || acc.saw_non_table);
}

TEST(CallQueries, ParametersByName) {
  ContextBuilder b;
  Function method;
  method.args = {b.local("self", b.root()), b.local("a", b.root()), b.local("b", b.root())};
  const FunctionIndex f = b.function(method);
  struct Case {
    const char* name;
    bool skip_self;
    std::optional<std::uint64_t> index;
  };
  // The index counts from the first parameter that is not skipped: "a" is 0 once self is skipped.
  // "..." gets the position after the last named parameter, so 2 of the three arguments without
  // self and 3 with it. An empty name finds nothing.
  for (const Case& c : std::vector<Case>{{"a", true, 0}, {"b", true, 1}, {"self", true, std::nullopt},
                                         {"...", true, 2}, {"self", false, 0}, {"...", false, 3},
                                         {"", false, std::nullopt}}) {
    EXPECT_EQ(param_index_by_name(b.ctx(), f, c.name, c.skip_self), c.index) << c.name << c.skip_self;
  }
}

TEST(CallQueries, ArgumentGrades) {
  ContextBuilder b;
  const ValueType t = ValueType::type_variable("T");
  const ValueType maybe_string = ValueType::union_of({ValueType::string(), ValueType::nil()});
  Function returns_t;
  // Having T in the return annotation is what makes this function generic for the case that passes
  // a number to it.
  returns_t.return_annotations = {t};
  const FunctionIndex generic_fn = b.function(std::move(returns_t));
  struct Case {
    const char* what;
    ValueType param;
    bool nil_accepted;
    ValueType arg;
    std::uint8_t grade;
  };
  // The grade has a middle step: string or nil against string fits apart from its nil if nil is
  // refused, and fits fully if nil is accepted. A bare nil has no other part left, so refusing it
  // makes a misfit even against a type variable.
  const std::vector<Case> cases = {
      {"string or nil, nil refused", ValueType::string(), false, maybe_string, ARGUMENT_FITS_WITHOUT_NIL},
      {"string or nil, nil accepted", ValueType::string(), true, maybe_string, ARGUMENT_FITS},
      {"nil to a variable, accepted", t, true, ValueType::nil(), ARGUMENT_FITS},
      {"nil to a variable, refused", t, false, ValueType::nil(), ARGUMENT_MISFITS},
      {"number to a generic function type", ValueType::function(generic_fn), true, ValueType::number(),
       ARGUMENT_MISFITS},
      {"number to string", ValueType::string(), true, ValueType::number(), ARGUMENT_MISFITS},
      {"literal to string", ValueType::string(), false, ValueType::string_literal("x"), ARGUMENT_FITS},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(type_matches_literal_kind(b.ctx(), c.param, c.nil_accepted, c.arg), c.grade) << c.what;
  }
}

TEST(CallQueries, AnnotatedCallReturnThroughTheLowering) {
  ContextBuilder b;
  auto fake = testing::install_fake_services(b.ctx());
  const annotations::AnnotationType t = annotations::AnnotationType::simple("T");
  // No lowering has been set on the fake yet, so the annotation yields no type at all.
  EXPECT_EQ(resolve_annotated_call_return(b.ctx(), t, {}, nullptr), std::nullopt);
  // The fake stays shared with the context, so functions set after the install still take effect
  // in the calls below.
  fake->lower = [](const annotations::AnnotationType&) { return ValueType::type_variable("T"); };
  fake->instantiate = [](const ValueType&) { return ValueType::number(); };
  // Without a call there is nothing to instantiate from, so T stays a variable even though an
  // instantiate function is set. With a call, T becomes number.
  EXPECT_EQ(resolve_annotated_call_return(b.ctx(), t, {}, nullptr), ValueType::type_variable("T"));
  const CallInputs call{ExprId(0), {}};
  EXPECT_EQ(resolve_annotated_call_return(b.ctx(), t, {}, &call), ValueType::number());
}

TEST(ResultStats, CountsAndOffsetIndexMerge) {
  ContextBuilder b;
  EXPECT_EQ(count_functions_with_docs(b.ctx()).functions, 0u);
  const SymbolIndex p = b.local("p", b.root());
  Function annotated;
  annotated.args = {p};
  annotated.param_annotations = {annotations::AnnotationType::simple("string")};
  b.function(annotated);
  Function placeholders;
  // A default annotation only fills the place of a parameter and states no type, unlike "string"
  // on the function above.
  placeholders.param_annotations = {annotations::AnnotationType{}};
  b.function(placeholders);
  const SymbolIndex any_nil = b.local("a", b.root());
  // Nothing but any and nil is known of this symbol, while the union given to r below also holds
  // string, a definite type.
  b.resolve(any_nil, 0, ValueType::union_of({ValueType::any(), ValueType::nil()}));
  const SymbolIndex resolved = b.local("r", b.root());
  b.resolve(resolved, 0, ValueType::union_unchecked({ValueType::any(), ValueType::string()}));
  b.local("untyped", b.root());
  b.ctx().classes.insert("Own", b.table());
  // The handle of "Hidden" points into the store, while "Own" has a table made in this context.
  b.ctx().classes.insert("Hidden", TableIndex::global(0));
  const FileStats stats = count_functions_with_docs(b.ctx());
  EXPECT_EQ(stats, (FileStats{2, 1, 1, 3, 1}));

  // The kept entry at 10 wins; among the build-time ones the first write to 20 does.
  b.ctx().name_versions.assign(10, 1);
  b.ctx().name_offset_versions.assign_if_absent(20, 6);
  b.ctx().name_offset_versions.assign_if_absent(10, 5);
  b.ctx().name_offset_versions.assign_if_absent(20, 8);
  // Going in, name_versions holds 10 with 1 and name_offset_versions holds 20 with 6 and 10 with
  // 5. Only offset 20 is missing from the first, so only it is taken over.
  merge_offset_index(b.ctx());
  OffsetVersionTable expected;
  expected.assign(10, 1);
  expected.assign(20, 6);
  EXPECT_EQ(b.ctx().name_versions, expected);
}

TEST(StoreRebase, DocumentationFromTheNewStoreHandlesMoved) {
  TestStoreBuilder old_store;
  Function stub;
  stub.doc = "old";
  // Handles into a store go by position. The new store below adds its function and its table in
  // the same order, so f and t name the matching entries in both.
  const FunctionIndex f = old_store.function(stub);
  FieldInfo described = field_of(ExprId::global(0));
  described.description = "old field";
  const TableIndex t = old_store.table(table_of({"T", {{"kept", described}}}));
  const StoreRef before = old_store.build();

  TestStoreBuilder new_store;
  stub.doc = "new";
  stub.see = {"elsewhere"};
  stub.param_descriptions = {"first"};
  new_store.function(stub);
  described.description = "new field";
  new_store.table(table_of({"T", {{"kept", described}}}));
  const StoreRef after = new_store.build();

  ContextBuilder b(before);
  // The context now has its own copy of the shared function, made while the old store was in
  // place, so a refresh has to update the copy too and not just swap the store.
  Function& copy = b.ctx().shared_function_copy(f);
  // A change made only in this file: it has to survive while doc, see and the parameter
  // descriptions are taken from the new store.
  copy.deprecated = true;
  // This overlay field has no description. The refresh finds "kept" in the table of the new store
  // and fills in the text from there.
  b.ctx().field_overlay[t].insert_or_assign("kept", field_of(ExprId(0)));
  FieldInfo local_only = field_of(ExprId(0));
  local_only.description = "mine";
  // The store table has no field of this name, so there is nothing to take over and the
  // description "mine" must stay.
  b.ctx().field_overlay[t].insert_or_assign("local_only", local_only);
  b.ctx().classes.insert("OwnClass", TableIndex(3));
  b.ctx().aliases.remove("Nothing");

  refresh_shared_function_types(b.ctx(), after);
  const Function& refreshed = b.ctx().function(f);
  EXPECT_EQ(refreshed.doc, "new");
  EXPECT_EQ(refreshed.see, std::vector<std::string>{"elsewhere"});
  EXPECT_TRUE(refreshed.deprecated);
  EXPECT_EQ(b.ctx().field_overlay[t].find("kept")->description, "new field");
  EXPECT_EQ(b.ctx().field_overlay[t].find("local_only")->description, "mine");
  // Each holder of a store reference in the context has to move together. One left behind would
  // look up handles in the old store.
  EXPECT_EQ(b.ctx().shared, after);
  EXPECT_EQ(b.ctx().classes.store(), after);
  EXPECT_EQ(b.ctx().aliases.store(), after);
  EXPECT_EQ(b.ctx().alias_string_literals.store(), after);
  EXPECT_EQ(*b.ctx().classes.get("OwnClass"), TableIndex(3));
  // The local variable is the last owner, which proves that nothing in the context still keeps the
  // old store alive.
  EXPECT_EQ(before.use_count(), 1);
}

TEST(TextForms, LongCommentBodiesAndXmlPaths) {
  struct Comment {
    const char* text;
    std::optional<std::string_view> body;
  };
  // The closing bracket needs as many equals signs as the opening one: in "--[==[ a ]] ]==]" the
  // inner "]]" belongs to the body, and "--[==[x]=]" never closes. "--[[]]" has an empty body,
  // which differs from no body. Texts that break off inside the opening bracket also answer none.
  for (const Comment& c : std::vector<Comment>{{"--[[body]]", "body"},
                                               {"--[==[ a ]] ]==]", " a ]] "},
                                               {"--[==[x]=]", std::nullopt},
                                               {"--[[]]", ""},
                                               {"-- plain", std::nullopt},
                                               {"--[", std::nullopt},
                                               {"--[==", std::nullopt},
                                               {"--[=[]]", std::nullopt},
                                               {"--[[x]", std::nullopt}}) {
    EXPECT_EQ(strip_comment_dashes_bracket(c.text), c.body) << c.text;
  }
  struct Path {
    const char* path;
    bool xml;
  };
  // The ending is compared without regard to case and has to be whole. A name that consists only
  // of ".xml" has no stem and does not count, while a trailing slash after the file name is
  // ignored.
  for (const Path& p : std::vector<Path>{{"Frame.XML", true}, {"ui/a.b.xml", true}, {".xml", false},
                                         {"a.xmls", false}, {"a.xm", false}, {"noext", false},
                                         {"dir/Frame.xml/", true}, {"a/..", false}, {"", false},
                                         {"ui\\Frame.Xml", true}}) {
    EXPECT_EQ(is_xml_file_path(p.path), p.xml) << p.path;
  }
}

TEST(TypeKeyText, ShortCanonicalTexts) {
  ContextBuilder b;
  TableInfo anonymous;
  anonymous.key_type = ValueType::string();
  anonymous.value_type = ValueType::number();
  const TableIndex a1 = b.table(anonymous);
  // The same contents as a1 under another index: both must give one text, so the index can't be
  // part of it.
  const TableIndex a2 = b.table(anonymous);
  const TableIndex cls = b.table(table_of({"Frame"}));
  const TableIndex self_ref = b.table();
  // The table has to exist before its value type can refer to it, hence the second step. Its text
  // would be endless, so the nesting is cut off and the innermost level prints question marks.
  b.ctx().table_mut(self_ref).value_type = ValueType::table(self_ref);
  core::FunctionShape sig;
  // The parameter names do not appear in the expected text, which is fun(number,string):boolean,
  // so signatures that differ only in names share a key.
  sig.params = {{"a", ValueType::number()}, {"b", ValueType::string()}};
  sig.returns = {ValueType::boolean()};
  struct Case {
    std::optional<ValueType> type;
    const char* text;
  };
  // A missing type prints as an underscore, also for the absent key type of the table that refers
  // to itself. The shape lists b before a but prints a first, so the order of declaration does not
  // change the key.
  const std::vector<Case> cases = {
      {std::nullopt, "_"},
      {ValueType::union_of({ValueType::string_literal("x"), ValueType::nil()}), "U(\"x\"|nil)"},
      {ValueType::table(a1), "T(string,number)"},
      {ValueType::table(a2), "T(string,number)"},
      {ValueType::table(cls), "Frame"},
      {ValueType::function_sig(sig), "fun(number,string):boolean"},
      {ValueType::intersection({ValueType::boolean_literal(true), ValueType::type_variable("T")}), "I(true&$T)"},
      {ValueType::key_of("Frame"), "keyof Frame"},
      {ValueType::secret(ValueType::case_insensitive(ValueType::number_literal("0x1"))), "secret<nocase<#0x1>>"},
      {ValueType::opaque_alias("Id", ValueType::number()), "@Id"},
      {ValueType::table_shape(core::TableShape::create({{"b", ValueType::thread()}, {"a", ValueType::userdata()}}, {})),
       "S({a:userdata,b:thread})"},
      {ValueType::table(self_ref), "T(_,T(_,T(_,T(_,T(_,T(_,T(_,T(_,T(?,?)))))))))"},
  };
  for (const Case& c : cases) EXPECT_EQ(type_key_text(b.ctx(), c.type, 0), c.text);

  EXPECT_EQ(simple_type_name(b.ctx(), ValueType::table(cls)), "Frame");
  // A table without a class name has no simple name, although type_key_text can describe it. The
  // bare table type on the next line does have one.
  EXPECT_EQ(simple_type_name(b.ctx(), ValueType::table(a1)), std::nullopt);
  EXPECT_EQ(simple_type_name(b.ctx(), ValueType::table()), "table");
  // Functions, literals and unions have no simple name, even where the base type of the literal
  // would have one.
  for (const ValueType& none : {ValueType::function(FunctionIndex(1)), ValueType::string_literal("s"),
                                ValueType::number_literal("1"), ValueType::union_of({ValueType::number(), ValueType::nil()})}) {
    EXPECT_EQ(simple_type_name(b.ctx(), none), std::nullopt) << core::to_debug_string(none);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis

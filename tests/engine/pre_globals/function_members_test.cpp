// Function members of the stub store: their functions, fields and owners, redeclarations as
// overloads or marks, replacing members, shared definitions and dropped members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declared_tables_run.hpp"

namespace orvane::engine::pre_globals {
namespace {

using annotations::AnnotationType;
using annotations::ExternalGlobal;
using annotations::ParamInfo;
using core::ValueType;
using testing::declare_class;
using testing::from_file;
using testing::method_of;
using testing::declared_param;
using testing::run_declared_tables;
using testing::table_global;

// For a function member, `types` holds the return types, so this overwrites any types set on `g`
// earlier; leaving out `returns` declares a function without return types.
ExternalGlobal with_signature(ExternalGlobal g, std::vector<ParamInfo> params,
                              std::vector<AnnotationType> returns = {}) {
  g.params = std::move(params);
  g.edit_rare().types = std::move(returns);
  return g;
}

TEST(FunctionMembers, RedeclarationsAddAnOverloadOrMarkTheArity) {
  // `first` and `again` are the parameters of two declarations of the same method, and only the
  // second can have return types. The two flags are the expected outcome; no row expects both,
  // since a redeclaration that adds an overload leaves no arity mark.
  struct Case {
    const char* name;
    std::vector<ParamInfo> first;
    std::vector<ParamInfo> again;
    std::vector<AnnotationType> again_returns;
    bool overload;
    bool arity_mismatch;
  };
  // A variadic nil return. Next to `any` it carries no type information, so the row that uses both
  // falls back to comparing parameters: one against two gives the arity mark instead of an
  // overload.
  const AnnotationType nothing_vararg = AnnotationType::var_args(AnnotationType::simple("nil"));
  const Case cases[] = {
      {"typed parameter", {declared_param("w", "number")}, {declared_param("w", "string", true)}, {}, true, false},
      {"typed return", {declared_param("w")}, {declared_param("w")}, {testing::type("string")}, true, false},
      {"any and nil returns say nothing", {declared_param("w")}, {declared_param("w"), declared_param("h")},
       {testing::type("any"), nothing_vararg}, false, true},
      {"untyped, same count", {declared_param("a")}, {declared_param("b")}, {}, false, false},
      {"untyped, variadic", {declared_param("a")}, {declared_param("a"), declared_param("...")}, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // List order matters: the first entry creates the function and the second is judged against
    // it. Neither has a source file, so the outcome rests on the signatures alone.
    const std::vector<ExternalGlobal> globals = {
        with_signature(method_of("Frame", {}, "SetSize"), c.first),
        with_signature(method_of("Frame", {}, "SetSize"), c.again, c.again_returns),
    };
    const testing::DeclaredRun run = run_declared_tables(globals, {declare_class("Frame")});
    // Whatever the outcome, the redeclaration joins the existing function; a second function would
    // need `may_redefine`, as the next test shows.
    EXPECT_EQ(run.store().functions.len(), 1u);
    const std::optional<FunctionIndex> f = run.function(run.class_id("Frame"), "SetSize");
    ASSERT_TRUE(f);
    const model::Function& function = run.function_at(*f);
    // Fatal on a mismatch, because `overloads.front()` is read below.
    ASSERT_EQ(function.overloads.size(), c.overload ? 1u : 0u);
    EXPECT_EQ(run.store().arity_mismatch_functions.contains(*f), c.arity_mismatch);
    // Only the "typed parameter" row gets in here. "typed return" adds an overload too, but its
    // parameter has no type, so there is no parameter type to compare.
    if (c.overload && !c.again.front().typ.is_simple("")) {
      // self first, then the parameter, admitting nil when optional.
      const core::ResolvedOverload& o = function.overloads.front();
      ASSERT_EQ(o.params.size(), 2u);
      EXPECT_EQ(o.params[0].name, "self");
      // The second declaration gives `w` as an optional string, which becomes string or nil; the
      // number of the first declaration does not leak into the overload.
      EXPECT_EQ(o.params[1].typ, ValueType::union_of({ValueType::string(), ValueType::nil()}));
    }
  }
}

TEST(FunctionMembers, ReplacingMembersPlaceholdersAndFieldsThatWin) {
  // Same name as the earlier `Hide` but from another file and flagged as replacing, so it must not
  // be folded into the first one as an overload or a mark.
  ExternalGlobal replace = from_file(method_of("Frame", {}, "Hide"), "b.lua", 20, 30);
  replace.may_redefine = true;
  // The ids checked below follow from this order: Show, Name, Hide, then the replacing Hide.
  // Inserting or moving an entry shifts them.
  const std::vector<ExternalGlobal> globals = {
      from_file(method_of("Frame", {}, "Show"), "a.lua", 1, 5),
      from_file(method_of("Frame", {}, "Name"), "a.lua", 6, 9),
      from_file(method_of("Frame", {}, "Hide"), "a.lua", 10, 15),
      replace,
  };
  const testing::DeclaredRun run =
      run_declared_tables(globals, {declare_class("Frame", {}, {{"Show", "function"}, {"Name", "string"}})});
  const TableIndex frame = run.class_id("Frame");
  // The members' functions are the last four, in list order.
  const std::uint64_t first = run.store().functions.len() - 4;
  // Counting back from the end keeps the ids right even if registering the class fields has
  // already added functions of its own.
  const FunctionIndex show = FunctionIndex::global(first);
  const FunctionIndex name = FunctionIndex::global(first + 1);
  const FunctionIndex hide = FunctionIndex::global(first + 2);
  const FunctionIndex hide_again = FunctionIndex::global(first + 3);

  // A declared `function` field is only a placeholder; a real field wins, but the function
  // keeps its location, qualified name and owner.
  EXPECT_EQ(run.function(frame, "Show"), show);
  // The field exists but its expression is not a function literal, so the reader gives none; the
  // function itself is still in the store under `name`.
  EXPECT_FALSE(run.function(frame, "Name"));
  EXPECT_EQ(run.field(frame, "Name")->ty, ValueType::string());
  EXPECT_EQ(run.store().function_locations.get(name)->start, 6u);
  EXPECT_EQ(run.store().qualified_function_names.at(name), "Frame:Name");
  EXPECT_EQ(run.store().function_owners.at(name), (model::FunctionOwner{frame, "Name"}));
  // The location recorded for the field is that of the function (6 to 9 in a.lua), although the
  // field keeps its declared string type.
  EXPECT_EQ(run.store().field_locations.get(frame)->at("Name").start, 6u);

  // A replacing redeclaration makes a new function that takes the field.
  EXPECT_EQ(run.function(frame, "Hide"), hide_again);
  EXPECT_TRUE(run.function_at(hide).overloads.empty());
  // Only the flagged redeclaration is listed. `show` also took over a field, but that one was a
  // mere placeholder and does not count as replaced.
  EXPECT_EQ(run.builder.field_replacing_functions, (model::IdSet<FunctionIndex>{hide_again}));
  EXPECT_EQ(run.store().field_locations.get(frame)->at("Hide").path, "b.lua");
}

TEST(FunctionMembers, SharedDefinitionsAndDroppedMembers) {
  // Each call yields the same name, file and range (40 to 60) under a different root, so the
  // members describe one definition reached through several owners.
  auto shared = [](std::string root) {
    ExternalGlobal g = from_file(method_of(std::move(root), {}, "Run", false), "mixin.lua", 40, 60);
    g.via_alias = true;
    return g;
  };
  ExternalGlobal shared_below = shared("Loose");
  // Only the path changes; the location and `via_alias` stay, which makes this the flagged member
  // below a root that is not declared anywhere.
  shared_below.kind = annotations::global_kind::Method{{"x"}, "Run", false};
  ExternalGlobal in_body = method_of("Local", {"y"}, "Go");
  in_body.in_function_body = true;
  // Two functions result from these six members: the `Run` shared by A and B, and the `Go` of
  // Other. Those of Loose, Local and Frame add none.
  const std::vector<ExternalGlobal> globals = {
      table_global("A"),
      table_global("B"),
      shared("A"),
      shared("B"),
      shared_below,
      in_body,
      method_of("Other", {"z"}, "Go"),
      method_of("Frame", {"n"}, "Go"),
  };
  const testing::DeclaredRun run = run_declared_tables(globals, {declare_class("Frame", {}, {{"n", "number"}})});
  // One function for the definition, one literal and field per owner.
  const std::optional<FunctionIndex> a = run.function(run.global_id("A"), "Run");
  ASSERT_TRUE(a);
  EXPECT_EQ(run.function(run.global_id("B"), "Run"), a);
  // The owners share the function but not the expression, so each field has a literal of its own
  // that refers to the same function.
  EXPECT_NE(run.field(run.global_id("A"), "Run")->value_expr, run.field(run.global_id("B"), "Run")->value_expr);
  EXPECT_EQ(run.store().functions.len(), 2u);
  // Below an unknown root, flagged members are dropped and the others land on the root itself.
  EXPECT_TRUE(run.table(run.class_id("Loose")).fields.empty());
  // The root is still registered as a class although its only member was dropped, which is why the
  // lookup finds a table and that table is empty.
  EXPECT_TRUE(run.table(run.class_id("Local")).fields.empty());
  EXPECT_TRUE(run.function(run.class_id("Other"), "Go"));
  // A path through a number cannot be walked.
  EXPECT_FALSE(run.field(run.class_id("Frame"), "Go"));
  // The failed walk must leave the field it stopped at as it was, neither turned into a table nor
  // retyped.
  EXPECT_EQ(run.field(run.class_id("Frame"), "n")->ty, ValueType::number());
}

TEST(FunctionMembers, RecordsOfNewFunctions) {
  // The three members differ in what they record: this one has a source path, a name range, a
  // return flag and an untyped variadic; the next has a named parameter without a type; the last
  // has no source path at all.
  ExternalGlobal located = from_file(method_of("Frame", {}, "Make"), "frame.lua", 100, 180);
  located.name_start = 110;
  located.name_end = 114;
  located.some_return_has_value = true;
  located.constructor = true;
  located.params = {declared_param("...")};
  ExternalGlobal untyped = from_file(method_of("__addon_ns__", {"Sub"}, "Run", false), "ns.lua", 1, 2);
  untyped.params = {declared_param("...", "any"), declared_param("x", "number"), declared_param("y")};
  ExternalGlobal unlocated = method_of("Frame", {}, "Plain");
  unlocated.some_return_has_value = true;
  unlocated.params = {declared_param("y")};
  const testing::DeclaredRun run =
      run_declared_tables({located, untyped, unlocated}, {declare_class("Frame")});
  const model::PreResolvedGlobals& store = run.store();
  const TableIndex frame = run.class_id("Frame");
  const FunctionIndex make = *run.function(frame, "Make");
  // The path below the namespace gets a table of its own, so `Run` is looked up in `Sub` and not
  // in the namespace table.
  const FunctionIndex ns_run = *run.function(*run.walk(*store.addon_table_idx, {"Sub"}), "Run");
  const FunctionIndex plain = *run.function(frame, "Plain");

  const core::ExternalLocation& at = *store.function_locations.get(make);
  EXPECT_EQ(std::tie(at.path, at.start, at.end, at.name_start, at.name_end),
            std::make_tuple(std::string("frame.lua"), 100u, 180u, 110u, 114u));
  // `plain` sets `some_return_has_value` as well, but without a source path it is not recorded.
  EXPECT_EQ(store.marked_functions, (model::IdSet<FunctionIndex>{make}));
  // `y` has no type in `ns_run`. An untyped variadic alone is not enough, as `make` shows, and
  // `plain` has an untyped `y` but no source path.
  EXPECT_EQ(store.untyped_param_functions, (model::IdSet<FunctionIndex>{ns_run}));
  // A method is joined with a colon and a plain function with a dot. The namespace root is left
  // out of the name, so `Sub.Run` starts at the first path segment.
  EXPECT_EQ(store.qualified_function_names.at(make), "Frame:Make");
  EXPECT_EQ(store.qualified_function_names.at(ns_run), "Sub.Run");
  // Without a source path a function gets none of the records, only its field.
  EXPECT_FALSE(store.function_locations.get(plain));
  EXPECT_FALSE(store.qualified_function_names.contains(plain));
  EXPECT_FALSE(store.function_owners.contains(plain));
  // A constructor marks its function and names itself on the owner.
  EXPECT_TRUE(run.function_at(make).constructor);
  EXPECT_TRUE(run.table(frame).declared_name_set.contains("Make"));
  EXPECT_FALSE(run.function_at(plain).constructor);
}

TEST(FunctionMembers, VisibilityOfMembersBelowAPath) {
  annotations::ClassDeclaration frame = declare_class("Frame");
  // The accessor is keyed by the path field, not by the function: `Go` below `inner` becomes
  // private although the member sets no visibility itself.
  frame.accessors = {{"inner", annotations::VISIBILITY_PRIVATE}};
  annotations::ClassDeclaration base = declare_class("Base");
  base.accessors = {{"widget", annotations::VISIBILITY_PROTECTED}};
  // Panel has no accessor; it only leads to Widget through its typed field. Widget has none either
  // and must get the protected one from Base.
  const std::vector<annotations::ClassDeclaration> classes = {
      frame, base, declare_class("Widget", {"Base"}), declare_class("Panel", {}, {{"widget", "Widget"}})};
  ExternalGlobal own = method_of("T", {"a"}, "Go");
  own.visibility = annotations::VISIBILITY_PRIVATE;
  const std::vector<ExternalGlobal> globals = {
      table_global("T"),
      method_of("Frame", {"inner"}, "Go"),
      method_of("Panel", {"widget"}, "Show"),
      own,
      method_of("T", {"b"}, "Go"),
  };
  const testing::DeclaredRun run = run_declared_tables(globals, classes);
  // The owner's own accessor of a path field.
  EXPECT_EQ(run.field(run.class_id("Frame"), "Go")->visibility, model::VISIBILITY_PRIVATE);
  // The path walks into an instance of Widget, whose parent's accessor gives it.
  const std::optional<TableIndex> widget = run.walk(run.class_id("Panel"), {"widget"});
  ASSERT_TRUE(widget);
  EXPECT_EQ(run.table(*widget).name, "Widget");
  // The accessor is found under the path segment `widget` by way of the parent of the class that
  // the segment leads to.
  EXPECT_EQ(run.field(*widget, "Show")->visibility, model::VISIBILITY_PROTECTED);
  // Otherwise the member's own.
  EXPECT_EQ(run.field(*run.walk(run.global_id("T"), {"a"}), "Go")->visibility, model::VISIBILITY_PRIVATE);
  // With neither an accessor nor a visibility of its own, the member is public.
  EXPECT_EQ(run.field(*run.walk(run.global_id("T"), {"b"}), "Go")->visibility, model::VISIBILITY_PUBLIC);
}

TEST(FunctionMembers, MembersBelowACallResultWalkFromTheClass) {
  // `db` is assigned from a call while `cache` is assigned nowhere; that is the only difference
  // between the two `Get` members.
  const std::vector<ExternalGlobal> globals = {
      testing::field_member("Addon", {}, "db", testing::call_value()),
      method_of("Addon", {"db"}, "Get"),
      method_of("Addon", {"cache"}, "Get"),
  };
  const testing::DeclaredRun run = run_declared_tables(globals, {declare_class("Addon")});
  const TableIndex addon = run.class_id("Addon");
  // The entry pairs the owning table with the field name, and `cache` must not appear in it.
  EXPECT_EQ(run.builder.call_rooted_members, (DeclaredFieldSet{{addon, "db"}}));
  EXPECT_TRUE(run.function(*run.walk(addon, {"db"}), "Get"));
  // Without the call the root is not known and the member lands on the class itself.
  EXPECT_FALSE(run.field(addon, "cache"));
  EXPECT_TRUE(run.function(addon, "Get"));
}

}  // namespace
}  // namespace orvane::engine::pre_globals

// The member pass of the workspace layer: new functions and their records, overloads and
// matches of functions already there, `---@meta` redefinitions of stub functions, late
// members sharing one function, the add-on namespace's methods, members that find no owner,
// visibility and constructors; the stub store stays as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/name_paths.hpp"
#include "engine/pre_globals/declared_tables_run.hpp"
#include "engine/pre_globals/store_pair.hpp"
#include "engine/pre_globals/table_fields.hpp"
#include "engine/pre_globals/workspace/workspace_members.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::pre_globals::workspace {
namespace {

using annotations::ClassDeclaration;
using annotations::ExternalGlobal;
using annotations::ParamInfo;
using core::ValueType;
using testing::declared_param;
using testing::from_file;
using testing::method_of;

// Takes the declaration by value, so a shared one such as `first` can be wrapped again without
// changing it. The default list gives `x` a type, which is what makes the declaration annotated
// here: the same declaration with a bare `declared_param("x")`, or with no parameters at all,
// counts as unannotated in the tests below.
ExternalGlobal members_typed(ExternalGlobal g, std::vector<ParamInfo> params = {declared_param("x", "number")}) {
  g.params = std::move(params);
  return g;
}
ExternalGlobal members_meta(ExternalGlobal g) {
  g.meta_file = true;
  return g;
}
// `via_alias` is the mark of a late member: `run(false)` leaves such a declaration out and
// `run(true)` places it. The flag changes when a member is handled and also where it may land,
// since a late member whose class path is undeclared is skipped instead of falling back to the
// class.
ExternalGlobal members_late(ExternalGlobal g) {
  g.via_alias = true;
  return g;
}

// The stub store under every layer: class Frame whose `Show` is a stub function with a
// location, class Plain whose `Hide` is a stub function without one, an anonymous stub
// table holding a number `n` (the layer's global `Lib`) and class Panel whose `sub` is a
// declared `table` placeholder.
struct MembersStub {
  // Kept as a field so that the same store can be built a second time after a run;
  // `expect_stub_unchanged` compares that second build with the one the layer was put over.
  analysis::testing::TestStoreBuilder builder;
  FunctionIndex show;
  FunctionIndex hide;
  TableIndex frame;
  TableIndex plain;
  TableIndex lib;
  TableIndex panel;

  MembersStub() {
    // `show` is made before `hide`, so `hide` has the higher index. The end of the stub range set
    // at the bottom of this constructor depends on that order: a stub function added after `hide`
    // would fall outside the range unless the end is moved as well.
    show = builder.function();
    hide = builder.function();
    model::TableInfo frame_info;
    frame_info.fields.insert_or_assign("Show", testing::valued(builder, model::Expr::FunctionLiteral{show}));
    frame = builder.class_table("Frame", std::move(frame_info));
    model::TableInfo plain_info;
    plain_info.fields.insert_or_assign("Hide", testing::valued(builder, model::Expr::FunctionLiteral{hide}));
    plain = builder.class_table("Plain", std::move(plain_info));
    model::TableInfo lib_info;
    lib_info.fields.insert_or_assign("n", testing::constant_field(builder, ValueType::number()));
    lib = builder.table(std::move(lib_info));
    model::TableInfo panel_info;
    // The value is a constant of the bare `table` type with no table index behind it, so there is
    // no table to put a member into until the pass supplies one. `Lib.n` differs: its value is a
    // number, and a path through it is refused.
    panel_info.fields.insert_or_assign("sub", testing::valued(builder, model::Expr::Constant{ValueType::table()},
                                                              ValueType::table()));
    panel = builder.class_table("Panel", std::move(panel_info));
    // `Show` alone gets a location. The path `Interface/Frame.lua` is what the `---@meta` test
    // later looks for as the pending site of the function that replaces it, while `Hide` covers
    // the replacement that has no site to hand on.
    core::ExternalLocation at = analysis::testing::location("Interface/Frame.lua");
    at.start = 10;
    at.end = 20;
    builder.fields().function_locations.get_mut_copy(show) = at;
    // An exclusive end: one past the position of `hide`, so both stub functions lie below it and
    // functions the layer adds lie at or above it.
    builder.fields().stub_functions_end = hide.position() + 1;
  }
};

// One layer over the stub store with the member context of the table pass made by hand:
// declarations in scan order, `Lib` and `Addon` (a workspace table) as global tables and
// the add-on namespace table `Ns`.
struct MembersRun {
  // The first three fields depend on each other in this order: `base` is built from the stub's
  // builder and `layer` is cloned from `base`. Members are initialised in the order they are
  // declared here, whatever order the initialiser list has, so moving one of them would read an
  // object that does not exist yet.
  MembersStub stub;
  model::PreResolvedGlobals base;
  WorkspaceBuilder layer;
  std::vector<ExternalGlobal> globals;
  std::vector<ClassDeclaration> classes;
  BuildContext context;
  MemberContext members;
  TableIndex addon;
  TableIndex ns;

  explicit MembersRun(std::vector<ExternalGlobal> declarations, std::vector<ClassDeclaration> declared = {})
      : base(stub.builder.build_value()),
        layer(clone_stub_store(base, false)),
        globals(std::move(declarations)),
        classes(std::move(declared)) {
    // Reads the fields, since the constructor's parameters of similar content have been moved from
    // by now. The context must exist before the member context below takes a pointer into it.
    context = build_context(globals, classes);
    // Both orders list every declaration, early or late alike. Separating them is left to the
    // pass, so a test that runs both halves also checks that neither half takes a declaration
    // belonging to the other.
    for (std::size_t i = 0; i < globals.size(); ++i) {
      members.member_order.push_back(i);
      members.late_member_order.push_back(i);
    }
    for (const ClassDeclaration& c : classes) members.class_parents.insert(c.name, c.parents);
    // Points into this object's own `context`. A copied or moved `MembersRun` would still point
    // into the object it came from, so the tests construct each one in place and keep it there.
    members.class_field_pairs = &context.declared_field_pairs;
    layer.global_tables.insert_or_assign("Lib", stub.lib);
    // `Addon` and the namespace table are pushed onto the layer and are not stub tables. They are
    // the two extra tables that a run which places nothing still shows over the base, and writing
    // to them makes no copy of a stub record.
    addon = push_table(layer.tables, {});
    layer.global_tables.insert_or_assign("Addon", addon);
    ns = push_table(layer.tables, {});
    layer.global_tables.insert_or_assign(std::string(annotations::ADDON_NS_ROOT), ns);
    // The namespace table is known to the layer twice, by its root name in `global_tables` and by
    // this index. Both have to name the same table; `Addon` is an ordinary global table in spite
    // of its name.
    layer.addon_table_idx = ns;
  }

  void run(bool late_run) { attach_workspace_members(layer, globals, context, members, late_run); }
  // The early half has to come first: late members are placed on top of what it left. Tests that
  // look at the state between the halves call `run` themselves.
  void run_both() {
    run(false);
    run(true);
  }

  const model::TableInfo& table(TableIndex id) const { return table_at(layer.tables, id); }
  // Looks through the layer, so a stub table the layer has copied shows its new fields and an
  // untouched one shows the stub's. Gives null when the table has no such field; several callers
  // dereference the result directly and so rely on the pass having made it.
  const model::FieldInfo* field(TableIndex owner, std::string_view name) const {
    return table(owner).fields.find(name);
  }
  // Follows the field to its value expression and accepts nothing but a function literal. A
  // missing field, a missing expression and a value of another kind all come back as `nullopt`, so
  // tests that must know the field itself is absent ask `field` instead.
  std::optional<FunctionIndex> function(TableIndex owner, std::string_view name) const {
    const model::FieldInfo* f = field(owner, name);
    const model::Expr* e = f ? store_expr(layer.exprs, f->value_expr) : nullptr;
    const auto* literal = e ? e->as<model::Expr::FunctionLiteral>() : nullptr;
    return literal ? std::optional<FunctionIndex>(literal->function) : std::nullopt;
  }
  const model::Function& function_at(FunctionIndex id) const { return layer.functions.get(id.position()); }
  // The type of the function's first parameter symbol.
  std::optional<ValueType> first_param_type(FunctionIndex id) const {
    // For a method the first parameter is `self`, so this gives the type of the owner. `nullopt`
    // has two meanings, a function without parameters and a first parameter without a type; the
    // tests for call results expect the second.
    const model::Function& f = function_at(id);
    if (f.args.empty()) return std::nullopt;
    return layer.symbols.get(f.args.front().position()).versions.front().resolved;
  }
  // The layer's length counts the base functions too, so the difference is what the runs added. It
  // also counts functions no field points to, which is how a redefinition that leaves the field
  // alone is noticed.
  std::uint64_t new_functions() const { return layer.functions.len() - base.functions.len(); }
  void expect_stub_unchanged() const { testing::expect_same_store(base, stub.builder.build_value()); }
};

// The runs' set of met (owner, member) pairs compares texts, never addresses or where the
// bytes split, and keeps every pair through its growth.
TEST(WorkspaceMembers, MetPairsCompareByTextThroughGrowth) {
  // Starts with one pair and asks for it again through an equal string in other storage. `insert`
  // returns true when the pair is new and false when it was there, so the second call shows that
  // the address plays no part.
  MemberContext context;
  const std::string owner = "Frame";
  const std::string copy = owner;  // equal text at another address
  EXPECT_TRUE(context.attached_pairs.insert(hashed_name_pair(owner, "Show")));
  EXPECT_FALSE(context.attached_pairs.insert(hashed_name_pair(copy, "Show")));
  struct Case {
    std::string_view first;
    std::string_view second;
  };
  // These are the near misses of `Frame` and `Show`: the same nine letters split elsewhere
  // (`FrameS` + `how`), the halves swapped, and all the text on one side. The pair of two empty
  // texts is a valid entry like the others and must not be taken for a free slot.
  for (const Case& c : {Case{"FrameS", "how"}, Case{"Show", "Frame"}, Case{"", "FrameShow"}, Case{"FrameShow", ""},
                        Case{"", ""}}) {
    EXPECT_FALSE(context.attached_pairs.contains(hashed_name_pair(c.first, c.second))) << c.first << "|" << c.second;
    EXPECT_TRUE(context.attached_pairs.insert(hashed_name_pair(c.first, c.second))) << c.first << "|" << c.second;
  }
  std::vector<std::string> members;
  for (int i = 0; i < 1000; ++i) members.push_back("m" + std::to_string(i));
  for (const std::string& m : members) EXPECT_TRUE(context.attached_pairs.insert(hashed_name_pair(copy, m)));
  // One pair from the start, five from the cases and a thousand `m0` to `m999` make 1006. The
  // refused duplicate of `Frame` and `Show` adds nothing to the count.
  EXPECT_EQ(context.attached_pairs.size(), 1006u);
  // Asks through `owner` although the pairs went in through `copy`, so after growth the match
  // still has to come from the text. The last line then checks that the oldest entry survived the
  // same growth.
  for (const std::string& m : members) EXPECT_FALSE(context.attached_pairs.insert(hashed_name_pair(owner, m)));
  EXPECT_TRUE(context.attached_pairs.contains(hashed_name_pair(owner, "Show")));
}

// Pairs whose hashes agree, wholly or in the slot bits alone, stay apart by their texts, and a
// set reserved short of its pairs grows past the reservation keeping each one.
TEST(WorkspaceMembers, MetPairsWithCollidingHashes) {
  MetPairSet set;
  // A set that has never been given room must answer a lookup with false; this runs before
  // `reserve` on purpose.
  EXPECT_FALSE(set.contains(hashed_name_pair("Frame", "Show")));
  set.reserve(2);
  // The hashes are written by hand to force collisions that real names would rarely give. Three
  // entries share hash 7 in full, the fourth repeats the texts of the first with bit 32 also set,
  // and the fifth hashes to 8. The shift by 32 needs a 64-bit `std::size_t`.
  const std::vector<HashedNamePair> pairs = {
      {{"A", "x"}, 7},                        // one full hash for three texts
      {{"B", "x"}, 7},
      {{"A", "y"}, 7},
      {{"A", "x"}, 7 + (std::size_t{1} << 32)},  // same slot bits, another upper half
      {{"C", "z"}, 8},                        // the next slot, taken by the probe run above
  };
  for (const HashedNamePair& p : pairs) {
    EXPECT_FALSE(set.contains(p)) << p.texts.first << p.texts.second << p.hash;
    EXPECT_TRUE(set.insert(p)) << p.texts.first << p.texts.second << p.hash;
  }
  // The hashes run 7, 23, 39 and so on up to 631, so their low four bits are the same and they
  // crowd into one region while the table is small. The texts are equal in all forty, yet each
  // counts as new: the full hash is part of the comparison, and equal texts must therefore be
  // given equal hashes by the caller.
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(set.insert({{"D", "m"}, static_cast<std::size_t>(i) * 16 + 7}));
  EXPECT_EQ(set.size(), pairs.size() + 40);
  for (const HashedNamePair& p : pairs) {
    EXPECT_TRUE(set.contains(p)) << p.texts.first << p.texts.second << p.hash;
    EXPECT_FALSE(set.insert(p)) << p.texts.first << p.texts.second << p.hash;
  }
  // `B` and `y` both occur under hash 7, but in different pairs. Finding them here would mean the
  // halves were compared apart from each other.
  EXPECT_FALSE(set.contains({{"B", "y"}, 7}));
  EXPECT_EQ(set.size(), pairs.size() + 40);
}

TEST(WorkspaceMembers, NewFunctionsMethodsAndDottedFunctions) {
  // The inputs come first and the expected records after them. `exception_pairs` names fields that
  // hold a call result, as root and field; `qualified` is the expected display name, and the three
  // flags tell whether `self` has the owner's type, whether a parameter lacks a type and whether
  // the function joins the namespace methods.
  struct Case {
    const char* name;
    std::string root;
    std::vector<std::string> path;
    bool is_method;
    std::vector<ParamInfo> params;
    std::vector<std::pair<std::string, std::string>> exception_pairs;
    const char* qualified;
    bool self_typed;
    bool untyped_params;
    bool namespace_method;
  };
  // The display name joins root and path with dots and puts a colon before a method: `Addon`,
  // `made` and `Run` give `Addon.made:Run`. The namespace root is dropped, leaving `Run`. A lone
  // untyped `...` does not count as an untyped parameter, whereas the untyped `self` below a call
  // result does, even though `x` has a type.
  const Case cases[] = {
      {"method", "Addon", {}, true, {declared_param("x", "number")}, {}, "Addon:Run", true, false, false},
      {"dotted function", "Addon", {}, false, {declared_param("x", "number")}, {}, "Addon.Run", false, false, false},
      {"untyped parameter", "Addon", {}, false, {declared_param("x", "number"), declared_param("y")}, {},
       "Addon.Run", false, true, false},
      {"untyped vararg only", "Addon", {}, false, {declared_param("x", "number"), declared_param("...")}, {},
       "Addon.Run", false, false, false},
      {"method below a call result", "Addon", {"made"}, true, {declared_param("x", "number")}, {{"Addon", "made"}},
       "Addon.made:Run", false, true, false},
      {"add-on namespace method", std::string(annotations::ADDON_NS_ROOT), {}, true,
       {declared_param("x", "number")}, {}, "Run", true, false, true},
      {"add-on namespace function", std::string(annotations::ADDON_NS_ROOT), {}, false,
       {declared_param("x", "number")}, {}, "Run", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExternalGlobal g =
        members_typed(from_file(method_of(c.root, c.path, "Run", c.is_method), "a.lua", 30, 60), c.params);
    g.some_return_has_value = true;
    // The name range 40 to 43 lies inside the definition range 30 to 60 and uses other numbers, so
    // a location record that mixed up the two pairs would fail the comparison below.
    g.name_start = 40;
    g.name_end = 43;
    MembersRun run({g});
    // Has to be in the member context before the run, as the pass reads there which fields hold
    // call results.
    for (const auto& [root, field] : c.exception_pairs) run.members.exception_pairs.insert(NamePair{root, field});
    run.run_both();

    const TableIndex root_table = c.root == "Addon" ? run.addon : run.ns;
    // With an empty path the root table is the owner. Otherwise the pass has to create the table
    // behind the first segment, and the owner is read back from that field. Paths longer than one
    // segment are not followed here, so a case with a deeper path would need a longer walk.
    const std::optional<TableIndex> owner =
        c.path.empty() ? std::optional<TableIndex>(root_table)
                       : constant_table(run.layer.exprs, run.field(root_table, c.path.front())->value_expr);
    ASSERT_TRUE(owner);
    const std::optional<FunctionIndex> f = run.function(*owner, "Run");
    ASSERT_TRUE(f);
    EXPECT_EQ(run.new_functions(), 1u);
    EXPECT_EQ(run.layer.function_names.at(*f), c.qualified);
    EXPECT_EQ(run.layer.function_owners.at(*f), (model::FunctionOwner{*owner, "Run"}));
    const core::ExternalLocation& at = *run.layer.function_locations.get(*f);
    EXPECT_EQ(std::tie(at.path, at.start, at.end, at.name_start, at.name_end),
              std::make_tuple(std::string("a.lua"), 30u, 60u, 40u, 43u));
    EXPECT_EQ(run.layer.field_locations.get(*owner)->at("Run").start, 30u);
    EXPECT_TRUE(run.layer.marked_functions.contains(*f));
    EXPECT_EQ(run.layer.untyped_param_functions.contains(*f), c.untyped_params);
    if (c.is_method) {
      EXPECT_EQ(run.first_param_type(*f), c.self_typed ? std::optional(ValueType::table(*owner)) : std::nullopt);
    }
    // Being on the namespace table is not enough: the dotted namespace function is expected to
    // leave this list empty, and so is a method on `Addon`.
    EXPECT_EQ(run.layer.addon_namespace_methods,
              c.namespace_method ? std::vector<FunctionIndex>{*f} : std::vector<FunctionIndex>{});
    // A call result's field is marked as the member's owner path.
    EXPECT_EQ(run.layer.table_field_marks.contains({root_table, "made"}), !c.exception_pairs.empty());
    run.expect_stub_unchanged();
  }
}

TEST(WorkspaceMembers, MemberOnAStubTableIsACopyInTheLayer) {
  // One member goes straight onto a stub class. The other goes below a stub table through `util`,
  // a field that does not exist yet, so that case also adds a new table under the copied one.
  MembersRun run({
      members_typed(from_file(method_of("Frame", {}, "Resize"), "frame.lua", 1, 9)),
      members_typed(from_file(method_of("Lib", {"util"}, "Pack", false), "lib.lua", 1, 9)),
  });
  run.run_both();
  const std::optional<FunctionIndex> resize = run.function(run.stub.frame, "Resize");
  ASSERT_TRUE(resize);
  // `self` has the index the stub gave `Frame`. Copying a table into the layer keeps its index, so
  // references held elsewhere still lead to the table, now with the added member; the stub's own
  // `Show` is still on it too.
  EXPECT_EQ(run.first_param_type(*resize), ValueType::table(run.stub.frame));
  EXPECT_EQ(run.function(run.stub.frame, "Show"), run.stub.show);
  const std::optional<TableIndex> util = constant_table(run.layer.exprs, run.field(run.stub.lib, "util")->value_expr);
  ASSERT_TRUE(util);
  EXPECT_TRUE(run.function(*util, "Pack"));
  // The layer holds copies of the stub tables; the stub store reads its old records.
  EXPECT_TRUE(run.layer.tables.is_overridden(run.stub.frame.position()));
  EXPECT_TRUE(run.layer.tables.is_overridden(run.stub.lib.position()));
  EXPECT_FALSE(table_at(run.base.tables, run.stub.frame).fields.contains("Resize"));
  EXPECT_FALSE(table_at(run.base.tables, run.stub.lib).fields.contains("util"));
  EXPECT_FALSE(run.base.field_locations.get(run.stub.frame));
  run.expect_stub_unchanged();
}

TEST(WorkspaceMembers, ExistingFunctionOfTheSameName) {
  // These declarations all name `Addon:Run` and differ in file, parameters and flags. The first
  // definition is in `a.lua` and the later ones are in `b.lua`, so the path alone tells at the end
  // which declaration owns the field.
  ExternalGlobal bare = from_file(method_of("Addon", {}, "Run"), "b.lua", 70, 80);
  bare.params = {declared_param("x")};
  ExternalGlobal bare_other_count = bare;
  bare_other_count.params = {declared_param("x"), declared_param("y")};
  ExternalGlobal redefining = members_typed(from_file(method_of("Addon", {}, "Run"), "b.lua", 70, 80));
  redefining.may_redefine = true;
  const ExternalGlobal first = members_typed(from_file(method_of("Addon", {}, "Run"), "a.lua", 1, 9));
  const ExternalGlobal again = members_typed(from_file(method_of("Addon", {}, "Run"), "b.lua", 70, 80));
  const ExternalGlobal again_string =
      members_typed(from_file(method_of("Addon", {}, "Run"), "b.lua", 70, 80), {declared_param("x", "string")});

  // `functions` counts what the layer gained, `overloads` what was attached to the function behind
  // `Addon.Run`, and `matched` whether an unannotated definition was tied to it. At most one of
  // these changes for a second declaration in the cases below.
  struct Case {
    const char* name;
    std::vector<ExternalGlobal> globals;
    std::uint64_t functions;
    std::size_t overloads;
    bool matched;
  };
  // After an annotated first definition, an annotated one with a `string` parameter becomes an
  // overload, one bare parameter matches the declared one, and two bare parameters do neither.
  // When the first is a `---@meta` declaration the second leaves no trace. Redefining gives two
  // functions, but the field still leads to the first.
  const Case cases[] = {
      {"annotated again: an overload", {first, again_string}, 1, 1, false},
      {"after a ---@meta declaration nothing is added", {members_meta(first), again}, 1, 0, false},
      {"unannotated with matching parameters: a match", {first, bare}, 1, 0, true},
      {"unannotated with other parameters", {first, bare_other_count}, 1, 0, false},
      {"unannotated alone creates nothing", {bare}, 0, 0, false},
      {"redefining: a new function, the field stays", {first, redefining}, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MembersRun run(c.globals);
    run.run_both();
    EXPECT_EQ(run.new_functions(), c.functions);
    const std::optional<FunctionIndex> f = run.function(run.addon, "Run");
    // The bare definition on its own leaves no field after the two runs, so there is no function
    // to examine. It gets one in the separate step that the next test covers.
    if (c.functions == 0) {
      EXPECT_FALSE(f);
      continue;
    }
    ASSERT_TRUE(f);
    EXPECT_EQ(run.function_at(*f).overloads.size(), c.overloads);
    EXPECT_EQ(run.layer.matched_functions.contains(*f), c.matched);
    // The field and its location stay the first declaration's.
    EXPECT_EQ(run.layer.function_locations.get(*f)->path, "a.lua");
    EXPECT_EQ(run.layer.field_locations.get(run.addon)->at("Run").path, "a.lua");
  }
}

// Unannotated members the runs left out get a function once both runs are done, unless a
// declaration of the pair, or any field of the name, is there by then.
TEST(WorkspaceMembers, BareMembersPlacedAfterBothRuns) {
  // The variants share one name so that they compete for `Addon.Run`. `bare_late` is copied from
  // `bare` after its fields are set and so differs in lateness alone, while `bare_unlocated` skips
  // `from_file` and has no place to record.
  ExternalGlobal bare = from_file(method_of("Addon", {}, "Run"), "b.lua", 70, 80);
  bare.params = {declared_param("x")};
  bare.some_return_has_value = true;
  ExternalGlobal bare_elsewhere = from_file(method_of("Addon", {}, "Run"), "c.lua", 5, 9);
  ExternalGlobal bare_unlocated = method_of("Addon", {}, "Run");
  ExternalGlobal bare_late = members_late(bare);
  const ExternalGlobal annotated = members_typed(from_file(method_of("Addon", {}, "Run"), "a.lua", 1, 9));
  // `Lib` already has `n` as a number. The step must leave that field alone although its value is
  // not a function.
  ExternalGlobal on_lib = from_file(method_of("Lib", {}, "n"), "b.lua", 70, 80);

  struct Case {
    const char* name;
    std::vector<ExternalGlobal> globals;
    std::uint64_t functions;
    const char* location;  // of the function behind Addon.Run; none when there is none
  };
  const Case cases[] = {
      {"alone: a function at its definition", {bare}, 1, "b.lua"},
      {"late alone: the same", {bare_late}, 1, "b.lua"},
      {"two files: the first one's", {bare, bare_elsewhere}, 1, "b.lua"},
      {"an annotated definition after it wins", {bare, annotated}, 1, "a.lua"},
      {"an annotated definition before it wins", {annotated, bare}, 1, "a.lua"},
      {"without a file: nothing", {bare_unlocated}, 0, nullptr},
      {"a field of the name stays", {on_lib}, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MembersRun run(c.globals);
    // `attach_bare_members` has to follow both runs. In `{bare, annotated}` the bare definition is
    // first in scan order, yet `a.lua` must win, and that works because the annotated one is
    // already on the table when the bare one is considered.
    run.run_both();
    attach_bare_members(run.layer, run.globals, run.members);
    // For the `Lib.n` case this count is the check that matters: its lookup of `Addon.Run` below
    // finds nothing whether or not `n` was replaced.
    EXPECT_EQ(run.new_functions(), c.functions);
    const std::optional<FunctionIndex> f = run.function(run.addon, "Run");
    if (!c.location) {
      EXPECT_FALSE(f);
      continue;
    }
    ASSERT_TRUE(f);
    EXPECT_EQ(run.layer.function_locations.get(*f)->path, c.location);
    EXPECT_EQ(run.layer.field_locations.get(run.addon)->at("Run").path, c.location);
    EXPECT_EQ(run.layer.function_owners.at(*f).member, "Run");
  }

  // A plain function needs a class the workspace declares: one stored into another table is
  // called by whatever holds that table.
  ClassDeclaration frame_class;
  frame_class.name = "Frame";
  const struct {
    const char* name;
    ExternalGlobal global;
    std::vector<ClassDeclaration> classes;
    bool placed;
  } functions[] = {
      {"on a plain table", from_file(method_of("Addon", {}, "Build", false), "b.lua", 1, 9), {}, false},
      {"on a stub class", from_file(method_of("Frame", {}, "Build", false), "b.lua", 1, 9), {}, false},
      {"on a declared class", from_file(method_of("Frame", {}, "Build", false), "b.lua", 1, 9), {frame_class}, true},
  };
  // The last two cases use the same global and differ in the class list alone, so being a class in
  // the stub store is not enough for a dotted function. `attach_bare_members` is not passed the
  // build context; the constructor has put the declared classes into the member context it does
  // receive.
  for (const auto& c : functions) {
    SCOPED_TRACE(c.name);
    MembersRun run({c.global}, c.classes);
    run.run_both();
    attach_bare_members(run.layer, run.globals, run.members);
    EXPECT_EQ(run.new_functions(), c.placed ? 1u : 0u);
  }

  // The bare function is the one other files ask for returns and parameter types.
  MembersRun run({bare});
  run.run_both();
  attach_bare_members(run.layer, run.globals, run.members);
  const std::optional<FunctionIndex> f = run.function(run.addon, "Run");
  ASSERT_TRUE(f);
  // The function is placed without annotations but still gets the usual records. Its `x` has no
  // type, so it is listed among the functions with untyped parameters, while `self` is typed as
  // the `Addon` table.
  EXPECT_TRUE(run.layer.marked_functions.contains(*f));
  EXPECT_TRUE(run.layer.untyped_param_functions.contains(*f));
  EXPECT_EQ(run.first_param_type(*f), ValueType::table(run.addon));
  run.expect_stub_unchanged();
}

TEST(WorkspaceMembers, MetaDeclarationsReplaceStubFunctions) {
  // The owner and the stub function are pointers to members because their indices belong to a
  // `MembersStub` that does not exist until each case builds its run. They are applied to
  // `run.stub` inside the loop.
  struct Case {
    const char* name;
    ExternalGlobal global;
    TableIndex MembersStub::*owner;
    FunctionIndex MembersStub::*stub_function;
    bool replaced;
    bool site;
  };
  // Replacement takes both conditions, a `---@meta` file and annotations; the last two cases drop
  // one each and keep the stub function. `replaced` and `site` are separate since `Hide` is
  // replaced but has no location to pass on.
  const Case cases[] = {
      {"located stub function",
       members_meta(members_typed(from_file(method_of("Frame", {}, "Show"), "meta.lua", 5, 15))),
       &MembersStub::frame, &MembersStub::show, true, true},
      {"stub function without a location",
       members_meta(members_typed(from_file(method_of("Plain", {}, "Hide"), "meta.lua", 5, 15))),
       &MembersStub::plain, &MembersStub::hide, true, false},
      {"not from a ---@meta file", members_typed(from_file(method_of("Frame", {}, "Show"), "code.lua", 5, 15)),
       &MembersStub::frame, &MembersStub::show, false, false},
      {"---@meta without annotations", members_meta(from_file(method_of("Frame", {}, "Show"), "meta.lua", 5, 15)),
       &MembersStub::frame, &MembersStub::show, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MembersRun run({c.global});
    run.run_both();
    const TableIndex owner = run.stub.*c.owner;
    const FunctionIndex stub_function = run.stub.*c.stub_function;
    // Valid because each case is a method; `as` gives a pointer, and a declaration of another kind
    // would have no `Method` to read the name from.
    const std::string& member = c.global.kind.as<annotations::global_kind::Method>()->name;
    const std::optional<FunctionIndex> now = run.function(owner, member);
    ASSERT_TRUE(now);
    EXPECT_EQ(*now != stub_function, c.replaced);
    if (c.site) {
      // The site pairs the new function with the stub function's old place, `Interface/Frame.lua`,
      // and not with `meta.lua`, where the replacing declaration stands.
      ASSERT_EQ(run.layer.pending_function_sites.size(), 1u);
      EXPECT_EQ(run.layer.pending_function_sites.front().first, *now);
      EXPECT_EQ(run.layer.pending_function_sites.front().second.path, "Interface/Frame.lua");
    } else {
      EXPECT_TRUE(run.layer.pending_function_sites.empty());
    }
    // The stub store keeps its own field.
    const model::FieldInfo* stub_field = table_at(run.base.tables, owner).fields.find(member);
    EXPECT_EQ(*store_expr(run.base.exprs, stub_field->value_expr),
              model::Expr(model::Expr::FunctionLiteral{stub_function}));
    run.expect_stub_unchanged();
  }
}

TEST(WorkspaceMembers, LateMembersRunSecondAndShareTheirFunction) {
  // One definition published under Addon and Lib (its path written with either separator).
  const std::vector<ExternalGlobal> globals = {
      members_late(members_typed(from_file(method_of("Addon", {}, "Mixin"), "addon/mixin.lua", 40, 60))),
      members_late(members_typed(from_file(method_of("Lib", {}, "Mixin"), "addon\\mixin.lua", 40, 60))),
      members_late(members_typed(from_file(method_of("Lib", {}, "Other"), "addon/mixin.lua", 40, 61))),
      members_typed(from_file(method_of("Addon", {}, "Early"), "a.lua", 1, 9)),
  };
  MembersRun run(globals);
  // Stops between the halves on purpose: after the early one there is a single new function, and
  // `Addon` has no `Mixin` field at all, not even an empty placeholder.
  run.run(false);
  EXPECT_TRUE(run.function(run.addon, "Early"));
  EXPECT_FALSE(run.field(run.addon, "Mixin"));
  EXPECT_EQ(run.new_functions(), 1u);

  run.run(true);
  const std::optional<FunctionIndex> on_addon = run.function(run.addon, "Mixin");
  ASSERT_TRUE(on_addon);
  EXPECT_EQ(run.function(run.stub.lib, "Mixin"), on_addon);
  // Both fields lead to one function through separate expressions, so changing the value
  // expression of one field would not change the other.
  EXPECT_NE(run.field(run.addon, "Mixin")->value_expr, run.field(run.stub.lib, "Mixin")->value_expr);
  EXPECT_NE(run.function(run.stub.lib, "Other"), on_addon);
  // The early member was not made again, and the shared function keeps its first owner.
  EXPECT_EQ(run.new_functions(), 3u);
  EXPECT_EQ(run.layer.function_owners.at(*on_addon), (model::FunctionOwner{run.addon, "Mixin"}));
  run.expect_stub_unchanged();
}

TEST(WorkspaceMembers, MembersWithoutAnOwner) {
  ExternalGlobal in_body = members_typed(method_of("Frame", {"missing"}, "Go"));
  in_body.in_function_body = true;
  struct Case {
    const char* name;
    ExternalGlobal global;
    // Where the member lands; none when it is skipped.
    std::optional<std::string> class_owner;
  };
  // The cases pair up. For the undeclared path `Frame.missing` the class itself takes the member,
  // but not inside a function body and not for a late member. With an empty path there is nothing
  // to guess, so `Frame` takes it in both of those situations, and a root that is no class or
  // global table never does.
  const Case cases[] = {
      {"unknown root", members_typed(method_of("Nowhere", {}, "Go")), std::nullopt},
      {"unknown root below a path", members_typed(method_of("Nowhere", {"a"}, "Go")), std::nullopt},
      {"path through a number", members_typed(method_of("Lib", {"n"}, "Go")), std::nullopt},
      {"class path through a function: the class itself", members_typed(method_of("Frame", {"Show"}, "Go")), "Frame"},
      {"class path not declared: the class itself", members_typed(method_of("Frame", {"missing"}, "Go")), "Frame"},
      {"class path not declared, inside a function body", in_body, std::nullopt},
      {"late, class path not declared", members_late(members_typed(method_of("Frame", {"missing"}, "Go"))),
       std::nullopt},
      {"late, empty path on a class", members_late(members_typed(method_of("Frame", {}, "Go"))), "Frame"},
      {"late, empty path on no class", members_late(members_typed(method_of("Nowhere", {}, "Go"))), std::nullopt},
      {"empty path inside a function body", [] {
         ExternalGlobal g = members_typed(method_of("Frame", {}, "Go"));
         g.in_function_body = true;
         return g;
       }(), "Frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MembersRun run({c.global});
    run.run_both();
    if (!c.class_owner) {
      // A skipped member must leave nothing behind. The two tables over the base are `Addon` and
      // the namespace table from the constructor, so no table was made along the failed path, and
      // a copy count of zero shows that no stub table was opened for writing.
      EXPECT_EQ(run.new_functions(), 0u);
      EXPECT_EQ(run.layer.tables.len(), run.base.tables.len() + 2);
      EXPECT_EQ(run.layer.tables.copy_count(), 0u);
      continue;
    }
    const TableIndex owner = run.layer.classes.at(*c.class_owner);
    EXPECT_TRUE(run.function(owner, "Go"));
    EXPECT_EQ(run.layer.function_names.size(), 0u);  // no file: no records
  }
}

// A root named both as a global table and as a class: a member without a path lands on the
// global's table and leaves the class table alone.
TEST(WorkspaceMembers, GlobalTableOfAClassNameTakesMembersWithoutAPath) {
  MembersRun run({members_typed(from_file(method_of("Frame", {}, "Go"), "a.lua", 1, 9))});
  // Added after construction and before the run, so `Frame` names two tables when the pass looks
  // it up: this one as a global and the stub's as a class. The zero copy count at the end shows
  // that the class table was not even copied.
  const TableIndex global = push_table(run.layer.tables, {});
  run.layer.global_tables.insert_or_assign("Frame", global);
  run.run_both();
  EXPECT_TRUE(run.function(global, "Go"));
  EXPECT_FALSE(run.field(run.stub.frame, "Go"));
  EXPECT_EQ(run.layer.tables.copy_count(), 0u);
  run.expect_stub_unchanged();
}

// Members of one root in a row share its lookups within a run only: the table the root gets
// between the runs takes the late member, and the earlier one that found no owner stays out.
TEST(WorkspaceMembers, RootTablesAreLookedUpAgainByTheLateRun) {
  MembersRun run({members_typed(from_file(method_of("Later", {}, "First"), "a.lua", 1, 9)),
                  members_typed(from_file(method_of("Later", {}, "Again"), "a.lua", 10, 19)),
                  members_late(members_typed(from_file(method_of("Later", {}, "Second"), "a.lua", 20, 29)))});
  // `Later` is no known root yet, so both early members miss, the second through the lookup it
  // shares with the first. Registering the table afterwards shows whether that miss is wrongly
  // remembered: `Second` must land, and `First` must not be tried again.
  run.run(false);
  EXPECT_EQ(run.new_functions(), 0u);
  const TableIndex later = push_table(run.layer.tables, {});
  run.layer.global_tables.insert_or_assign("Later", later);
  run.run(true);
  EXPECT_TRUE(run.function(later, "Second"));
  EXPECT_FALSE(run.field(later, "First"));
  EXPECT_EQ(run.new_functions(), 1u);
  run.expect_stub_unchanged();
}

TEST(WorkspaceMembers, PathsPlacedThroughTheGlobalRoute) {
  // Inside a function body a member still follows a global table's path; on a class, a field
  // that holds a call result places the path, even in the late run.
  ExternalGlobal in_body = members_typed(from_file(method_of("Addon", {"x"}, "Go"), "a.lua", 1, 9));
  // `Addon` has no field `x` yet, so the pass has to create it from inside a function body. The
  // same flag on the class path `Frame.missing` makes a member be skipped; the root being a global
  // table is what differs.
  in_body.in_function_body = true;
  MembersRun run({in_body, members_late(members_typed(from_file(method_of("Frame", {"made"}, "Go"), "f.lua", 1, 9)))});
  // Without this pair the late member below `Frame.made` would be skipped like any undeclared
  // class path. With it the path is placed, but the table stands for a call result of unknown
  // type, so `self` stays untyped and the field is marked.
  run.members.exception_pairs.insert(NamePair{"Frame", "made"});
  run.run_both();
  const std::optional<TableIndex> x = constant_table(run.layer.exprs, run.field(run.addon, "x")->value_expr);
  ASSERT_TRUE(x);
  EXPECT_TRUE(run.function(*x, "Go"));
  const std::optional<TableIndex> made =
      constant_table(run.layer.exprs, run.field(run.stub.frame, "made")->value_expr);
  ASSERT_TRUE(made);
  const std::optional<FunctionIndex> go = run.function(*made, "Go");
  ASSERT_TRUE(go);
  EXPECT_EQ(run.first_param_type(*go), std::nullopt);
  EXPECT_TRUE(run.layer.untyped_param_functions.contains(*go));
  EXPECT_EQ(run.layer.table_field_marks, (DeclaredFieldSet{{run.stub.frame, "made"}}));
  run.expect_stub_unchanged();
}

// A pair is met again only under the same root and path: the second annotated declaration
// below `Addon.x` overloads the first, the one below `Addon.y` is a function of its own.
TEST(WorkspaceMembers, PairsBelowAPathKeyOnTheWholeOwnerPath) {
  // Four declarations of `Run` give three functions: the two below `x` become one with an
  // overload, the one below `y` is separate, and so is the one directly on `Addon`. Keying on root
  // and member alone would have merged them all.
  MembersRun run({members_typed(from_file(method_of("Addon", {"x"}, "Run"), "a.lua", 1, 9)),
                  members_typed(from_file(method_of("Addon", {"x"}, "Run"), "b.lua", 1, 9), {declared_param("s", "string")}),
                  members_typed(from_file(method_of("Addon", {"y"}, "Run"), "c.lua", 1, 9)),
                  members_typed(from_file(method_of("Addon", {}, "Run"), "d.lua", 1, 9))});
  run.run_both();
  EXPECT_EQ(run.new_functions(), 3u);
  for (const auto& [segment, overloads] : {std::pair{"x", 1u}, std::pair{"y", 0u}}) {
    SCOPED_TRACE(segment);
    const std::optional<TableIndex> owner = constant_table(run.layer.exprs, run.field(run.addon, segment)->value_expr);
    ASSERT_TRUE(owner);
    const std::optional<FunctionIndex> f = run.function(*owner, "Run");
    ASSERT_TRUE(f);
    EXPECT_EQ(run.function_at(*f).overloads.size(), overloads);
  }
  const std::optional<FunctionIndex> top = run.function(run.addon, "Run");
  ASSERT_TRUE(top);
  EXPECT_TRUE(run.function_at(*top).overloads.empty());
}

// Members in a row below one path share the table the first walk reached; the same path
// under another root, another path under the same root, and an owner met again all walk.
TEST(WorkspaceMembers, MembersInARowBelowOnePathShareItsTable) {
  // `B` follows `A` on the same path and can reuse its table. `C` changes the root, `N` runs into
  // a number, and `D` shares the first segment but not the second. `E` comes back to `Addon.x.y`
  // after the others and must find the existing table instead of making a new one.
  MembersRun run({members_typed(from_file(method_of("Addon", {"x", "y"}, "A"), "a.lua", 1, 9)),
                  members_typed(from_file(method_of("Addon", {"x", "y"}, "B"), "a.lua", 10, 19)),
                  members_typed(from_file(method_of("Lib", {"x", "y"}, "C"), "a.lua", 20, 29)),
                  members_typed(from_file(method_of("Lib", {"n", "q"}, "N"), "a.lua", 30, 39)),
                  members_typed(from_file(method_of("Addon", {"x", "z"}, "D"), "a.lua", 40, 49)),
                  members_typed(from_file(method_of("Addon", {"x", "y"}, "E"), "b.lua", 1, 9))});
  run.run_both();
  // Gives `nullopt` both for a missing field and for one whose value is no table, so a failed step
  // shows up in the assertions instead of dereferencing null.
  auto below = [&](TableIndex owner, std::string_view name) -> std::optional<TableIndex> {
    const model::FieldInfo* f = run.field(owner, name);
    return f ? constant_table(run.layer.exprs, f->value_expr) : std::nullopt;
  };
  const std::optional<TableIndex> addon_x = below(run.addon, "x");
  ASSERT_TRUE(addon_x);
  const std::optional<TableIndex> addon_xy = below(*addon_x, "y");
  const std::optional<TableIndex> addon_xz = below(*addon_x, "z");
  ASSERT_TRUE(addon_xy && addon_xz);
  for (const char* name : {"A", "B", "E"}) EXPECT_TRUE(run.function(*addon_xy, name)) << name;
  EXPECT_TRUE(run.function(*addon_xz, "D"));
  EXPECT_FALSE(run.field(*addon_xy, "D"));
  const std::optional<TableIndex> lib_x = below(run.stub.lib, "x");
  ASSERT_TRUE(lib_x);
  const std::optional<TableIndex> lib_xy = below(*lib_x, "y");
  ASSERT_TRUE(lib_xy);
  // Two roots with the same path must not share a table. If the remembered table were keyed on the
  // path alone, `C` would have landed on `Addon.x.y`, which the next two checks rule out.
  EXPECT_NE(*lib_xy, *addon_xy);
  EXPECT_TRUE(run.function(*lib_xy, "C"));
  EXPECT_FALSE(run.field(*addon_xy, "C"));
  // `Lib.n` holds a number: the walk stops there and the member is left out.
  EXPECT_FALSE(below(run.stub.lib, "n"));
  // Six declarations and five functions, `N` being the one left out.
  EXPECT_EQ(run.new_functions(), 5u);
  run.expect_stub_unchanged();
}

TEST(WorkspaceMembers, DeclaredTableFieldOfAClassGetsItsTable) {
  // The class declares `sub` as a plain `table` and also lists it as inferred, which matches the
  // placeholder the stub store has for `Panel`. The run has to turn that placeholder into a real
  // table before `Go` can be put on it.
  ClassDeclaration panel = testing::declare_class("Panel", {}, {{"sub", "table"}});
  panel.inferred_members.insert("sub");
  MembersRun run({members_typed(from_file(method_of("Panel", {"sub"}, "Go"), "panel.lua", 1, 9))}, {panel});
  run.run_both();
  const std::optional<TableIndex> sub = constant_table(run.layer.exprs, run.field(run.stub.panel, "sub")->value_expr);
  ASSERT_TRUE(sub);
  const std::optional<FunctionIndex> go = run.function(*sub, "Go");
  ASSERT_TRUE(go);
  // `self` is typed here, unlike below a call result, because the table made for a declared field
  // is known to be the owner.
  EXPECT_EQ(run.first_param_type(*go), ValueType::table(*sub));
  // Recorded for the later typing of class field tables.
  ASSERT_EQ(run.context.class_field_tables.size(), 1u);
  EXPECT_EQ(run.context.class_field_tables.front(), (std::pair<TableIndex, std::string>{run.stub.panel, "sub"}));
  run.expect_stub_unchanged();
}

TEST(WorkspaceMembers, VisibilityFromThePathOrTheParentClass) {
  // `Missing` is never registered as a class, so the search through the parents has to pass over
  // it and go on to `Base`. Stopping at the first unknown parent would lose the private mark.
  ClassDeclaration widget = testing::declare_class("Widget", {"Missing", "Base"});
  struct Case {
    const char* name;
    std::vector<std::string> path;
    // Addon.w is an instance of Widget (else anonymous) that may declare Go private.
    bool widget_instance;
    bool w_private;
    // The class Base may declare Go private.
    bool base_private;
    std::uint8_t own;
    std::uint8_t expected;
  };
  // In the second case `Go` ends up on `w.inner` and gets its private mark from `w`, a table
  // passed on the way. In the third, `w` is named `Widget`, whose parent `Base` holds the mark. In
  // the last both marks exist, but a member directly on `Addon` goes by its own visibility.
  const Case cases[] = {
      {"own visibility", {"w"}, false, false, false, model::VISIBILITY_PRIVATE, model::VISIBILITY_PRIVATE},
      {"a table on the path", {"w", "inner"}, false, true, false, model::VISIBILITY_PUBLIC,
       model::VISIBILITY_PRIVATE},
      {"the owner's parent class", {"w"}, true, false, true, model::VISIBILITY_PUBLIC, model::VISIBILITY_PRIVATE},
      {"empty path: own visibility", {}, false, true, true, model::VISIBILITY_PUBLIC, model::VISIBILITY_PUBLIC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExternalGlobal g = members_typed(method_of("Addon", c.path, "Go"));
    g.visibility = c.own;
    MembersRun run({g}, {widget});
    model::TableInfo base_info;
    base_info.name = "Base";
    if (c.base_private) base_info.field_visibility.insert_or_assign("Go", model::VISIBILITY_PRIVATE);
    // The tables are put into the layer by hand, after the constructor and before the run, so the
    // pass finds them as if earlier steps had made them. `Base` has to be in `classes` because
    // parents are looked up by name.
    run.layer.classes.insert_or_assign("Base", push_table(run.layer.tables, std::move(base_info)));
    model::TableInfo w;
    if (c.widget_instance) w.name = "Widget";
    if (c.w_private) w.field_visibility.insert_or_assign("Go", model::VISIBILITY_PRIVATE);
    const TableIndex instance = push_table(run.layer.tables, std::move(w));
    model::FieldInfo holder;
    // `Addon.w` must hold a constant that refers to this very table, or the pass would not reach
    // its name and visibility map when it walks the path.
    holder.value_expr = push_constant(run.layer.exprs, ValueType::table(instance));
    table_mut(run.layer.tables, run.addon).fields.insert_or_assign("w", std::move(holder));
    // The root's own map never gives a member below it, nor one without a path, a visibility.
    table_mut(run.layer.tables, run.addon).field_visibility.insert_or_assign("Go", model::VISIBILITY_PROTECTED);
    run.run_both();
    // Walks the same path the pass took, one segment at a time. `inner` exists only after the run,
    // so this cannot be done earlier; an empty path leaves `Addon` as the owner.
    std::optional<TableIndex> owner = run.addon;
    for (const std::string& segment : c.path)
      owner = constant_table(run.layer.exprs, run.field(*owner, segment)->value_expr);
    ASSERT_TRUE(owner);
    ASSERT_TRUE(run.field(*owner, "Go"));
    EXPECT_EQ(run.field(*owner, "Go")->visibility, c.expected);
  }
}

TEST(WorkspaceMembers, ConstructorsByFlagOrByName) {
  // `Make` is a constructor by its flag and `new` by its name in the member context, while `Other`
  // has neither and is the control. All three stand on `Frame`, so a mark applied to the whole
  // class would show up on `Other`.
  ExternalGlobal flagged = members_typed(from_file(method_of("Frame", {}, "Make"), "f.lua", 1, 9));
  flagged.constructor = true;
  MembersRun run({flagged, members_typed(from_file(method_of("Frame", {}, "new"), "f.lua", 10, 19)),
                  members_typed(from_file(method_of("Frame", {}, "Other"), "f.lua", 20, 29))});
  run.members.constructor_method_names.insert("new");
  run.run_both();
  for (const char* name : {"Make", "new"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(run.function_at(*run.function(run.stub.frame, name)).constructor);
    // A constructor's name also goes into the owner's `declared_name_set`. That is a write to a
    // stub table, so it must reach the layer's copy alone; the check on the base below finds its
    // set still empty.
    EXPECT_TRUE(run.table(run.stub.frame).declared_name_set.contains(name));
  }
  EXPECT_FALSE(run.function_at(*run.function(run.stub.frame, "Other")).constructor);
  EXPECT_FALSE(run.table(run.stub.frame).declared_name_set.contains("Other"));
  EXPECT_TRUE(table_at(run.base.tables, run.stub.frame).declared_name_set.empty());
  run.expect_stub_unchanged();
}

TEST(WorkspaceMembers, MemberWithoutAFileGetsNoRecords) {
  // Chosen so that every record would be due if there were a file: a method on the namespace
  // table, an untyped `y` and a return with a value. The function is still made and stored in its
  // field; it is the lack of a file that keeps the records empty.
  ExternalGlobal g = members_typed(method_of(std::string(annotations::ADDON_NS_ROOT), {}, "Run"),
                          {declared_param("x", "number"), declared_param("y")});
  g.some_return_has_value = true;
  MembersRun run({g});
  run.run_both();
  const std::optional<FunctionIndex> f = run.function(run.ns, "Run");
  ASSERT_TRUE(f);
  EXPECT_FALSE(run.layer.function_locations.get(*f));
  EXPECT_TRUE(run.layer.marked_functions.empty());
  EXPECT_TRUE(run.layer.untyped_param_functions.empty());
  EXPECT_TRUE(run.layer.addon_namespace_methods.empty());
  EXPECT_TRUE(run.layer.function_names.empty());
  EXPECT_TRUE(run.layer.function_owners.empty());
  EXPECT_FALSE(run.layer.field_locations.get(run.ns));
}

TEST(WorkspaceMembers, AnOrderPastTheDeclarationsStops) {
  // With one declaration the valid index is 0, and 5 lies past the end. The run must stop with an
  // invariant error instead of reading beyond the list of globals.
  MembersRun run({members_typed(method_of("Addon", {}, "Run"))});
  run.members.member_order.push_back(5);
  EXPECT_THROW(run.run(false), platform::InvariantError);
}

}  // namespace
}  // namespace orvane::engine::pre_globals::workspace

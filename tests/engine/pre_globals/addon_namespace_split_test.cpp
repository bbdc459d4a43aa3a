// The add-on namespace split by add-on root.
#include "engine/pre_globals/addon_namespace_split.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals {
namespace {

using annotations::ExternalGlobal;
using core::ValueType;
using model::FieldInfo;
using model::PreResolvedGlobals;
using model::TableInfo;
using testing::run_on_both;
using testing::StorePair;
using testing::TestStoreBuilder;
using SplitNames = std::vector<std::string>;

// Checks how split_addon_namespace divides one shared namespace table into a table for each add-on
// root. SplitWorkspace holds the inputs: a store builder with the shared table, the scanned member
// declarations, the map from file to root and the map from root to class names. A test fills
// these, calls split(), which runs the step on both stores of a StorePair, and then inspects the
// layer store through the lookup helpers. The file that declares a member decides which root
// receives it, while the shared table keeps its fields.
constexpr const char* kSplitNs = "__addon_ns__";

// ns.<path>.<member> = 1 in `file`, with a declared type when given.
ExternalGlobal split_ns_value(std::string file, SplitNames path, std::string member, std::optional<std::string> type = {},
                        syntax::TextSize start = 1, syntax::TextSize end = 5) {
  // The value is the number 1 whatever type is declared, so a test can tell a type taken from the
  // declaration from one taken from the value.
  ExternalGlobal g = testing::from_file(testing::field_member(kSplitNs, std::move(path), std::move(member),
                                                              testing::number_value("1")),
                                        std::move(file), start, end);
  if (type) g.edit_rare().types.push_back(testing::type(*type));
  return g;
}

// A store with the shared namespace table, the scanned members and the root maps.
struct SplitWorkspace {
  // Ids handed out by this builder, such as ns, are used unchanged to look things up in the stores
  // after the split.
  TestStoreBuilder b;
  TableIndex ns;
  std::vector<ExternalGlobal> globals;
  // File path to root. A path that is not listed, such as lib/z.lua in the tests below, belongs to
  // no root.
  FileAddonRoots files;
  // Root to the class names declared for its namespace. A root that appears only here still gets a
  // table, even with an empty class set.
  AddonRootClasses classes;

  // The shared table's fields, each holding a number.
  explicit SplitWorkspace(const SplitNames& fields = {}) {
    TableInfo t;
    for (const std::string& name : fields) t.fields.insert_or_assign(name, testing::constant_field(b, ValueType::number()));
    ns = b.table(std::move(t));
    // This index is what marks the table as the shared namespace; once it is reset, the split has
    // nothing to work on.
    b.fields().addon_table_idx = ns;
  }
  // The maps and the declarations are read while the step runs, so they must be filled before this
  // call. The builder stays usable afterwards, and a test can build an unsplit store from it for
  // comparison.
  StorePair split() {
    return run_on_both(b, [&](PreResolvedGlobals& store) { split_addon_namespace(store, files, classes, globals); });
  }
};

// Sorts the names so that expectations do not depend on the order in which a table yields its
// fields.
SplitNames split_field_names(const PreResolvedGlobals& store, TableIndex table) {
  SplitNames names;
  for (const auto& [name, field] : store.tables.get(table.position()).fields) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}
// The result refers into the store, so the StorePair has to outlive it. A missing field throws
// with its name, which ends the test before a null pointer is dereferenced.
const FieldInfo& split_field(const PreResolvedGlobals& store, TableIndex table, std::string_view name) {
  const FieldInfo* f = store.tables.get(table.position()).fields.find(name);
  if (!f) throw std::runtime_error("missing field " + std::string(name));
  return *f;
}
// Lookup goes by path components and not by the exact text: "a/b" finds the key written "./a/b",
// and "./C/" finds "C". A root without a table throws.
TableIndex split_root_table(const PreResolvedGlobals& store, std::string_view root) {
  auto it = store.addon_tables_by_root.find(std::string(root));
  if (it == store.addon_tables_by_root.end()) throw std::runtime_error("no table for root " + std::string(root));
  return it->second;
}

TEST(AddonNamespaceSplit, NothingToDoLeavesTheStoreAlone) {
  struct Case {
    const char* what;
    bool has_namespace;
    bool has_roots;
  };
  // Each case takes away one input and keeps the other. The declaration of foo is present in both,
  // which shows that scanned members alone do not start a split.
  for (const Case& c : std::vector<Case>{{"no namespace table", false, true}, {"no roots", true, false}}) {
    SplitWorkspace w(SplitNames{"foo"});
    w.globals = {split_ns_value("A/x.lua", {}, "foo")};
    if (!c.has_namespace) w.b.fields().addon_table_idx.reset();
    if (c.has_roots) w.files = {{"A/x.lua", "A"}};
    StorePair pair = w.split();
    // A fresh build from the same builder is the unsplit store, so this comparison also notices
    // changes outside the root map.
    testing::expect_same_store(pair.layer, w.b.build_value());
    EXPECT_TRUE(pair.layer.addon_tables_by_root.empty()) << c.what;
  }
}

// Roots "a/b", "a-c" and "C" (the last only named by the class map): each gets its own table, in
// component order (C, a/b, a-c), which byte order of the whole text would not give; of two texts
// of one root the byte-wise smaller names it.
TEST(AddonNamespaceSplit, EachRootGetsTheMembersItsFilesDeclareInPathOrder) {
  SplitWorkspace w(SplitNames{"foo", "bar", "both", "loose"});
  // foo belongs to a/b, bar to a-c and both to each of them, while the file of loose has no root.
  // The last entry sets foo on Other, not on the namespace; if it counted, a-c would wrongly gain
  // foo.
  w.globals = {split_ns_value("a/b/x.lua", {}, "foo"), split_ns_value("a-c/y.lua", {}, "bar"), split_ns_value("a/b/x.lua", {}, "both"),
               split_ns_value("a-c/y.lua", {}, "both"), split_ns_value("lib/z.lua", {}, "loose"),
               testing::from_file(testing::field_member("Other", {}, "foo", testing::number_value("1")), "a-c/y.lua")};
  w.files = {{"a-c/y.lua", "a-c"}, {"a/b/x.lua", "a/b"}};
  // "./a/b" is the same root as the "a/b" of the file map. As '.' sorts before 'a', the text
  // "./a/b" becomes the key.
  w.classes = {{"C", {}}, {"./a/b", {}}};
  StorePair pair = w.split();
  const PreResolvedGlobals& store = pair.layer;

  SplitNames keys;
  for (const auto& [root, table] : store.addon_tables_by_root) keys.push_back(root);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (SplitNames{"./a/b", "C", "a-c"}));
  const TableIndex ab = split_root_table(store, "a/b");
  const TableIndex ac = split_root_table(store, "a-c");
  const TableIndex c = split_root_table(store, "./C/");
  // Table indexes grow as tables are created, so they show the order in which roots were handled.
  // By bytes, '-' comes before '/', which would have put a-c ahead of a/b.
  EXPECT_LT(c, ab);
  EXPECT_LT(ab, ac);
  EXPECT_EQ(split_field_names(store, ab), (SplitNames{"both", "foo"}));
  EXPECT_EQ(split_field_names(store, ac), (SplitNames{"bar", "both"}));
  // No file maps to C, so its table exists but is empty.
  EXPECT_EQ(split_field_names(store, c), SplitNames{});
  // Splitting copies and does not move: the shared table still has every field, including loose,
  // which went to no root.
  EXPECT_EQ(split_field_names(store, w.ns), (SplitNames{"bar", "both", "foo", "loose"}));
  EXPECT_EQ(split_field(store, ab, "foo"), split_field(store, w.ns, "foo"));
  EXPECT_EQ(store.addon_table_idx, w.ns);
}

TEST(AddonNamespaceSplit, NestedRootsBothTakeTheInnerRootsMembers) {
  SplitWorkspace w(SplitNames{"outer", "inner"});
  // A/B/z.lua maps to A/B, which lies inside A, so inner reaches both tables. The file of outer
  // lies outside A/B, so that member stays with A.
  w.globals = {split_ns_value("A/x.lua", {}, "outer"), split_ns_value("A/B/z.lua", {}, "inner")};
  w.files = {{"A/x.lua", "A"}, {"A/B/z.lua", "A/B"}};
  StorePair pair = w.split();
  EXPECT_EQ(split_field_names(pair.layer, split_root_table(pair.layer, "A")), (SplitNames{"inner", "outer"}));
  EXPECT_EQ(split_field_names(pair.layer, split_root_table(pair.layer, "A/B")), SplitNames{"inner"});
}

// Types and locations come from the root's own direct value members, the first in scan order.
TEST(AddonNamespaceSplit, RootsTypeAndLocateTheirOwnDirectMembers) {
  SplitWorkspace w(SplitNames{"count", "loose", "table", "db", "Init"});
  TestStoreBuilder& b = w.b;
  // The shared constant's id is kept to check later that its writer records are carried over to
  // the expression that replaces it in root A.
  const ExprId count_value = b.table_at(w.ns).fields.find("count")->value_expr;
  b.fields().expr_writer_records.write()[count_value] = {{"A/x.lua", 1}};
  // Only count and db have a location before the split, so a location copied from the shared table
  // can be told from one taken from a declaration.
  model::IdMap<TableIndex, model::StringMap<core::ExternalLocation>> locations;
  locations[w.ns] = {{"count", analysis::testing::location("shared.lua")},
                     {"db", analysis::testing::location("shared.lua")}};
  b.fields().field_locations = FieldLocations::from_map(locations);
  ExternalGlobal init = testing::from_file(testing::method_member(kSplitNs, {}, "Init"), "A/init.lua", 50, 60);
  // The string count of B comes first in the scan but must not affect A, whose first declaration
  // is the number at 10 to 20. For loose, "any" and an unknown name give no usable type, and the
  // first entry has the empty range 0 to 0. The entry for x sits below db, so it declares no type
  // or location for db itself.
  w.globals = {split_ns_value("B/b.lua", {}, "count", "string", 7, 8),
               split_ns_value("A/x.lua", {}, "count", "number", 10, 20),
               split_ns_value("A/y.lua", {}, "count", "string", 30, 40),
               split_ns_value("A/x.lua", {}, "loose", "any", 0, 0),
               split_ns_value("A/x.lua", {}, "loose", "NoSuchType"),
               split_ns_value("A/x.lua", {}, "table", "table"),
               split_ns_value("A/x.lua", {"db"}, "x", "number", 70, 80),
               init};
  w.files = {{"A/x.lua", "A"}, {"A/y.lua", "A"}, {"A/init.lua", "A"}, {"B/b.lua", "B"}};
  StorePair pair = w.split();
  const PreResolvedGlobals& store = pair.layer;
  const TableIndex a = split_root_table(store, "A");
  // db is listed although only ns.db.x was declared: the first step of a nested path is enough to
  // bring the field into the root's table.
  EXPECT_EQ(split_field_names(store, a), (SplitNames{"Init", "count", "db", "loose", "table"}));

  const FieldInfo& count = split_field(store, a, "count");
  const FieldInfo& shared_count = split_field(store, w.ns, "count");
  EXPECT_EQ(count.ty, ValueType::number());
  // Giving the field a type also gives it a new constant. Changing the shared constant in place
  // would have changed what the shared table and the other roots see.
  EXPECT_NE(count.value_expr, shared_count.value_expr);
  EXPECT_EQ(*constant_type(store.exprs, count.value_expr), ValueType::number());
  // Writer records are keyed by expression id, so without this copy the new constant would have
  // lost them.
  EXPECT_EQ(store.expr_writer_records.at(count.value_expr), store.expr_writer_records.at(count_value));
  EXPECT_EQ(shared_count.ty, std::nullopt);
  // Each root reads its own declaration: the same shared field is a number in A and a string in B.
  EXPECT_EQ(split_field(store, split_root_table(store, "B"), "count").ty, ValueType::string());
  // None of these has a usable declared type of its own in A, so each keeps the shared field
  // unchanged, value expression included.
  for (const char* untyped : {"loose", "table", "db", "Init"})
    EXPECT_EQ(split_field(store, a, untyped), split_field(store, w.ns, untyped)) << untyped;

  const auto* located = store.field_locations.get(a);
  ASSERT_NE(located, nullptr);
  const core::ExternalLocation from_x{"A/x.lua", 10, 20, 0, 0, std::nullopt};
  // The range of A's own first declaration replaces the location in shared.lua.
  EXPECT_EQ(located->at("count"), from_x);
  // Only a nested member was scanned for db, so the location copied from the shared table stays.
  EXPECT_EQ(located->at("db"), analysis::testing::location("shared.lua"));
  // A method supplies a location even though it gave the field no type.
  EXPECT_EQ(located->at("Init"), (core::ExternalLocation{"A/init.lua", 50, 60, 0, 0, std::nullopt}));
  // The empty range is passed over and the second declaration of loose is used, whose start is the
  // default 1.
  EXPECT_EQ(located->at("loose").start, 1u);
  EXPECT_EQ(located->at("table").path, "A/x.lua");
  // The shared table keeps its own locations after the roots' copies have been relocated.
  EXPECT_EQ(store.field_locations.get(w.ns)->at("count"), analysis::testing::location("shared.lua"));
}

// ns.config = { a, b } and ns.config.a in A/a.lua, ns.config.b in B/b.lua; namespace methods
// whose `self` is the shared table or its copied config move to their root's copies.
TEST(AddonNamespaceSplit, NestedTablesAndSelfFollowTheRootsCopies) {
  SplitWorkspace w;
  TestStoreBuilder& b = w.b;
  TableInfo config_info;
  config_info.fields.insert_or_assign("a", testing::constant_field(b, ValueType::number()));
  config_info.fields.insert_or_assign("b", testing::constant_field(b, ValueType::number()));
  const TableIndex config = b.table(std::move(config_info));
  // The config table must exist before a field can hold its id, so this field is added after the
  // workspace was built.
  b.table_at(w.ns).fields.insert_or_assign("config", testing::constant_field(b, ValueType::table(config)));
  // Only A declares config itself. B still gets a config table, because ns.config.b passes through
  // it.
  w.globals = {split_ns_value("A/a.lua", {}, "config"), split_ns_value("A/a.lua", {"config"}, "a"),
               split_ns_value("B/b.lua", {"config"}, "b")};
  w.files = {{"A/a.lua", "A"}, {"B/b.lua", "B"}};

  // Builds a function whose one argument is self, with a single version of the given type, and
  // lists it among the namespace functions. The id is returned with a location so that the
  // location map can be filled in one go below.
  auto method = [&](ValueType self_type, std::string file) {
    model::Symbol self;
    self.name = model::SymbolName::name("self");
    model::SymbolVersion version;
    version.resolved = std::move(self_type);
    self.versions.push_back(std::move(version));
    model::Function f;
    f.args = {b.symbol(std::move(self))};
    const FunctionIndex id = b.function(std::move(f));
    b.fields().namespace_functions.push_back(id);
    return std::make_pair(id, analysis::testing::location(std::move(file)));
  };
  // One function for each outcome: the shared table in a mapped file, the same in a file with no
  // root, the nested config, a self that is no table, and a file below B/ that the file map does
  // not list. The checks at the end rely on this order.
  const std::vector<std::pair<FunctionIndex, core::ExternalLocation>> methods = {
      method(ValueType::table(w.ns), "A/a.lua"), method(ValueType::table(w.ns), "lib/z.lua"),
      method(ValueType::table(config), "B/b.lua"), method(ValueType::number(), "A/a.lua"),
      method(ValueType::table(w.ns), "B/unmapped.lua")};
  model::IdMap<FunctionIndex, core::ExternalLocation> function_locations(methods.begin(), methods.end());
  b.fields().function_locations = model::SharedMap<FunctionIndex, core::ExternalLocation>::from_map(function_locations);

  StorePair pair = w.split();
  const PreResolvedGlobals& store = pair.layer;
  const TableIndex a = split_root_table(store, "A");
  const TableIndex bt = split_root_table(store, "B");
  // Follows the field's value expression to the table it holds. The result is dereferenced at
  // once, so config must be a constant table in the given root.
  auto config_of = [&](TableIndex root) { return *constant_table(store.exprs, split_field(store, root, "config").value_expr); };
  // Each copy of config holds just the members its root declares, while the original checked below
  // still has both.
  EXPECT_EQ(split_field_names(store, config_of(a)), SplitNames{"a"});
  EXPECT_EQ(split_field_names(store, config_of(bt)), SplitNames{"b"});
  EXPECT_EQ(split_field_names(store, config), (SplitNames{"a", "b"}));
  // The shared field still points to the original config, not to the copy of either root.
  EXPECT_EQ(constant_table(store.exprs, split_field(store, w.ns, "config").value_expr), config);

  auto self_type = [&](FunctionIndex f) {
    return store.symbols.get(store.functions.get(f.position()).args[0].position()).versions[0].resolved;
  };
  EXPECT_EQ(self_type(methods[0].first), ValueType::table(a));
  EXPECT_EQ(self_type(methods[1].first), ValueType::table(w.ns));
  // The self of a config method moves to B's copy of config and not to B's root table.
  EXPECT_EQ(self_type(methods[2].first), ValueType::table(config_of(bt)));
  EXPECT_EQ(self_type(methods[3].first), ValueType::number());
  // Lying below the directory B/ is not enough; the file has to be in the file map for its self to
  // move.
  EXPECT_EQ(self_type(methods[4].first), ValueType::table(w.ns));
}

// Root A's files declare their namespace to be class Addon; root B declares `fromB` and `pre`.
TEST(AddonNamespaceSplit, NamespaceClassesFollowTheirRootsTable) {
  SplitWorkspace w(SplitNames{"fromA", "fromB", "typed", "kept_typed", "pre"});
  TestStoreBuilder& b = w.b;
  TableInfo addon;
  // The class fields are strings while the shared fields are numbers, so a field's value shows
  // which table it came from.
  for (const char* name : {"fromA", "fromB", "typed", "kept_typed", "pre", "extra"})
    addon.fields.insert_or_assign(name, testing::constant_field(b, ValueType::string()));
  const TableIndex cls = b.class_table("Addon", std::move(addon));
  // Fields listed here are the class's own and survive the split. fromA, fromB and typed are not
  // listed, so the root's table decides about them.
  b.fields().namespace_class_fields["Addon"] = {"kept_typed", "pre", "extra"};
  w.globals = {split_ns_value("A/x.lua", {}, "fromA"), split_ns_value("A/x.lua", {}, "typed", "number"),
               split_ns_value("A/x.lua", {}, "kept_typed", "number"), split_ns_value("B/y.lua", {}, "fromB"),
               split_ns_value("B/y.lua", {}, "pre")};
  w.files = {{"A/x.lua", "A"}, {"B/y.lua", "B"}};
  // Unknown names no class in the store; the split must skip it and still handle Addon.
  w.classes = {{"A", {"Addon", "Unknown"}}};
  StorePair pair = w.split();
  const PreResolvedGlobals& store = pair.layer;
  const TableIndex a = split_root_table(store, "A");

  // fromB is gone because only root B declares it and the class does not list it. pre is declared
  // by B as well, but stays because it is listed.
  EXPECT_EQ(split_field_names(store, cls), (SplitNames{"extra", "fromA", "kept_typed", "pre", "typed"}));
  EXPECT_EQ(split_field_names(store, a), (SplitNames{"extra", "fromA", "kept_typed", "pre", "typed"}));
  // A field that is not the class's own is replaced by the root's field, along with the declared
  // number type.
  EXPECT_EQ(split_field(store, cls, "typed"), split_field(store, a, "typed"));
  EXPECT_EQ(split_field(store, cls, "typed").ty, ValueType::number());
  // kept_typed is the class's own, so the declaration in A types the root's field and leaves the
  // class field as it was.
  EXPECT_EQ(split_field(store, cls, "kept_typed").ty, std::nullopt);
  EXPECT_EQ(split_field(store, a, "kept_typed").ty, ValueType::number());
  // Fields also travel the other way: extra exists only in the class and is added to the root's
  // table.
  EXPECT_EQ(split_field(store, a, "extra"), split_field(store, cls, "extra"));
  // pre is in both the shared table and the class; the root takes the shared field, a number and
  // not the class's string.
  EXPECT_EQ(split_field(store, a, "pre"), split_field(store, w.ns, "pre"));
  // B has no class, so nothing is added to the members its file declares.
  EXPECT_EQ(split_field_names(store, split_root_table(store, "B")), (SplitNames{"fromB", "pre"}));
}

// Two namespace classes of one root with a field of the same name: the byte-wise first class
// gives the root's table its copy, whatever order the class set holds them in.
TEST(AddonNamespaceSplit, ClassesOfARootSyncInByteOrder) {
  for (const SplitNames& order : {SplitNames{"Zed", "Alpha"}, SplitNames{"Alpha", "Zed"}}) {
    SplitWorkspace w;
    TestStoreBuilder& b = w.b;
    for (const std::string& name : order) {
      TableInfo t;
      // Alpha holds a number and Zed a string, so the type found in the root's table tells which
      // class supplied it.
      t.fields.insert_or_assign("same", testing::constant_field(b, name == "Alpha" ? ValueType::number() : ValueType::string()));
      b.class_table(name, std::move(t));
    }
    // No file or member mentions A; the class map alone makes the split create its table.
    w.classes[std::string("A")].insert(order.begin(), order.end());
    StorePair pair = w.split();
    const PreResolvedGlobals& store = pair.layer;
    EXPECT_EQ(*constant_type(store.exprs, split_field(store, split_root_table(store, "A"), "same").value_expr), ValueType::number());
    // Zed came second and could not replace the root's field, but its own field must not be
    // overwritten by Alpha's either.
    EXPECT_EQ(*constant_type(store.exprs, split_field(store, store.classes.at("Zed"), "same").value_expr), ValueType::string());
  }
}

}  // namespace
}  // namespace orvane::engine::pre_globals

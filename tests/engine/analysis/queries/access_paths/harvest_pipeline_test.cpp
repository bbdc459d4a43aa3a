// Access paths and the path-access harvest over Lua analysed by the real pipeline: add-on
// namespace tables reached through different locals in two files, `_G` roots, bracket keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/access_paths/access_paths.hpp"
#include "engine/analysis/queries/access_paths/path_access_harvest.hpp"
#include "engine/analysis/queries/access_paths/table_path_maps.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using core::ValueType;

// Analyses small Lua sources with the real parser and pipeline and checks the access paths and
// harvested keys that come out. Store links three tables, from the add-on namespace through `db`
// to `profile`, and also makes `db` reachable as a global. File analyses one source against that
// store, so a Store has to exist first, and its table indexes then serve as the expected owners.
// Harvest tests search the records of a whole file, while path tests build the path maps first and
// ask about a single receiver, child or type.
struct Store {
  TableIndex ns, db, profile;
  StoreRef ref;
  Store() {
    testing::TestStoreBuilder b;
    ns = b.table();
    db = b.table();
    profile = b.table();
    FieldInfo to_db;
    to_db.ty = ValueType::table(db);
    FieldInfo to_profile;
    to_profile.ty = ValueType::table(profile);
    FieldInfo x;
    x.ty = ValueType::number();
    b.table_at(ns).fields.insert_or_assign("db", to_db);
    b.table_at(db).fields.insert_or_assign("profile", to_profile);
    b.table_at(profile).fields.insert_or_assign("x", x);
    // Makes this table the one a source gets as the second value of `...`; without it `local _, ns
    // = ...` would not lead to `db`.
    b.fields().addon_table_idx = ns;
    // Gives `db` a second name next to `ns.db`, so `Shared.profile.x` and `ns.db.profile.x` are
    // the same field.
    b.global("Shared", {ValueType::table(db)});
    b.global("CreateFrame", {ValueType::function()});
    b.fields().stub_symbols_end = 3;  // _G, Shared and CreateFrame come from the stubs
    ref = b.build();
  }
};

// Keeps the tree next to its analysis because the queries take both, and token and node indexes
// have meaning just within the tree that was analysed.
struct File {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  FileAnalysis analysis;
  File(const Store& store, std::string_view source) {
    tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
    ir::AnalysisOptions options;
    options.file_path = ir::FilePath{"addon/file.lua"};
    analysis = pipeline::analyze_file(tree, store.ref, options);
  }
  // Counts matches from 0: for `.q` in `a.q b.q`, nth 0 gives 1 and nth 1 gives 5. The needle must
  // occur at least nth + 1 times, as the result is not checked here.
  TextSize offset_of(std::string_view needle, std::size_t nth = 0) const {
    std::size_t at = tree->source().find(needle);
    while (nth-- > 0) at = tree->source().find(needle, at + 1);
    return static_cast<TextSize>(at);
  }
  std::vector<HarvestedAccess> harvest() const {
    return collect_file_path_accesses(analysis, *tree, store_table_paths(analysis.store()));
  }
};

// A record matches on its key and its from_fields flag together, so with the default argument a
// record flagged as coming from fields does not count.
bool has_key(const std::vector<HarvestedAccess>& all, const AccessKey& key, bool from_fields = false) {
  for (const HarvestedAccess& a : all) {
    if (a.key == key && a.from_fields == from_fields) return true;
  }
  return false;
}

TEST(PathHarvest, TwoFilesNamingOneProfileThroughDifferentLocalsMeetAtOneField) {
  const Store store;
  const File writer(store, "local _, ns = ...\nlocal db = ns.db\ndb.profile.x = 1\n");
  const File reader(store, "local _, addon = ...\nlocal p = addon.db.profile\nprint(p.x)\n");
  // The key joins the field name to the table that owns it. The name of the local used to get
  // there plays no part, which is why one key can be sought in both files.
  const AccessKey x = AccessKey::field("x", store.profile);
  EXPECT_TRUE(has_key(writer.harvest(), x));
  EXPECT_TRUE(has_key(reader.harvest(), x));
  // Both receivers canonicalise to one path: the store global `Shared` holds the same table
  // as `ns.db`, and a root seed is shorter than any field path.
  const AccessPath expected{PathRoot::global("Shared"), {"profile"}};
  const TablePathMap& map = store_table_paths(*store.ref);
  for (const File* f : {&writer, &reader}) {
    const PathMaps maps = file_path_maps(f->analysis, map);
    // The added 1 steps over the dot, so the query is asked about `x` and answers with the path of
    // its owner, the profile table.
    const auto owner = ident_owner_path(f->analysis, *f->tree, f->offset_of(".x") + 1, maps);
    ASSERT_TRUE(owner.first) << (f == &writer ? "writer" : "reader");
    EXPECT_EQ(canonical_shared_path(f->analysis, *owner.first, map).first, expected);
  }
}

// `profile` is reached by a dot, by a string key and through `_G.Shared`; has_key is satisfied by
// one matching record, so these forms are not told apart here.
TEST(PathHarvest, GlobalRootsBracketKeysAndLocals) {
  const Store store;
  const File f(store,
               "local loc = {}\nprint(loc.a)\nShared.profile.x = 2\nlocal k = 'x'\n"
               "print(Shared['profile'], Shared[k])\nprint(_G.Shared.profile)\nMine = 1\n");
  const std::vector<HarvestedAccess> all = f.harvest();
  EXPECT_TRUE(has_key(all, AccessKey::field("x", store.profile)));
  EXPECT_TRUE(has_key(all, AccessKey::field("profile", store.db)));
  EXPECT_TRUE(has_key(all, AccessKey::global("Shared")));
  EXPECT_TRUE(has_key(all, AccessKey::global("Mine")));
  for (const HarvestedAccess& a : all) {
    // get_if gives null when the key is of the other kind, so each record is tested against just
    // the names that fit its kind.
    const auto* g = std::get_if<AccessKey::Global>(&a.key.value);
    EXPECT_FALSE(g && (g->name == "loc" || g->name == "k")) << "a root-scope local is no global";
    const auto* field = std::get_if<AccessKey::Field>(&a.key.value);
    EXPECT_FALSE(field && field->name == "a") << "a field of a table of this file only";
  }
  // The write of `Mine` carries its value; reads carry none.
  for (const HarvestedAccess& a : all) {
    if (a.key == AccessKey::global("Mine")) { EXPECT_TRUE(a.typed_by_expr); }
    if (a.key == AccessKey::global("Shared")) { EXPECT_FALSE(a.typed_by_expr); }
  }
}

// Declaring a local with a plain value touches no global and no shared field, so the harvest is
// empty rather than holding a record for `a`.
TEST(PathHarvest, AFileWithoutSitesHasNoRecords) {
  const Store store;
  EXPECT_TRUE(File(store, "local a = 1\n").harvest().empty());
}

TEST(AccessPaths, ChildPathsAndBuiltInRoots) {
  const Store store;
  const File f(store, "local t = Shared\n");
  const PathMaps maps = file_path_maps(f.analysis, store_table_paths(*store.ref));
  const AccessPath g{PathRoot::global("_G"), {}};
  // `_G` dissolves as soon as a name follows it: the first segment becomes the root, so `_G` with
  // `Foo` gives the global `Foo`, and `bar` below that gives `Foo.bar`.
  EXPECT_EQ(child_path(f.analysis, g, "Foo", maps), PathOutcome::of({PathRoot::global("Foo"), {}}));
  EXPECT_EQ(child_path(f.analysis, {PathRoot::global("_G"), {"Foo"}}, "bar", maps),
            PathOutcome::of({PathRoot::global("Foo"), {"bar"}}));
  // The store's global table canonicalises onto its recorded path.
  EXPECT_EQ(child_path(f.analysis, {PathRoot::global("Shared"), {"profile"}}, "x", maps),
            PathOutcome::of({PathRoot::global("Shared"), {"profile", "x"}}));
  // `ns.db` holds the table that is also the global `Shared`, so the whole prefix is replaced and
  // `y` hangs directly from `Shared`. The child itself need not exist in the store.
  EXPECT_EQ(child_path(f.analysis, {PathRoot::namespace_root(), {"db"}}, "y", maps),
            PathOutcome::of({PathRoot::global("Shared"), {"y"}}));
  // A root that names nothing stays as written.
  EXPECT_EQ(child_path(f.analysis, {PathRoot::global("Elsewhere"), {"a"}}, "b", maps),
            PathOutcome::of({PathRoot::global("Elsewhere"), {"a", "b"}}));
  // CreateFrame is one of the stub globals, so its path is dropped with a reason. `MyAddon` is
  // unknown to the store and comes back unchanged.
  EXPECT_EQ(drop_builtin_global_root(f.analysis, PathOutcome::of({PathRoot::global("CreateFrame"), {"x"}})),
            PathOutcome::none(NoPathReason::BuiltIn));
  const PathOutcome own = PathOutcome::of({PathRoot::global("MyAddon"), {"x"}});
  EXPECT_EQ(drop_builtin_global_root(f.analysis, own), own);
}

TEST(AccessPaths, ReasonsWithoutAPath) {
  const Store store;
  const File f(store, "local t = {}\n");
  struct Case {
    const char* what;
    std::optional<ValueType> type;
    NoPathReason reason;
  };
  // A nil in a union does not decide the reason: `any` or nil is as untyped as `any`, and a shared
  // table or nil is still a table without a path. Table 0 is the `{}` of the source above.
  const std::vector<Case> cases = {
      {"no type", std::nullopt, NoPathReason::Untyped},
      {"any or nil", ValueType::union_of({ValueType::any(), ValueType::nil()}), NoPathReason::Untyped},
      {"plain table", ValueType::table(), NoPathReason::Untyped},
      {"string", ValueType::string(), NoPathReason::BuiltIn},
      {"file table", ValueType::table(TableIndex(0)), NoPathReason::FileLocal},
      {"shared table or nil", ValueType::union_of({ValueType::table(store.db), ValueType::nil()}),
       NoPathReason::Unnamed},
      {"two tables", ValueType::union_of({ValueType::table(store.db), ValueType::table(store.profile)}),
       NoPathReason::Unnamed},
  };
  for (const Case& c : cases) EXPECT_EQ(no_path_reason(f.analysis, c.type), c.reason) << c.what;
}

TEST(AccessPaths, ReceiverPathsOfExpressions) {
  const Store store;
  struct Case {
    const char* source;
    const char* member;  // the receiver path of the last `.member` read
    std::optional<AccessPath> path;
  };
  // These paths follow the expression as written. `_G.Foo` keeps its `_G` root and `ns.db` is not
  // turned into `Shared`, unlike in child_path. A literal key becomes a segment of its own, a
  // computed one such as `list[n]` becomes `[]`, and `n > 0 and Shared` has the path of `Shared`.
  const std::vector<Case> cases = {
      {"local _, ns = ...\nlocal t = ns.db\nprint(t.q)\n", ".q", AccessPath{PathRoot::namespace_root(), {"db"}}},
      {"MyAddon = MyAddon or {}\nprint(MyAddon.q)\n", ".q", AccessPath{PathRoot::global("MyAddon"), {}}},
      {"local n = 1\nlocal t = n > 0 and Shared\nprint(t.q)\n", ".q", AccessPath{PathRoot::global("Shared"), {}}},
      {"local t = Shared['k'].list[n]\nprint(t.q)\n", ".q", AccessPath{PathRoot::global("Shared"), {"k", "list", "[]"}}},
      {"local t = _G.Foo\nprint(_G.Foo.q)\n", ".q", AccessPath{PathRoot::global("_G"), {"Foo"}}},
      {"local t = {}\nprint(t.q)\n", ".q", std::nullopt},
  };
  for (const Case& c : cases) {
    const File f(store, c.source);
    const PathMaps maps = file_path_maps(f.analysis, store_table_paths(*store.ref));
    // Steps over the dot to the start of `q`; the node around the token found there is the member
    // access whose receiver is wanted.
    const TextSize at = f.offset_of(c.member) + 1;
    const syntax::TokenAtOffset token = f.tree->token_at_offset(at);
    const std::optional<AccessPath> got =
        member_receiver_path(f.analysis, *f.tree, token.left.parent().index(), token.left.index(), maps);
    EXPECT_EQ(got, c.path) << c.source;
  }
}

TEST(AccessPaths, AChainPastTheDepthLimitHasNoPath) {
  const Store store;
  // A number global: past the limit no table type can stand in for the lost path.
  std::string source = "Mine = 1\nlocal v0 = Mine\n";
  // Each local copies the one before, so `v10` lies ten copies beyond `v0` and `v40` forty. The
  // limit must fall between the two for the test to hold; a change to it may call for new numbers.
  for (int i = 1; i <= 40; ++i) source += "local v" + std::to_string(i) + " = v" + std::to_string(i - 1) + "\n";
  source += "print(v40.q, v10.q)\n";
  const File f(store, source);
  const PathMaps maps = file_path_maps(f.analysis, store_table_paths(*store.ref));
  const auto receiver_of = [&](std::string_view text) {
    // Lands on the final `q`: `v10.q` has five bytes, so the offset is 4 past its `v`. The text
    // with `.q` occurs just in the print call, so the declarations are not hit by the search.
    const syntax::TokenAtOffset token = f.tree->token_at_offset(f.offset_of(text) + static_cast<TextSize>(text.size()) - 1);
    return member_receiver_path(f.analysis, *f.tree, token.left.parent().index(), token.left.index(), maps);
  };
  EXPECT_EQ(receiver_of("v10.q"), (AccessPath{PathRoot::global("Mine"), {}}));
  EXPECT_EQ(receiver_of("v40.q"), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::queries

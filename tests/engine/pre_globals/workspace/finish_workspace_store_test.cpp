// The finished workspace store: class sites and files, writer files, per-file indexes of the
// workspace's own ids and definition sites, and the stub store left as it was.
#include "engine/pre_globals/workspace/finish_workspace_store.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/pre_globals/workspace/finish_class_indexes.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"
#include "engine/pre_globals/records.hpp"
#include "engine/pre_globals/store_pair.hpp"

namespace orvane::engine::pre_globals::workspace {
namespace {

using annotations::ClassDeclaration;
using annotations::ExternalGlobal;
using core::ExternalLocation;
using core::ValueType;
using model::PreResolvedGlobals;
using testing::TestStoreBuilder;

// Runs the finishing step over hand-made declarations, global writes and builder contents, and
// checks the indexes it derives. A test clones the fixture's stub store into a builder, may push
// records or fill builder maps, then moves the builder into finish_workspace_store with the
// declarations and globals. Ids come from the positions that the builder's pushes return, so
// expected values are written in terms of them. When the fixture goes out of scope it compares the
// stub store with a fresh build. A declaration made without a file gets neither an origin nor a
// class line.
ClassDeclaration declared(std::string name, std::optional<std::string> file, syntax::TextSize start = 0,
                          syntax::TextSize end = 10) {
  ClassDeclaration d;
  d.name = std::move(name);
  if (file) {
    d.origin = *file;
    d.class_line = syntax::TextRange{start, end};
  }
  return d;
}

// Writes the number 1 to a field x below the given path: an empty path gives Foo.x, a direct
// field, and {"a"} gives Foo.a.x, a nested one. Without a file the write carries no source.
ExternalGlobal field_write(std::string root, std::vector<std::string> path, std::optional<std::string> file) {
  ExternalGlobal g = testing::field_member(std::move(root), std::move(path), "x", testing::number_value("1"));
  return file ? testing::from_file(std::move(g), *file) : g;
}

// Drops the source markers and keeps the order, so a comparison still checks the sorting.
std::vector<std::string> paths_of(const std::vector<model::WriterEntry>& entries) {
  std::vector<std::string> out;
  for (const model::WriterEntry& e : entries) out.push_back(e.path);
  return out;
}

// The default end matches the one in declared, so a declaration and its expected site need to
// agree on path and start only.
ExternalLocation finish_site_at(std::string path, syntax::TextSize start, syntax::TextSize end = 10) {
  ExternalLocation location;
  location.path = std::move(path);
  location.start = start;
  location.end = end;
  return location;
}

// A stub store with one stub class location, constructor name and event, kept beside its
// first build so that every test can check it is unchanged.
struct Fixture {
  // Kept alive next to the built store because the destructor builds from it again.
  TestStoreBuilder stubs;
  PreResolvedGlobals stub_store;
  Fixture() {
    stubs.fields().constructor_method_names.insert("Create");
    stubs.fields().class_locations.write().emplace("Frame", finish_site_at("stubs/frame.lua", 4));
    stubs.fields().event_types["ADDON_LOADED"];
    stubs.fields().stub_class_names.write().insert("Frame");
    stub_store = stubs.build_value();
  }
  // A test that adds to stubs must assign stub_store anew, or this comparison fails over the
  // test's own addition.
  ~Fixture() { testing::expect_same_store(stub_store, stubs.build_value()); }
  // Clones stub_store as it stands at the call, so a rebuilt store has to be assigned before this.
  WorkspaceBuilder clone() { return clone_stub_store(stub_store, false); }
};

TEST(FinishWorkspaceStore, WithoutDeclarationsHoldsTheStubMapsAndNothingElse) {
  Fixture f;
  const PreResolvedGlobals store = finish_workspace_store(f.clone(), {}, {});
  EXPECT_EQ(store.constructor_method_names, f.stub_store.constructor_method_names);
  EXPECT_EQ(store.class_locations, f.stub_store.class_locations);
  EXPECT_EQ(store.event_types, f.stub_store.event_types);
  EXPECT_EQ(store.stub_class_names, f.stub_store.stub_class_names);
  EXPECT_EQ(store.symbols.to_list(), f.stub_store.symbols.to_list());
  // Equal contents would not reveal records that had been copied on the way; the zero counts do.
  EXPECT_EQ(store.symbols.copy_count(), 0u);
  EXPECT_EQ(store.tables.copy_count(), 0u);
  EXPECT_TRUE(store.workspace_class_sites.empty());
  EXPECT_TRUE(store.class_writer_files.empty());
  EXPECT_TRUE(store.file_function_ids.empty());
  EXPECT_TRUE(store.file_call_sites.empty());
  EXPECT_TRUE(store.expr_writer_files.empty());
  EXPECT_TRUE(store.deferred_value_exprs.empty());
  EXPECT_TRUE(store.symbol_name_ids.empty());
}

// Holds the inputs of one run followed by what is expected for Foo. A location of nullopt means
// that the class has no entry at all.
struct ClassCase {
  std::string label;
  std::vector<ClassDeclaration> classes;
  std::vector<ExternalGlobal> globals;
  std::vector<ExternalLocation> sites;              // of Foo, in list order
  std::optional<ExternalLocation> location;         // Foo's class location
  std::optional<std::vector<std::string>> files;    // Foo's files; none: no entry
};

TEST(FinishWorkspaceStore, ClassSitesAndFiles) {
  // Has no file of its own, so its files can come only from its members' origins and from
  // assignments.
  ClassDeclaration with_field_file = declared("Foo", std::nullopt);
  with_field_file.member_origins.emplace("x", "z/fields.lua");
  with_field_file.member_origins.emplace("y", "b.lua");
  // Sites are told apart by path and start, files by path alone. Starts 3 and 9 in a.lua give two
  // sites and one file, while src/a.lua and src\a.lua at start 3 give one site. That site keeps
  // the first spelling, yet the class location takes the last declaration's. In the final case
  // b.lua and z/fields.lua come from members and c.lua from two spellings of a direct write; d.lua
  // stays out because its write is nested.
  const std::vector<ClassCase> cases = {
      {"two files: the later location wins, both sites kept, files in path order",
       {declared("Foo", "z/b.lua", 3), declared("Foo", "a.lua", 7)},
       {},
       {finish_site_at("z/b.lua", 3), finish_site_at("a.lua", 7)},
       finish_site_at("a.lua", 7),
       std::vector<std::string>{"a.lua", "z/b.lua"}},
      {"one site reached through both separators",
       {declared("Foo", "src/a.lua", 3), declared("Foo", "src\\a.lua", 3)},
       {},
       {finish_site_at("src/a.lua", 3)},
       finish_site_at("src\\a.lua", 3),
       std::vector<std::string>{"src/a.lua"}},
      {"one file, two starts",
       {declared("Foo", "a.lua", 3), declared("Foo", "a.lua", 9)},
       {},
       {finish_site_at("a.lua", 3), finish_site_at("a.lua", 9)},
       finish_site_at("a.lua", 9),
       std::vector<std::string>{"a.lua"}},
      {"no file, no field files, no assignment: no entry",
       {declared("Foo", std::nullopt)},
       {field_write("Foo", {"a"}, "c.lua"), field_write("Bar", {}, "c.lua")},
       {},
       std::nullopt,
       std::nullopt},
      {"field files and direct field assignments; nested ones and file-less ones add nothing",
       {with_field_file},
       {field_write("Foo", {}, "c.lua"), field_write("Foo", {}, "./c.lua"), field_write("Foo", {"a"}, "d.lua"),
        field_write("Foo", {}, std::nullopt)},
       {},
       std::nullopt,
       std::vector<std::string>{"b.lua", "c.lua", "z/fields.lua"}},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Made anew for each case, so each one clones an untouched stub store and checks it at the end
    // of its own pass.
    Fixture f;
    const PreResolvedGlobals store = finish_workspace_store(f.clone(), c.classes, c.globals);
    const auto sites = store.workspace_class_sites.find("Foo");
    // A missing entry is read as an empty list here, while the files below keep a missing entry
    // apart from an empty one.
    EXPECT_EQ(sites == store.workspace_class_sites.end() ? std::vector<ExternalLocation>{} : sites->second, c.sites);
    const auto location = store.class_locations.find("Foo");
    EXPECT_EQ(location == store.class_locations.end() ? std::nullopt : std::optional(location->second), c.location);
    const auto files = store.class_writer_files.find("Foo");
    EXPECT_EQ(files == store.class_writer_files.end() ? std::nullopt : std::optional(paths_of(files->second)), c.files);
    // The stub class keeps its location whatever the workspace declares.
    EXPECT_TRUE(store.class_locations.contains("Frame"));
    // A class without files must have no entry at all, so an empty list is wrong for any name, not
    // just for Foo.
    for (const auto& [name, list] : store.class_writer_files) EXPECT_FALSE(list.empty()) << name;
  }
}

TEST(FinishWorkspaceStore, ClassNamesFieldSitesAndMembers) {
  Fixture f;
  ClassDeclaration first = declared("Foo", "a.lua");
  first.constructor_names = {"New"};
  first.member_ranges.emplace("x", syntax::TextRange{1, 2});
  first.declared_field_names = {"x"};
  ClassDeclaration second = declared("Foo", "b.lua");
  // Declares x a second time, in another file, so the two declarations compete for one field site.
  second.member_ranges.emplace("x", syntax::TextRange{5, 9});
  second.member_ranges.emplace("y", syntax::TextRange{3, 4});
  second.declared_field_names = {"y"};
  const std::vector<ClassDeclaration> classes = {first, second, declared("Bare", std::nullopt)};
  // As the class pass leaves the builder over these declarations.
  WorkspaceBuilder builder = f.clone();
  // Filled by hand because the finishing step is called without the class pass, and the last check
  // expects these names in the finished store.
  builder.declared_class_fields["Foo"] = {"x", "y"};
  const PreResolvedGlobals store = finish_workspace_store(std::move(builder), classes, {});
  EXPECT_EQ(store.constructor_method_names, (model::StringSet{"Create", "New"}));
  // The range is packed with the start in the upper 32 bits and the end in the lower: 5 and 9 give
  // 5 * 4294967296 + 9 = 21474836489.
  const model::ClassFieldSite later{"b.lua", (std::uint64_t{5} << 32) | 9};
  EXPECT_EQ(store.class_field_sites.at(std::pair<std::string, std::string>{"Foo", "x"}), later);
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // The list of a.lua keeps x although the field's site now points to b.lua: a file lists what it
  // declares, whichever declaration wins.
  EXPECT_EQ(store.file_class_fields.at("a.lua"), (Fields{{"Foo", "x"}}));
  EXPECT_EQ(store.file_class_fields.at("b.lua"), (Fields{{"Foo", "x"}, {"Foo", "y"}}));
  // Foo's set joins the fields of both declarations, {x} and {y}. Bare declares no field and so
  // gets no entry.
  EXPECT_EQ(store.cross_file_class_fields.at("Foo"), (model::StringSet{"x", "y"}));
  EXPECT_FALSE(store.cross_file_class_fields.contains("Bare"));
  EXPECT_EQ(store.declared_class_fields, store.cross_file_class_fields);
}

// Declarations of one class interleave their fields with other classes' and with each other;
// each (class, field) keeps the last declaration's site.
TEST(FinishWorkspaceStore, FieldSitesOfInterleavedDeclarations) {
  Fixture f;
  // Gives each field a range one wide at its own start, so the start alone tells which declaration
  // a site came from.
  auto with_fields = [](ClassDeclaration d, std::vector<std::pair<std::string, syntax::TextSize>> fields) {
    for (const auto& [name, start] : fields) d.member_ranges.emplace(name, syntax::TextRange{start, start + 1});
    return d;
  };
  // Foo declares d at 2 in a.lua and again at 7 in c.lua, with Bar in between. The later 7 must
  // win, while b, which c.lua doesn't repeat, keeps its site in a.lua.
  const std::vector<ClassDeclaration> classes = {
      with_fields(declared("Foo", "a.lua"), {{"b", 1}, {"d", 2}}),
      with_fields(declared("Bar", "b.lua"), {{"z", 3}, {"a", 4}}),
      with_fields(declared("Foo", "c.lua"), {{"e", 5}, {"a", 6}, {"d", 7}, {"c", 8}}),
      with_fields(declared("Eoo", "d.lua"), {{"q", 9}}),
  };
  const PreResolvedGlobals store = finish_workspace_store(f.clone(), classes, {});
  auto site = [](std::string path, syntax::TextSize start) {
    return model::ClassFieldSite{std::move(path), pack_field_range(syntax::TextRange{start, start + 1})};
  };
  // Nine declared fields leave eight keys, since d of Foo occurs twice. Comparing the whole map
  // also catches a stray key.
  const std::map<std::pair<std::string, std::string>, model::ClassFieldSite> expected = {
      {{"Bar", "a"}, site("b.lua", 4)}, {{"Bar", "z"}, site("b.lua", 3)}, {{"Eoo", "q"}, site("d.lua", 9)},
      {{"Foo", "a"}, site("c.lua", 6)}, {{"Foo", "b"}, site("a.lua", 1)}, {{"Foo", "c"}, site("c.lua", 8)},
      {{"Foo", "d"}, site("c.lua", 7)}, {{"Foo", "e"}, site("c.lua", 5)},
  };
  EXPECT_EQ(store.class_field_sites, expected);
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // The fields were given as e, a, d, c and come out in name order.
  EXPECT_EQ(store.file_class_fields.at("c.lua"), (Fields{{"Foo", "a"}, {"Foo", "c"}, {"Foo", "d"}, {"Foo", "e"}}));
}

// Declarations of one file come in runs that another file's declarations break: each file's
// list gathers its declarations' fields in declaration order, whichever run they come in, and
// two spellings of one path are one file.
TEST(FinishWorkspaceStore, ClassFieldsOfAFileGatherAcrossItsRuns) {
  Fixture f;
  // Starts rise in the order given, so a list ordered by start would differ from the expected one,
  // which is ordered by name.
  auto with_fields = [](ClassDeclaration d, std::vector<std::string> fields) {
    syntax::TextSize start = 1;
    for (const std::string& name : fields) {
      d.member_ranges.emplace(name, syntax::TextRange{start, start + 1});
      ++start;
    }
    return d;
  };
  // The runs of a.lua are broken by b.lua twice, and one of them is spelled ./a.lua. Empty has a
  // file but no fields.
  const std::vector<ClassDeclaration> classes = {
      with_fields(declared("Foo", "a.lua"), {"b", "a"}),
      with_fields(declared("Bar", "a.lua"), {"z"}),
      with_fields(declared("Baz", "b.lua"), {"q"}),
      with_fields(declared("Qux", "./a.lua"), {"m", "n", "k"}),
      with_fields(declared("Foo", "b.lua"), {"c"}),
      with_fields(declared("Empty", "a.lua"), {}),
  };
  const PreResolvedGlobals store = finish_workspace_store(f.clone(), classes, {});
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // Order by name holds only inside one declaration: Foo stays before Bar because it was declared
  // first, while its own b and a are swapped.
  const Fields in_a = {{"Foo", "a"}, {"Foo", "b"}, {"Bar", "z"}, {"Qux", "k"}, {"Qux", "m"}, {"Qux", "n"}};
  EXPECT_EQ(store.file_class_fields.at("a.lua"), in_a);
  EXPECT_EQ(store.file_class_fields.at("b.lua"), (Fields{{"Baz", "q"}, {"Foo", "c"}}));
  // Two keys show that ./a.lua got no list of its own and that Empty added nothing.
  EXPECT_EQ(store.file_class_fields.size(), 2u);
}

struct EmptyTableCase {
  std::string label;
  std::function<void(model::TableInfo&)> shape;  // applied to the value's table
  // One write per element to the field that holds the table; nullopt stands for a write without a
  // file.
  std::vector<std::optional<std::string>> writers;
  std::optional<std::vector<std::string>> files;  // none: no entry
};

TEST(FinishWorkspaceStore, FilesOfFieldsHoldingEmptyTables) {
  const auto bare = [](model::TableInfo&) {};
  // An empty list and a missing entry mean different things: the first says that no write matched,
  // the second that the value is not indexed. One write without a file is enough to lose the
  // entry, even when a.lua is known. The last four shapes each change one property of the bare
  // table, so each is shown to rule the value out by itself.
  const std::vector<EmptyTableCase> cases = {
      {"every write has a file: each once, in path order", bare, {"z/b.lua", "a.lua", "./a.lua"},
       std::vector<std::string>{"a.lua", "z/b.lua"}},
      {"no write matches: an empty list", bare, {}, std::vector<std::string>{}},
      {"a write without a file: no entry", bare, {"a.lua", std::nullopt}, std::nullopt},
      {"a table with a field: no entry",
       [](model::TableInfo& t) { t.fields.insert_or_assign("k", model::FieldInfo{}); }, {"a.lua"}, std::nullopt},
      {"a class table: no entry", [](model::TableInfo& t) { t.name = "Foo"; }, {"a.lua"}, std::nullopt},
      {"a table with a parent: no entry", [](model::TableInfo& t) { t.parents.push_back(TableIndex::global(0)); },
       {"a.lua"}, std::nullopt},
      {"an instance: no entry", [](model::TableInfo& t) { t.base = TableIndex::global(0); }, {"a.lua"}, std::nullopt},
  };
  for (const EmptyTableCase& c : cases) {
    SCOPED_TRACE(c.label);
    Fixture f;
    WorkspaceBuilder builder = f.clone();
    model::TableInfo table;
    c.shape(table);
    const TableIndex value = TableIndex::global(builder.tables.push(std::move(table)));
    const ExprId expr = ExprId::global(builder.exprs.push(model::Expr(model::Expr::Constant{ValueType::table(value)})));
    // Shares the path of the table value below, so only the kind of its value can keep it out of
    // the index.
    const ExprId not_a_table = ExprId::global(builder.exprs.push(model::Expr(model::Expr::Constant{ValueType::any()})));
    // Names the place as Root.a.t, which is what the writes are matched against.
    builder.field_value_paths.emplace(expr, FieldValuePath{"Root", {"a"}, "t"});
    builder.field_value_paths.emplace(not_a_table, FieldValuePath{"Root", {"a"}, "t"});
    // Two near misses: Root.b.t differs in the path and Root.a.u in the field. If either matched,
    // q.lua would turn up in a list.
    std::vector<ExternalGlobal> globals = {
        testing::from_file(testing::field_member("Root", {"b"}, "t", testing::table_value()), "q.lua"),
        testing::from_file(testing::field_member("Root", {"a"}, "u", testing::table_value()), "q.lua")};
    for (const auto& file : c.writers) {
      ExternalGlobal g = testing::field_member("Root", {"a"}, "t", testing::table_value());
      globals.push_back(file ? testing::from_file(std::move(g), *file) : std::move(g));
    }
    const PreResolvedGlobals store = finish_workspace_store(std::move(builder), {}, globals);
    const auto found = store.expr_writer_files.find(expr);
    EXPECT_EQ(found == store.expr_writer_files.end() ? std::nullopt : std::optional(found->second), c.files);
    // The set follows the presence of an entry and not its length, so a value with an empty list
    // is in it too.
    EXPECT_EQ(store.indexed_value_exprs.contains(expr), c.files.has_value());
    EXPECT_FALSE(store.expr_writer_files.contains(not_a_table));
  }
}

TEST(FinishWorkspaceStore, WriterFilesAreSortedByPath) {
  Fixture f;
  const SymbolIndex open = f.stubs.global("Open", {ValueType::any()});
  // Open was added after the fixture's first build. The store is built again before the clone, so
  // that the builder knows Open and the fixture's final comparison still holds.
  f.stub_store = f.stubs.build_value();
  WorkspaceBuilder builder = f.clone();
  // Root = { v = <open> } and the open global, both written by two files.
  model::FieldInfo v;
  // The expression is only a placeholder of unknown type; the writes that count are the calls in
  // the globals below.
  v.value_expr = ExprId::global(builder.exprs.push(model::Expr(model::Expr::Constant{ValueType::any()})));
  model::TableInfo root;
  root.fields.insert_or_assign("v", v);
  const TableIndex root_table = TableIndex::global(builder.tables.push(std::move(root)));
  builder.global_tables.emplace("Root", root_table);
  // A write of the whole Root table whose constructor sets v from a call, so v has a writer
  // without any assignment to Root.v.
  auto constructor = [](std::string path) {
    ExternalGlobal g = testing::from_file(testing::table_global("Root"), std::move(path));
    g.edit_working().table_fields = {{"v", testing::call_value(), {}}};
    return g;
  };
  // Each file's source marker travels with its path through the sort.
  auto marked = [](ExternalGlobal g, std::uint8_t marker) {
    g.source_marker = marker;
    return g;
  };
  // Each target is written by z/b.lua first and a.lua second, so input order and path order
  // differ.
  const std::vector<ExternalGlobal> globals = {
      marked(constructor("z/b.lua"), 2), constructor("a.lua"),
      marked(testing::from_file(testing::value_global("Open", testing::call_value()), "z/b.lua"), 3),
      testing::from_file(testing::value_global("Open", testing::call_value()), "a.lua")};
  const PreResolvedGlobals store = finish_workspace_store(std::move(builder), {}, globals);
  // Stops the test here, before the lookup by the same key.
  ASSERT_TRUE(store.expr_writer_records.contains(v.value_expr));
  // The marker belongs to the write and not to the file: z/b.lua carries 2 here and 3 for Open.
  // The unmarked writes of a.lua show 0.
  EXPECT_EQ(store.expr_writer_records.at(v.value_expr),
            (std::vector<model::WriterEntry>{{"a.lua", 0}, {"z/b.lua", 2}}));
  EXPECT_EQ(store.deferred_global_writers.at(open), (std::vector<model::WriterEntry>{{"a.lua", 0}, {"z/b.lua", 3}}));
  EXPECT_TRUE(store.deferred_value_exprs.contains(v.value_expr));
  ASSERT_TRUE(store.deferred_global_writers.contains(open));
  // Every writer is kept, not only the first in path order.
  EXPECT_EQ(paths_of(store.deferred_global_writers.at(open)), (std::vector<std::string>{"a.lua", "z/b.lua"}));
  // Plain global writes are not tied to an add-on root.
  EXPECT_FALSE(store.root_restricted_globals.contains(open));
  EXPECT_FALSE(store.root_restricted_exprs.contains(v.value_expr));
}

// Ids of several files met in no particular order: each file's list holds its own ids sorted,
// and two spellings of one path are one file.
TEST(FinishWorkspaceStore, PerFileIndexesGroupInterleavedIdsByFile) {
  Fixture f;
  f.stub_store = f.stubs.build_value();
  WorkspaceBuilder builder = f.clone();
  // Position in this array identifies both the function and the symbol made for it: a.lua has 1, 3
  // and 6, b.lua has 0 and 5, and the two spellings of the third file have 2 and 4.
  const char* const files[] = {"b.lua", "a.lua", "sub/c.lua", "a.lua", "sub/./c.lua", "b.lua", "a.lua"};
  std::vector<FunctionIndex> functions;
  std::vector<SymbolIndex> symbols;
  for (const char* file : files) {
    const FunctionIndex function = FunctionIndex::global(builder.functions.push(model::Function{}));
    builder.function_locations.get_mut_copy(function) = finish_site_at(file, 1);
    functions.push_back(function);
    const SymbolIndex symbol = SymbolIndex::global(builder.symbols.push(model::Symbol{}));
    builder.global_sources.emplace(symbol, GlobalSource{file, "G", 0, 1, ""});
    symbols.push_back(symbol);
  }
  // Marked and untyped overlap on one id; the union holds it once.
  for (std::size_t i : std::initializer_list<std::size_t>{0, 1, 4}) builder.marked_functions.insert(functions[i]);
  // With 0, 1 and 4 marked above, the union is 0, 1, 2, 4 and 6. Of these a.lua gets 1 and 6, with
  // 1 listed once although both sets hold it.
  for (std::size_t i : std::initializer_list<std::size_t>{1, 2, 6}) builder.untyped_param_functions.insert(functions[i]);

  const PreResolvedGlobals store = finish_workspace_store(std::move(builder), {}, {});
  // Turns array positions into ids. Pushes hand out rising ids, so positions written in rising
  // order give a sorted list.
  const auto fn = [&](std::initializer_list<std::size_t> at) {
    std::vector<FunctionIndex> out;
    for (std::size_t i : at) out.push_back(functions[i]);
    return out;
  };
  const auto sym = [&](std::initializer_list<std::size_t> at) {
    std::vector<SymbolIndex> out;
    for (std::size_t i : at) out.push_back(symbols[i]);
    return out;
  };
  EXPECT_EQ(store.file_function_ids.size(), 3u);
  EXPECT_EQ(store.file_function_ids.at("a.lua"), fn({1, 3, 6}));
  EXPECT_EQ(store.file_function_ids.at("b.lua"), fn({0, 5}));
  EXPECT_EQ(store.file_function_ids.at("sub/c.lua"), fn({2, 4}));
  EXPECT_EQ(store.marked_functions_by_file.size(), 3u);
  EXPECT_EQ(store.marked_functions_by_file.at("a.lua"), fn({1, 6}));
  EXPECT_EQ(store.marked_functions_by_file.at("b.lua"), fn({0}));
  EXPECT_EQ(store.marked_functions_by_file.at("sub/./c.lua"), fn({2, 4}));
  EXPECT_EQ(store.file_deferred_globals.size(), 3u);
  EXPECT_EQ(store.file_deferred_globals.at("a.lua"), sym({1, 3, 6}));
  EXPECT_EQ(store.file_deferred_globals.at("sub/c.lua"), sym({2, 4}));
  // A list that several runs filled keeps no spare room: the store keeps these lists per file.
  for (const auto* by_file : {&store.file_function_ids.get(), &store.marked_functions_by_file})
    for (const auto& [path, ids] : *by_file) EXPECT_EQ(ids.capacity(), ids.size()) << path;
  for (const auto& [path, ids] : store.file_deferred_globals) EXPECT_EQ(ids.capacity(), ids.size()) << path;
}

TEST(FinishWorkspaceStore, PerFileIndexesHoldWorkspaceEntriesOnly) {
  Fixture f;
  const FunctionIndex stub_function = f.stubs.function();
  f.stub_store = f.stubs.build_value();
  WorkspaceBuilder builder = f.clone();
  const std::uint64_t stub_count = f.stub_store.functions.len();
  const FunctionIndex own = FunctionIndex::global(builder.functions.push(model::Function{}));
  // Workspace ids go on where the stub ids end, and this boundary is what tells the two kinds
  // apart in the checks below.
  ASSERT_EQ(own.position(), stub_count);
  // Gets no location, so it must stay out of the per-file lists although it is put among the
  // untyped ones.
  const FunctionIndex unplaced = FunctionIndex::global(builder.functions.push(model::Function{}));
  builder.function_locations.get_mut_copy(own) = finish_site_at("a.lua", 1);
  // Places a stub function in the same file as the workspace one, so that only its id can keep it
  // out of that file's function list.
  builder.function_locations.get_mut_copy(stub_function) = finish_site_at("a.lua", 2);
  builder.marked_functions.insert(stub_function);
  builder.untyped_param_functions.insert(own);
  builder.untyped_param_functions.insert(unplaced);

  const SymbolIndex known = SymbolIndex::global(builder.symbols.push(model::Symbol{}));
  builder.scope0_symbols.insert_or_assign(model::SymbolName::name("Known"), known);
  builder.global_name_values.emplace("Known", TableIndex::global(0));
  // Has no symbol in scope0_symbols, so it can't be turned into an id and must leave no entry in
  // symbol_name_ids.
  builder.global_name_values.emplace("Unknown", TableIndex::global(0));
  builder.global_sources.emplace(known, GlobalSource{"g.lua", "Known", 1, 12, "Make()"});

  // No expression is pushed for these two ids; they serve as keys of the definition sites only.
  const ExprId first = ExprId::global(0);
  const ExprId second = ExprId::global(1);
  // Entered before the entry of the lower id and at the same offset 4 of d.lua, so the two compete
  // for one place in the file's list.
  builder.field_definition_sites[second] = {DefinitionSite{true, "later", "d.lua", 4}};
  builder.field_definition_sites[first] = {DefinitionSite{false, "x", "d.lua", 4}, DefinitionSite{true, "y", "d.lua", 8}};

  const PreResolvedGlobals store = finish_workspace_store(std::move(builder), {}, {});
  EXPECT_EQ(store.file_function_ids.size(), 1u);
  EXPECT_EQ(store.file_function_ids.at("a.lua"), (std::vector<FunctionIndex>{own}));
  // Unlike the function list above, this one keeps the stub function, because it was marked in the
  // workspace builder. The single key also shows that the unplaced function made none.
  EXPECT_EQ(store.marked_functions_by_file.at("a.lua"), (std::vector<FunctionIndex>{stub_function, own}));
  EXPECT_EQ(store.marked_functions_by_file.size(), 1u);

  EXPECT_EQ(store.symbol_name_ids, (model::IdMap<SymbolIndex, TableIndex>{{known, TableIndex::global(0)}}));
  EXPECT_EQ(store.file_deferred_globals.at("g.lua"), (std::vector<SymbolIndex>{known}));
  EXPECT_EQ(store.deferred_global_keys.at(known), "Known");
  // Source kind 1: the global is named by a creator call at the offset.
  const model::ValueGlobalSite site{"g.lua", 12, "Known", "Make()", true, true};
  EXPECT_EQ(store.value_global_sites.at(known), site);

  // Three sites come down to two, one per offset: at 4 the site x of the lower id stays and later
  // is left out, and 8 holds y.
  const std::vector<model::FileDefinitionSite> sites = {{4, false, "x"}, {8, true, "y"}};
  EXPECT_EQ(store.file_call_sites.at("d.lua"), sites);
  // Both expressions count as writers, also the one whose only site lost its place in the file's
  // list.
  EXPECT_TRUE(store.class_field_writer_exprs.contains(first));
  EXPECT_TRUE(store.class_field_writer_exprs.contains(second));
  // Stops the test before the second element is read. Each expression keeps its own full list of
  // sites, in the order given.
  ASSERT_EQ(store.expr_definition_sites.at(first).size(), 2u);
  EXPECT_EQ(store.expr_definition_sites.at(first)[1].path, "d.lua");
  EXPECT_EQ(store.expr_definition_sites.at(first)[1].start, 8u);

  EXPECT_EQ(store.stub_functions_end, f.stub_store.stub_functions_end);
  // The location was written through the builder, so it must show up in the workspace store alone
  // and leave the stub store without one.
  EXPECT_EQ(f.stub_store.function_locations.get(stub_function), nullptr);
}

}  // namespace
}  // namespace orvane::engine::pre_globals::workspace

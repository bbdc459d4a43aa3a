// Unused global and member functions found against a layered store and a reference index.
#include "engine/diagnostics/unused_workspace_functions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::diagnostics {
namespace {

using analysis::model::FunctionIndex;
using analysis::model::SymbolIndex;
using analysis::testing::TestStoreBuilder;
using core::ValueType;

// Builds a source location for the store. The name range is optional: left at zero it stands for
// not recorded, and a report then falls back to the range of the whole definition.
core::ExternalLocation at(std::string path, std::uint32_t start, std::uint32_t end, std::uint32_t name_start = 0,
                          std::uint32_t name_end = 0) {
  core::ExternalLocation out;
  out.path = std::move(path);
  out.start = start;
  out.end = end;
  out.name_start = name_start;
  out.name_end = name_end;
  return out;
}

// A function whose first parameter is `self`.
FunctionIndex method(TestStoreBuilder& sb) {
  analysis::model::Symbol self;
  self.name = analysis::model::SymbolName::name("self");
  self.versions.emplace_back();
  analysis::model::Function f;
  f.args.push_back(sb.symbol(std::move(self)));
  return sb.function(std::move(f));
}

// The two inputs of the search: the store says which functions exist and where they are defined,
// the index says which names each file refers to.
struct Workspace {
  analysis::model::StoreRef store;
  WorkspaceReferenceIndex index;
};

// Globals in a.lua and lib/x.lua, members of three classes, and the records of three files.
Workspace sample_workspace() {
  TestStoreBuilder sb;
  // The stub function and its global are created before everything else because the stub ends set
  // below are positions: entries before them belong to the stubs, so a later creation would pull
  // workspace functions into that range.
  const FunctionIndex stub = sb.function();
  const SymbolIndex stub_global = sb.global("StubFn", {ValueType::function(stub)});
  sb.fields().stub_symbols_end = stub_global.position() + 1;
  sb.fields().stub_functions_end = stub.position() + 1;

  // Adds a global whose only value is a new function and records where it is defined.
  auto global_function = [&](const std::string& name, core::ExternalLocation where) {
    const SymbolIndex id = sb.global(name, {ValueType::function(sb.function())});
    sb.fields().symbol_locations.get_mut_copy(id) = std::move(where);
  };
  // This is the one global here with a name range. It matches the text `function Unused`, where
  // the name starts after nine characters and ends at 15.
  global_function("Unused", at("a.lua", 0, 30, 9, 15));
  global_function("CalledElsewhere", at("a.lua", 40, 80));
  global_function("OnlyOwnGlobalRead", at("a.lua", 90, 120));
  // a.lua lists this name among its own root names below, and that is enough to count as a
  // reference even from the defining file.
  global_function("OwnRootRead", at("a.lua", 130, 160));
  global_function("_Private", at("a.lua", 170, 190));
  global_function("SLASH_CMD1", at("a.lua", 200, 210));
  global_function("LibraryFn", at("lib/x.lua", 0, 10));
  global_function("MetaFn", at("meta.lua", 0, 10));
  // Once a function, now a table: not a function any more.
  const SymbolIndex reassigned = sb.global("Reassigned", {ValueType::function(sb.function()), ValueType::table(sb.table())});
  sb.fields().symbol_locations.get_mut_copy(reassigned) = at("a.lua", 220, 230);
  // A function without a recorded location cannot be reported anywhere.
  sb.global("Nowhere", {ValueType::function(sb.function())});

  // Registers a function under its qualified name with a location. The owner table is passed for
  // the methods of the three classes and left out for plain functions in a table such as
  // `Util.clamp`.
  auto member = [&](const std::string& qualified, FunctionIndex id, core::ExternalLocation where,
                    std::optional<analysis::model::TableIndex> owner = std::nullopt) {
    sb.fields().qualified_function_names.write()[id] = qualified;
    sb.fields().function_locations.get_mut_copy(id) = std::move(where);
    if (owner) sb.fields().function_owners.write()[id] = analysis::model::FunctionOwner{*owner, qualified};
  };
  const analysis::model::TableIndex frame = sb.class_table("Frame");
  const analysis::model::TableIndex button = sb.class_table("Button");
  const analysis::model::TableIndex panel = sb.class_table("Panel");
  member("Frame:Hide", method(sb), at("b.lua", 0, 20, 15, 19), frame);
  // b.lua both defines this method and lists it in its function names, so unlike a global read, a
  // member reference from the defining file counts.
  member("Frame:Show", method(sb), at("b.lua", 30, 50), frame);
  // Two owners define `Update` on `self`: a call through `self` may reach either.
  member("Frame:Update", method(sb), at("b.lua", 60, 80), frame);
  member("Button:Update", method(sb), at("b.lua", 90, 110), button);
  // One owner only: reported.
  member("Panel:Layout", method(sb), at("b.lua", 120, 140), panel);
  // The underscore is looked for in the last part of the name, after the qualifier, and keeps the
  // member out of the results.
  member("Panel:_cache", method(sb), at("b.lua", 150, 160), panel);
  member("Util.clamp", sb.function(), at("b.lua", 170, 190));
  member("Lib.call", sb.function(), at("lib/x.lua", 20, 30));
  member("Meta.call", sb.function(), at("meta.lua", 20, 30));
  // Reuses the stub function, whose position is below the stub end, so it is left out although
  // nothing refers to it.
  member("Stub.call", stub, at("stub.lua", 0, 5));

  Workspace out{sb.build(), {}};
  // Each record holds what one file refers to, not what it defines. lib/x.lua and stub.lua get no
  // record: the first is left to the exclusion, the second to the stub range.
  FunctionReferences a;
  a.global_names = {"OnlyOwnGlobalRead"};
  a.root_names = {"OwnRootRead"};
  FunctionReferences b;
  b.global_names = {"CalledElsewhere"};
  b.function_names = {"Frame:Show"};
  FunctionReferences meta;
  // The flag alone keeps `MetaFn` and `Meta.call` out; the record holds no names.
  meta.is_meta_file = true;
  update_file_references(out.index, "a.lua", a);
  update_file_references(out.index, "b.lua", b);
  update_file_references(out.index, "meta.lua", meta);
  return out;
}

const ReferenceExclusion library = [](std::string_view path) { return path.starts_with("lib/"); };

TEST(UnusedWorkspaceFunctions, GlobalsThenMembersWithTheirRanges) {
  const Workspace w = sample_workspace();
  // The last field tells members from globals. The globals come first and do not follow their
  // positions: `OnlyOwnGlobalRead` at 90 is listed before `Unused` at 9.
  const std::vector<UnusedFunctionCandidate> expected = {
      // A file reading its own global does not count: only other files' reads do.
      {"a.lua", "OnlyOwnGlobalRead", 90, 120, false},
      // The name's range when recorded, else the definition's.
      {"a.lua", "Unused", 9, 15, false},
      {"b.lua", "Frame:Hide", 15, 19, true},
      {"b.lua", "Panel:Layout", 120, 140, true},
      {"b.lua", "Util.clamp", 170, 190, true},
  };
  EXPECT_EQ(find_unused_workspace_functions(*w.store, w.index, library), expected);
}

TEST(UnusedWorkspaceFunctions, WithoutTheExclusionLibraryFilesAreReported) {
  const Workspace w = sample_workspace();
  std::vector<std::string> names;
  // Passing no exclusion is allowed and means that no path is skipped.
  for (const auto& c : find_unused_workspace_functions(*w.store, w.index, nullptr)) names.push_back(c.name);
  EXPECT_NE(std::find(names.begin(), names.end(), "LibraryFn"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Lib.call"), names.end());
  // The meta file is recognised by the flag in its index record, so it stays out without an
  // exclusion too.
  EXPECT_EQ(std::find(names.begin(), names.end(), "MetaFn"), names.end());
}

TEST(UnusedWorkspaceFunctions, AGlobalLosesItsLastOutsideReader) {
  Workspace w = sample_workspace();
  // Runs the whole search again on each call, so it sees the index as it is at that moment.
  auto reported = [&] {
    for (const auto& c : find_unused_workspace_functions(*w.store, w.index, library))
      if (c.name == "CalledElsewhere") return true;
    return false;
  };
  EXPECT_FALSE(reported());
  // b.lua holds the only read of this global. Removing its record takes the count to zero, and the
  // function turns up without any change to the store.
  remove_file_references(w.index, "b.lua");
  EXPECT_TRUE(reported());
}

TEST(UnusedGlobalFunctions, TheCommandFormWalksTheScannedGlobals) {
  const Workspace w = sample_workspace();
  // Builds a scanned global with the declaration range 1 to 2 and no name range, so a candidate
  // showing 1 and 2 took its range from the declaration.
  auto scanned = [](std::string name, std::string file, annotations::GlobalKind kind) {
    annotations::ExternalGlobal g;
    g.name = std::move(name);
    g.kind = std::move(kind);
    g.source_path = std::filesystem::path(std::move(file));
    g.decl_start = 1;
    g.decl_end = 2;
    return g;
  };
  std::vector<annotations::ExternalGlobal> globals = {
      scanned("Unused", "a.lua", annotations::global_kind::Function{}),
      scanned("CalledElsewhere", "a.lua", annotations::global_kind::Function{}),
      // Not a workspace global: the stub's.
      scanned("StubFn", "a.lua", annotations::global_kind::Function{}),
      // A value that is not a function.
      scanned("OnlyOwnGlobalRead", "a.lua", annotations::global_kind::Value{}),
      scanned("LibraryFn", "lib/x.lua", annotations::global_kind::Function{}),
  };
  // A global may also be recorded as a value that happens to be a function. This one is still not
  // expected in the results, since a.lua lists the name among its root names.
  annotations::global_kind::Value function_value;
  function_value.value = annotations::FieldValueKind(annotations::value_kind::Function{});
  globals.push_back(scanned("OwnRootRead", "a.lua", function_value));
  globals.push_back(scanned("_Private", "a.lua", annotations::global_kind::Function{}));
  globals.back().name_start = 5;
  globals.back().name_end = 7;
  // The same name scanned in a second file gives a second candidate. Its path and range come from
  // the scanned entry and not from the store, which places `Unused` in a.lua.
  globals.push_back(scanned("Unused", "c.lua", annotations::global_kind::Function{}));
  globals.back().name_start = 5;
  globals.back().name_end = 7;

  const auto found = find_unused_global_functions(globals, *w.store, w.index, library);
  // The checks below index two entries and step past them, so a shorter result has to stop the
  // test here.
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0], (UnusedFunctionCandidate{"a.lua", "Unused", 1, 2, false}));
  EXPECT_EQ(found[1], (UnusedFunctionCandidate{"c.lua", "Unused", 5, 7, false}));
  // Then the members, as the server form lists them.
  const auto members = find_unused_member_functions(*w.store, w.index, library);
  // Comparing the whole tail with the member search also shows that none of the other scanned
  // globals got through.
  EXPECT_EQ(std::vector<UnusedFunctionCandidate>(found.begin() + 2, found.end()), members);
}

TEST(PushUnusedFunctionDiagnostics, OneListPerFileInCandidateOrder) {
  // The two b.lua entries are deliberately out of position order and have an a.lua entry between
  // them. The list for b.lua must keep 50 before 10, so grouping does not sort by offset.
  const std::vector<UnusedFunctionCandidate> candidates = {
      {"b.lua", "Later", 50, 60, false}, {"a.lua", "Only", 1, 4, false}, {"b.lua", "T.m", 10, 12, true}};
  const auto by_file = push_unused_function_diagnostics(candidates);
  // A fatal check, so that the lookups and indexing that follow have something to work on.
  ASSERT_EQ(by_file.size(), 2u);
  const auto& b = by_file.at("b.lua");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].message, "unused function 'Later' (no references in workspace)");
  EXPECT_EQ(b[1].message, "unused function 'T.m' (no references in workspace)");
  EXPECT_EQ(b[1].start, 10u);
  EXPECT_EQ(b[1].end, 12u);
  EXPECT_EQ(b[0].code, "unused-function");
  EXPECT_EQ(b[0].severity, SEVERITY_HINT);
}

}  // namespace
}  // namespace orvane::engine::diagnostics

// The on-demand analysis of a writer file: which files qualify, where the text comes from,
// the reduced settings, the one failure guard, and the two store lookups.
#include "engine/analysis/deferred/on_demand_analysis.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/config/config_set.hpp"
#include "platform/invariant.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using analysis::testing::TestStoreBuilder;

// Rebuilds the whole log text, closing newline included, so comparing it with the captured stderr
// also proves that nothing else was written.
std::string failure_line(const std::string& path, const std::string& message) {
  return "[ERROR orvane_analysis::analysis::deferred] Internal error analyzing " + path +
         " for the files that read it: " + message + "\n";
}

// GoogleTest constructs a new fixture for each test, so files written by one test are not seen by
// another.
class OnDemandAnalysisTest : public ::testing::Test {
 protected:
  // Hands back the full path as a string. The tests pass that same string as the key of open
  // texts, as the argument of the analysis and to the failure lookup, so the spelling has to match
  // throughout.
  std::string write(const std::string& name, std::string_view text) { return dir_.write(name, text).string(); }
  // Only forms the path and creates nothing on disk, which is what the tests of missing and
  // unsaved files rely on.
  std::string path_of(const std::string& name) const { return (dir_.path() / name).string(); }

  // Both parts default to null, so a plain store() has neither editor texts nor a configuration.
  // Each call builds a separate store.
  StoreRef store(std::shared_ptr<model::OpenTexts> open = nullptr,
                 std::shared_ptr<const config::ConfigSet> config = nullptr) {
    TestStoreBuilder builder;
    builder.fields().open_texts = std::move(open);
    builder.fields().config = std::move(config);
    return builder.build();
  }

  // The configuration file has to be on disk before load reads the directory. A failed load is
  // reported by the expectation, but the set is still returned.
  std::shared_ptr<const config::ConfigSet> config(std::string_view json) {
    dir_.write(".orvanerc.json", json);
    auto set = std::make_shared<config::ConfigSet>();
    EXPECT_TRUE(set->load(dir_.path()));
    return set;
  }

  test::TempDir dir_;
};

// The extension starts at the last dot of the last path component, and a name whose only dot comes
// first has none: "dir/..lua" qualifies while "dir/.lua" does not. Backslashes separate components
// too, so "dir\.LUA" counts as a bare dot name, and a trailing slash is ignored.
TEST(LuaFileNameTest, OnlyALuaExtensionInAnyCaseQualifies) {
  struct Case {
    const char* path;
    bool lua;
  };
  const Case cases[] = {
      {"a.lua", true},          {"Init.LUA", true},  {"dir/b.Lua", true},   {"dir\\c.lua", true},
      {"dir/..lua", true},      {"dir/d.lua/", true}, {".lua", false},      {"dir/.lua", false},
      {"lua", false},           {"a.lua.txt", false}, {"a.luac", false},    {"a.", false},
      {"dir/a.lua/..", false},  {"", false},          {"dir\\.LUA", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_lua_file_name(c.path), c.lua) << c.path;
}

// One file differs between editor and disk, and the other exists only in the editor, so each
// expected text can have come from one place only.
TEST_F(OnDemandAnalysisTest, TheEditorsTextWinsOverTheDisk) {
  const std::string on_disk = write("a.lua", "local from_disk = 1\n");
  const std::string only_open = path_of("new.lua");
  auto open = std::make_shared<model::OpenTexts>();
  // The key is the exact string that write returned, which is also what the analysis is asked for
  // below.
  open->texts.emplace(on_disk, "local from_editor = 2\n");
  open->texts.emplace(only_open, "local unsaved = 3\n");
  const StoreRef s = store(open);

  auto a = analyze_file_for_deferred(s, on_disk);
  // Asserts instead of expecting because the lines after it dereference the result.
  ASSERT_TRUE(a);
  EXPECT_EQ(a->tree->source(), "local from_editor = 2\n");
  EXPECT_EQ(a->analysis.current_path, on_disk);
  auto b = analyze_file_for_deferred(s, only_open);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->tree->source(), "local unsaved = 3\n");

  // Without an editor's text the disk is read, a UTF-8 byte-order mark dropped.
  const std::string marked = write("marked.lua", "\xEF\xBB\xBFlocal m = 1\n");
  // A fresh store without open texts forces the read from disk. The expected source is the file's
  // content minus its first three bytes.
  auto c = analyze_file_for_deferred(store(), marked);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->tree->source(), "local m = 1\n");
}

// Each path fails for its own reason: no file, a directory, text that is not UTF-8, a name that is
// not Lua, and a size too large. An empty result must not be taken for a failed run, so the count,
// the log and the failure marks all stay untouched.
TEST_F(OnDemandAnalysisTest, WritersThatCannotBeHadGiveNothingAndAreNeitherCountedNorLogged) {
  // The directory's name ends in .lua, so the name check alone would let it through.
  std::filesystem::create_directories(dir_.path() / "folder.lua");
  // The explicit lengths keep the zero bytes, since a string built from the bare literal would end
  // at the first one. In the second literal \000 is a complete octal escape and the 1 after it is
  // a character of its own, which makes six bytes.
  write("wide.lua", std::string("\xFF\xFE", 2) + std::string("x\0=\0001\0", 6));
  write("plain.txt", "local x = 1\n");
  // Created empty and then stretched to 2^32 bytes, or 4 GiB. The shift is done on a 64-bit value
  // because shifting a 32-bit one by 32 is undefined.
  const std::string huge = write("huge.lua", "");
  // Sparse: the size alone is refused before anything is read.
  std::filesystem::resize_file(huge, std::uint64_t{1} << 32);

  const StoreRef s = store();
  const std::vector<std::string> paths = {path_of("missing.lua"), path_of("folder.lua"), path_of("wide.lua"),
                                          path_of("plain.txt"), huge};
  ::testing::internal::CaptureStderr();
  for (const std::string& path : paths) EXPECT_FALSE(analyze_file_for_deferred(s, path)) << path;
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  const auto state = deferred_state_of(*s);
  // Zero after five requests shows that a writer that cannot be had is turned away before it
  // counts as an analysis.
  EXPECT_EQ(state->file_analysis_count(), 0u);
  for (const std::string& path : paths) EXPECT_FALSE(state->is_failed(path)) << path;
}

// The count follows the runs really started: 1 after the failure, still 1 after two skipped
// requests, 2 after the other file and 3 after the retry.
TEST_F(OnDemandAnalysisTest, AFailedRunIsLoggedOnceAndSkippedUntilTheFileIsInvalidated) {
  const std::string path = write("w.lua", "W = {}\n");
  const StoreRef s = store();
  // Fetched once and used to the end, so the later checks see changes made by the analysis calls
  // through the store.
  const auto state = deferred_state_of(*s);

  int harvests = 0;
  ::testing::internal::CaptureStderr();
  // The harvest callback is part of the guarded run: when it stops, the caller gets nothing even
  // though the analysis before it had finished.
  auto failed = analyze_file_for_deferred(s, path, [&](const OnDemandAnalysis&) {
    ++harvests;
    platform::invariant_stop("harvest broke");
  });
  EXPECT_FALSE(failed);
  // Asked again, with or without a harvest: nothing at once, no second line, no count.
  EXPECT_FALSE(analyze_file_for_deferred(s, path));
  // This callback would raise the counter to 2 if it ran, so the value of 1 checked below proves
  // that a skipped request never reaches its harvest.
  EXPECT_FALSE(analyze_file_for_deferred(s, path, [&](const OnDemandAnalysis&) { ++harvests; }));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), failure_line(path, "harvest broke"));
  EXPECT_EQ(harvests, 1);
  // A run that fails still counts, because it was started.
  EXPECT_EQ(state->file_analysis_count(), 1u);
  EXPECT_TRUE(state->is_failed(path));

  // Another file is not held back by it.
  const std::string other = write("other.lua", "O = 1\n");
  // The failure mark belongs to a path, not to the store as a whole.
  EXPECT_TRUE(analyze_file_for_deferred(s, other));
  EXPECT_EQ(state->file_analysis_count(), 2u);

  // Invalidation removes the mark, so the next request runs again although the text on disk is the
  // same.
  state->invalidate_file(path);
  EXPECT_FALSE(state->is_failed(path));
  // The harvest receives the finished analysis with its syntax tree, before the call returns it to
  // the caller.
  auto again = analyze_file_for_deferred(s, path, [&](const OnDemandAnalysis& done) {
    ++harvests;
    EXPECT_EQ(done.tree->source(), "W = {}\n");
  });
  EXPECT_TRUE(again);
  EXPECT_EQ(harvests, 2);
  EXPECT_EQ(state->file_analysis_count(), 3u);
}

// Here the invalidation comes before the failure, when there is no mark to remove yet. The failing
// run therefore has to notice that its text was invalidated after it started, or the new text
// would be skipped because of an error in the old one.
TEST_F(OnDemandAnalysisTest, AFailureOfATextInvalidatedMeanwhileIsNotRemembered) {
  const std::string path = write("edited.lua", "E = 1\n");
  const StoreRef s = store();
  const auto state = deferred_state_of(*s);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(analyze_file_for_deferred(s, path, [&](const OnDemandAnalysis&) {
    state->invalidate_file(path);  // the editor changed the file while its old text was analysed
    platform::invariant_stop("old text broke");
  }));
  // The failure is still logged; only the memory of it is dropped.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), failure_line(path, "old text broke"));
  EXPECT_FALSE(state->is_failed(path));
  EXPECT_TRUE(analyze_file_for_deferred(s, path));
  // Both the failed run and the one after it count.
  EXPECT_EQ(state->file_analysis_count(), 2u);
}

// Covers three kinds of throw: an invariant stop, a standard exception, whose what() text is used,
// and a thrown value that is no exception object and so has no text, which gets a fixed message.
TEST_F(OnDemandAnalysisTest, TheLogLineCarriesWhatTheFailureSaid) {
  struct Case {
    const char* name;
    // A std::function lets lambdas of different types share one table.
    std::function<void()> fail;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"stop.lua", [] { platform::invariant_stop("index out of bounds"); }, "index out of bounds"},
      {"error.lua", [] { throw std::runtime_error("bad value"); }, "bad value"},
      {"bare.lua", [] { throw 42; }, "unknown panic"},
  };
  // All rows share this store. Failures are remembered by path, so each row needs a file name of
  // its own or it would be skipped.
  const StoreRef s = store();
  for (const Case& c : cases) {
    const std::string path = write(c.name, "local x = 1\n");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(analyze_file_for_deferred(s, path, [&](const OnDemandAnalysis&) { c.fail(); }));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), failure_line(path, c.message));
  }
  // Three rows with three different files make three counted runs.
  EXPECT_EQ(deferred_state_of(*s)->file_analysis_count(), cases.size());
}

// The earlier failures came from the harvest; this one arises while the file is being analysed,
// before any harvest can run.
TEST_F(OnDemandAnalysisTest, AFailureInsideTheAnalysisItselfIsContained) {
  // The store names a global whose record it does not have: reading it stops the analysis.
  TestStoreBuilder builder;
  // Index 2^20, or 1048576, is far past the symbols of this store, to which the builder has added
  // none, so the name resolves but its record cannot be read.
  builder.fields().scope0_symbols.insert_or_assign(model::SymbolName::name("Broken"),
                                                   model::SymbolIndex::global(1u << 20));
  const StoreRef s = builder.build();
  // The file has to read Broken, otherwise the missing record would never be looked up.
  const std::string path = write("reader.lua", "local b = Broken\nprint(b)\n");

  bool harvested = false;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(analyze_file_for_deferred(s, path, [&](const OnDemandAnalysis&) { harvested = true; }));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(harvested);
  // With an empty message the line ends right after the colon and space. Cutting the newline
  // leaves the fixed start of the log line, so the test does not depend on the wording of the
  // inner error.
  const std::string head = failure_line(path, "");
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(log.rfind(head.substr(0, head.size() - 1), 0), 0u) << log;
  // A single newline means a single log line, whatever the message says.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_TRUE(deferred_state_of(*s)->is_failed(path));
  EXPECT_EQ(deferred_state_of(*s)->file_analysis_count(), 1u);
}

// The inner analysis runs inside the harvest of the outer one, so its failure must stop at the
// inner call and not unwind through the outer run.
TEST_F(OnDemandAnalysisTest, ANestedFailureLeavesTheReadingAnalysisGoingOn) {
  const std::string reader = write("reader.lua", "R = 1\n");
  const std::string writer = write("writer.lua", "W = 1\n");
  const StoreRef s = store();
  const auto state = deferred_state_of(*s);

  // Starts empty to keep two outcomes apart: a harvest that never ran leaves it empty, while an
  // inner call that gave nothing sets it to false.
  std::optional<bool> nested_gave_something;
  ::testing::internal::CaptureStderr();
  auto outer = analyze_file_for_deferred(s, reader, [&](const OnDemandAnalysis&) {
    nested_gave_something = analyze_file_for_deferred(
        s, writer, [](const OnDemandAnalysis&) { platform::invariant_stop("writer broke"); }).has_value();
  });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), failure_line(writer, "writer broke"));
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->tree->source(), "R = 1\n");
  // An empty optional does not equal false, so this also proves that the outer harvest ran.
  EXPECT_EQ(nested_gave_something, false);
  EXPECT_FALSE(state->is_failed(reader));
  EXPECT_TRUE(state->is_failed(writer));
  // Reader and writer each count once, nested or not.
  EXPECT_EQ(state->file_analysis_count(), 2u);
}

// The query context is ambient, so a nested analysis must begin with a default one and put the
// caller's back on both ways out, by return and by failure.
TEST_F(OnDemandAnalysisTest, TheCallersQueryContextIsBackAfterANestedAnalysis) {
  const std::string path = write("n.lua", "N = 1\n");
  const StoreRef s = store();
  queries::QueryContext caller;
  // Both values differ from the defaults, so a context that was not reset or not restored shows
  // up.
  caller.secrets_ruled_out = true;
  caller.call_site = queries::CallSite{std::vector<model::ExprId>{model::ExprId(3)}, model::FunctionIndex(1), 7, false};
  // The swap installs the caller's context and yields the previous one, which the guard puts back
  // at the end of the test so that later tests do not inherit it.
  const queries::QueryContextGuard restore(queries::QueryContext::swap(caller));

  // Runs as the harvest, so it looks at the context while the nested run is still in progress.
  auto nested_sees_default = [](const OnDemandAnalysis&) {
    EXPECT_FALSE(queries::QueryContext::current().secrets_ruled_out);
    EXPECT_FALSE(queries::QueryContext::current().call_site);
  };
  EXPECT_TRUE(analyze_file_for_deferred(s, path, nested_sees_default));
  EXPECT_TRUE(queries::QueryContext::current().secrets_ruled_out);
  EXPECT_EQ(queries::QueryContext::current().call_site, caller.call_site);

  // Also when the nested run fails.
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(analyze_file_for_deferred(s, write("m.lua", "M = 1\n"), [](const OnDemandAnalysis&) {
    platform::invariant_stop("stop");
  }));
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(queries::QueryContext::current().secrets_ruled_out);
  EXPECT_EQ(queries::QueryContext::current().call_site, caller.call_site);
}

// The path is never written to disk: the options follow from the store and the path, without
// opening the file.
TEST_F(OnDemandAnalysisTest, WithoutAConfigurationTheDefaultsHold) {
  const std::string path = path_of("a.lua");
  const ir::AnalysisOptions options = deferred_analysis_options(*store(), path);
  EXPECT_TRUE(options.framexml && options.allow_slash_commands && options.allow_binding_globals);
  EXPECT_TRUE(options.backward_param_types && options.correlated_return_overloads);
  EXPECT_FALSE(options.implicit_protected_prefix);
  EXPECT_FALSE(options.addon_namespace);
  EXPECT_TRUE(options.file_flavors.empty() && options.flavors.empty());
  ASSERT_TRUE(options.file_path);
  EXPECT_EQ(options.file_path->path, path);
}

// The configuration sets each fixed option to the opposite of its expected value, so one that
// leaked through would fail the checks below.
TEST_F(OnDemandAnalysisTest, AConfigurationGivesOnlyTheAddOnTableFlavorsAndTwoInferenceSwitches) {
  auto cfg = config(R"({"addonRoot": true, "framexml": false, "flavors": ["classic"],
      "globals": {"read": ["R"], "write": ["W"], "allowSlashCommands": false, "allowBindingGlobals": false},
      "inference": {"backwardParamTypes": false, "correlatedReturnOverloads": false,
                    "implicitProtectedPrefix": true}})");
  // Built by hand because the add-on table must be created in the same store that maps the root to
  // it.
  TestStoreBuilder builder;
  builder.fields().config = cfg;
  const model::TableIndex ns = builder.table();
  // The key is the project root while the analysed file lies in its subfolder sub, so the lookup
  // has to go by the root and not by the file's own folder.
  builder.fields().addon_tables_by_root.emplace(dir_.path().string(), ns);
  const StoreRef s = builder.build();
  const std::string path = path_of("sub/a.lua");

  const ir::AnalysisOptions options = deferred_analysis_options(*s, path);
  EXPECT_FALSE(options.backward_param_types);
  EXPECT_FALSE(options.correlated_return_overloads);
  EXPECT_EQ(options.addon_namespace, ns);
  EXPECT_FALSE(options.file_flavors.empty());
  EXPECT_EQ(options.flavors, options.file_flavors);
  // Fixed whatever the configuration says.
  EXPECT_TRUE(options.framexml && options.allow_slash_commands && options.allow_binding_globals);
  EXPECT_FALSE(options.implicit_protected_prefix);
  // The configuration lists R and W, yet neither list is carried over.
  EXPECT_FALSE(options.read_globals);
  EXPECT_FALSE(options.write_globals);
  EXPECT_FALSE(options.addon_name);
  // A root without a table of its own gives no override.
  EXPECT_FALSE(deferred_analysis_options(*store(nullptr, cfg), path).addon_namespace);
}

// A table counts when it has a name or a value type other than any. Only the symbol's last version
// is looked at: number then table gives the table, table then number gives nothing.
TEST(SymbolStoreTableTest, OnlyAnInformativeStoreTableCounts) {
  TestStoreBuilder builder;
  model::TableInfo named;
  named.name = "Named";
  const model::TableIndex good = builder.table(named);
  // Neither a name nor a value type, so it tells a reader nothing.
  const model::TableIndex bare = builder.table();
  model::TableInfo any_values;
  // A value type of any says no more than having none, unlike the number type below.
  any_values.value_type = core::ValueType::any();
  const model::TableIndex any_table = builder.table(any_values);
  model::TableInfo number_values;
  number_values.value_type = core::ValueType::number();
  const model::TableIndex number_table = builder.table(number_values);

  struct Case {
    const char* name;
    model::SymbolIndex symbol;
    std::optional<model::TableIndex> want;
  };
  const std::vector<Case> cases = {
      {"named table", builder.global("A", {core::ValueType::table(good)}), good},
      {"last version counts", builder.global("B", {core::ValueType::number(), core::ValueType::table(good)}), good},
      {"earlier table replaced", builder.global("C", {core::ValueType::table(good), core::ValueType::number()}),
       std::nullopt},
      {"bare table", builder.global("D", {core::ValueType::table(bare)}), std::nullopt},
      {"any values", builder.global("E", {core::ValueType::table(any_table)}), std::nullopt},
      {"typed values", builder.global("F", {core::ValueType::table(number_table)}), number_table},
      {"table without id", builder.global("G", {core::ValueType::table()}), std::nullopt},
      {"file table id", builder.global("H", {core::ValueType::table(model::TableIndex(2))}), std::nullopt},
      {"no versions", builder.symbol(model::Symbol{}), std::nullopt},
  };
  // The store is built after the case list because the rows themselves add symbols to the builder.
  const StoreRef s = builder.build();
  for (const Case& c : cases) EXPECT_EQ(symbol_store_table(*s, c.symbol), c.want) << c.name;
}

// Writers that are not Lua are ignored, wherever they stand in the list. Two Lua files leave no
// unique answer, and the extension matches in any case, so a.lua with b.LUA gives nothing.
TEST(UniqueLuaWriterTest, OneLuaFileAmongTheWritersIsTheWriter) {
  struct Case {
    const char* name;
    std::vector<std::string> writers;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {"two Lua files", {"a.lua", "b.LUA"}, std::nullopt},
      {"Lua and XML", {"a.lua", "a.xml"}, "a.lua"},
      {"XML first", {"a.xml", "b.Lua"}, "b.Lua"},
      {"only XML", {"a.xml"}, std::nullopt},
      {"empty list", {}, std::nullopt},
  };
  // Each row registers the same class name, so each needs a store of its own.
  for (const Case& c : cases) {
    TestStoreBuilder builder;
    std::vector<model::WriterEntry> entries;
    for (const std::string& w : c.writers) entries.push_back(model::WriterEntry{w, 0});
    builder.fields().class_writer_files.write().emplace("Shared", std::move(entries));
    const StoreRef s = builder.build();
    EXPECT_EQ(unique_lua_writer(*s, "Shared"), c.want) << c.name;
    // A class without any entry gives nothing, just like one with an empty list.
    EXPECT_FALSE(unique_lua_writer(*s, "Other")) << c.name;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred

// Cross-file lookups after the iterations, through fake deferred lookups: the owners of
// assigned paths are asked, classes other files write are looked at, and nothing is
// asked without cross-file writer data.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// The base's questions are const, so the two records are mutable and grow as the closing phase
// asks. The answers are fixed: no deferred owner is ever found, and the writer is whatever
// lua_writer holds, which is nothing unless a test sets it. An empty record therefore means the
// question was not put.
class LookupHooks : public resolve::ResolveHooks {
 public:
  bool deferred = false;
  std::optional<std::string> lua_writer;
  mutable std::vector<std::pair<TableIndex, std::string>> owner_lookups;
  mutable std::vector<std::string> writer_questions;

  bool deferred_context_active() const override { return deferred; }
  bool deferred_field_owner_lookup(AnalysisContext&, TableIndex table, std::string_view name) const override {
    owner_lookups.emplace_back(table, std::string(name));
    return false;
  }
  std::optional<std::string> unique_lua_writer(const PreResolvedGlobals&, std::string_view name) const override {
    writer_questions.emplace_back(name);
    return lua_writer;
  }
};

// The store must be complete before the context is built from it, so the context builder sits in
// an optional and is filled once the constructor has set up the store.
struct LookupFixture {
  TestStoreBuilder store_builder;
  std::optional<ContextBuilder> b;
  std::shared_ptr<LookupHooks> hooks = std::make_shared<LookupHooks>();

  explicit LookupFixture(bool writer_data = true, bool excluded = false) {
    store_builder.class_table("Widget");
    // The entry names other.lua while the context's path is this.lua, which makes Widget a class
    // that a different file writes.
    if (writer_data) store_builder.fields().class_writer_files.write()["Widget"] = {WriterEntry{"other.lua", 0}};
    if (excluded) store_builder.fields().cross_file_excluded_classes.insert("Widget");
    b.emplace(store_builder.build());
    b->ctx().current_path = "this.lua";
    // The context shares the hooks object with the fixture, so a test can change an answer after
    // construction and read the records after the run.
    b->ctx().resolve_state.hooks = hooks;
  }
  AnalysisContext& ctx() { return b->ctx(); }

  // `local A = {}` typed as its table, and the assigned path `A.<names...>`.
  TableIndex assigned_path(std::vector<std::string> path, bool typed = true) {
    const auto [table, constructor] = b->table_expr();
    const SymbolIndex a = b->local("A", b->root(), constructor);
    // Without this step A exists but has no resolved type, so there is no table whose owner could
    // be asked.
    if (typed) b->resolve(a, 0, ValueType::table(table));
    // The root name goes in front: {"b"} is recorded as A.b, and an empty list leaves the lone
    // name A.
    path.insert(path.begin(), "A");
    ctx().ir_state.assigned_field_paths.push_back(AssignedFieldPath{std::move(path), b->root()});
    return table;
  }

  // Call this last, since paths and tables added afterwards are not seen by the phase.
  void run() {
    resolve::size_memo(ctx());
    resolve::WorkLists lists;
    resolve::run_closing_phase(ctx(), lists);
  }
};

TEST(CrossFileLookups, TheOwnersOfAnAssignedPathsLastNameAreAsked) {
  struct Case {
    const char* name;
    std::vector<std::string> path;
    bool typed;
    bool asked;
  };
  const Case cases[] = {
      {"A.b with A typed", {"b"}, true, true},
      {"A.b with A untyped", {"b"}, false, false},
      {"a bare name is no path", {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookupFixture f;
    const TableIndex table = f.assigned_path(c.path, c.typed);
    f.run();
    using Lookups = std::vector<std::pair<TableIndex, std::string>>;
    // The question carries the table of A and the last name of the path. For A.b that is one pair,
    // the table and "b".
    EXPECT_EQ(f.hooks->owner_lookups, (c.asked ? Lookups{{table, "b"}} : Lookups{}));
    // The recorded paths are left as they were.
    EXPECT_EQ(f.ctx().ir_state.assigned_field_paths.size(), 1u);
  }
}

// The fixture has both triggers, a typed assigned path and a table named Widget. The tests around
// this one show that either leads to a question when writer data exists, so two empty records here
// come from the missing data alone.
TEST(CrossFileLookups, NothingIsAskedWithoutCrossFileWriters) {
  LookupFixture f(false);
  f.assigned_path({"b"});
  TableInfo info;
  info.name = "Widget";
  f.b->table_expr(info);
  f.run();
  EXPECT_TRUE(f.hooks->owner_lookups.empty());
  EXPECT_TRUE(f.hooks->writer_questions.empty());
}

TEST(CrossFileLookups, ClassesOtherFilesWriteAreLookedAtOutsideDeferredAnalyses) {
  struct Case {
    const char* name;
    bool deferred;
    bool excluded;
    bool asked;
  };
  const Case cases[] = {
      {"a class table of the file", false, false, true},
      {"inside another file's deferred analysis", true, false, false},
      {"a class excluded from cross-file typing", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookupFixture f(true, c.excluded);
    // Set before the run, through the object that the context already holds.
    f.hooks->deferred = c.deferred;
    TableInfo info;
    info.name = "Widget";
    f.b->table_expr(info);
    f.run();
    // Comparing the whole list also checks that Widget is asked about once and not repeated.
    EXPECT_EQ(f.hooks->writer_questions, (c.asked ? std::vector<std::string>{"Widget"} : std::vector<std::string>{}));
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

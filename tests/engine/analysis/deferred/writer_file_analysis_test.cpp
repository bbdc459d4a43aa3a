// The writer-group analysis: single runs over real files, the fixpoint driver with scripted
// members, the per-query answer comparison and the publication rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/deferred/iteration_answers.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/deferred/writer_file_analysis.hpp"
#include "engine/analysis/deferred/writer_group_fixpoint.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "platform/invariant.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using analysis::testing::TestStoreBuilder;
using core::ValueType;
using core::TableIndex;

// Passing nullopt still creates the entry: the global counts as written, but without a type. That
// is a different state from an id that is absent from global_types, and the comparison cases rely
// on the difference.
std::shared_ptr<const FileHarvest> file_with_global(std::uint64_t id, std::optional<ValueType> type) {
  auto harvest = std::make_shared<FileHarvest>();
  harvest->global_types.emplace(id, std::move(type));
  return harvest;
}

// Gives a table one field. As with the globals above, a nullopt type means that the field exists
// without a known type, not that it is missing.
std::shared_ptr<const TableFields> fields_with(const std::string& name, std::optional<ValueType> type) {
  auto fields = std::make_shared<TableFields>();
  MergedField field;
  field.type = std::move(type);
  fields->emplace(name, std::move(field));
  return fields;
}

// ---- answer comparison

// The field names of the table entry published for `key`, sorted; none when nothing usable is.
std::optional<std::vector<std::string>> published_field_names(const DeferredState& state, const DeferredKey& key) {
  // The callback runs on a usable entry and its result comes back in an optional. A harvest that
  // holds no table fields therefore gives an empty list, while an absent or unusable entry gives
  // nullopt.
  return state.probe(key, nullptr, [](const HarvestRef& h) {
    std::vector<std::string> out;
    if (h.fields()) {
      for (const auto& [name, field] : *h.fields()) out.push_back(name);
    }
    // Sorting keeps the expectations independent of the order in which the field container is
    // walked.
    std::sort(out.begin(), out.end());
    return out;
  });
}

TEST(IterationAnswersTest, EachQueryComparesOnlyWhatItReads) {
  const DeferredKey file = DeferredKey::file("a.lua");
  const DeferredKey table = DeferredKey::name("T");
  auto results = [](std::vector<std::pair<DeferredKey, HarvestRef>> entries) {
    IterationResults r;
    for (auto& [k, v] : entries) r.entries.insert_or_assign(k, v);
    return r;
  };
  // Each call builds a new harvest, so two equal results hold different objects and a comparison
  // by address would fail the "equal" cases. Global 7 varies, global 8 is a fixed string, and
  // global 9 is left unwritten so that a query for it finds nothing on either side.
  auto global_file = [](std::optional<ValueType> t) {
    auto h = std::make_shared<FileHarvest>();
    h->global_types.emplace(7, std::move(t));
    h->global_types.emplace(8, ValueType::string());
    return HarvestRef::of_file(h);
  };
  const DeferredQuery global7{DeferredQuery::GlobalType{7}};
  const DeferredQuery global9{DeferredQuery::GlobalType{9}};
  const DeferredQuery whole{DeferredQuery::WholeEntry{}};
  const DeferredQuery field_x{DeferredQuery::FieldName{"x"}};
  const DeferredQuery table_t{DeferredQuery::TableName{"T"}};

  struct Case {
    const char* what;
    DeferredKey key;
    DeferredQuery query;
    // An empty optional here becomes a null results pointer in the loop, which is how the absence
    // of any earlier iteration is expressed.
    std::optional<IterationResults> a;
    std::optional<IterationResults> b;
    bool equal;
  };
  std::vector<Case> cases = {
      {"both absent", file, global7, std::nullopt, std::nullopt, true},
      {"one absent", file, global7, std::nullopt, results({{file, global_file(ValueType::number())}}), false},
      {"same type, other harvests", file, global7, results({{file, global_file(ValueType::number())}}),
       results({{file, global_file(ValueType::number())}}), true},
      {"other type", file, global7, results({{file, global_file(ValueType::number())}}),
       results({{file, global_file(ValueType::boolean())}}), false},
      {"written without type vs typed", file, global7, results({{file, global_file(std::nullopt)}}),
       results({{file, global_file(ValueType::number())}}), false},
      {"unwritten in both", file, global9, results({{file, global_file(ValueType::number())}}),
       results({{file, global_file(ValueType::boolean())}}), true},
      {"file query on fields reads nothing", file, global7,
       results({{file, HarvestRef::of_fields(fields_with("x", ValueType::number()))}}),
       results({{file, HarvestRef::of_fields(fields_with("x", ValueType::string()))}}), true},
      {"field unchanged, another field changed", table, field_x,
       results({{table, HarvestRef::of_fields(fields_with("x", ValueType::number()))}}),
       [&] {
         // Copies the fields with x and adds y. The tables now differ as a whole, but a query for
         // x has to report them equal, or a member that read just x would be analysed again for
         // nothing.
         auto f = std::make_shared<TableFields>(*fields_with("x", ValueType::number()));
         f->emplace("y", MergedField{});
         return results({{table, HarvestRef::of_fields(f)}});
       }(),
       true},
      {"field type changed", table, field_x,
       results({{table, HarvestRef::of_fields(fields_with("x", ValueType::number()))}}),
       results({{table, HarvestRef::of_fields(fields_with("x", ValueType::string()))}}), false},
      {"whole entry sees any change", table, whole,
       results({{table, HarvestRef::of_fields(fields_with("x", ValueType::number()))}}),
       results({{table, HarvestRef::of_fields(fields_with("y", ValueType::number()))}}), false},
      {"whole entry, equal content", file, whole, results({{file, global_file(ValueType::number())}}),
       results({{file, global_file(ValueType::number())}}), true},
      {"table name in a file harvest", file, table_t, results({{file, global_file(ValueType::number())}}),
       results({{file, global_file(ValueType::boolean())}}), true},
  };
  for (const Case& c : cases) {
    const IterationResults* a = c.a ? &*c.a : nullptr;
    const IterationResults* b = c.b ? &*c.b : nullptr;
    EXPECT_EQ(request_answers_equal(c.key, c.query, a, b), c.equal) << c.what;
    // The comparison has to be symmetric, so every case runs a second time with its sides swapped.
    EXPECT_EQ(request_answers_equal(c.key, c.query, b, a), c.equal) << c.what << " (reversed)";
  }

  // Only the mark of a merged field's single writer is left out.
  auto writer = [&](std::uint8_t mark, const char* path) {
    // Builds a table whose field x differs solely in its single writer and that writer's mark,
    // which isolates those two members in the checks below.
    auto f = std::make_shared<TableFields>();
    MergedField m;
    m.single_writer = path;
    m.single_writer_mark = mark;
    f->emplace("x", m);
    return results({{table, HarvestRef::of_fields(f)}});
  };
  const IterationResults w1 = writer(1, "d/w.lua");
  const IterationResults w2 = writer(2, "d\\w.lua");
  const IterationResults w3 = writer(1, "d/v.lua");
  // w1 and w2 differ in the mark (1 and 2) and in the path separator, yet count as equal. w3
  // shares the mark of w1 but names another file, so the writer's path does take part in the
  // comparison.
  EXPECT_TRUE(request_answers_equal(table, field_x, &w1, &w2));
  EXPECT_FALSE(request_answers_equal(table, field_x, &w1, &w3));
}

// ---- the fixpoint driver, with scripted members

struct ScriptedGroup {
  // The order matches members: keys[i] is the key of members[i]. The results step pairs them by
  // index, so a key added here needs its member at the same position.
  std::vector<DeferredKey> keys = {DeferredKey::file("a.lua"), DeferredKey::file("b.lua")};
  std::vector<GroupMember> members;
  std::vector<std::string> analysed;  // path per analysis, in order
  // Stays 0 unless a_changes_each_time is set. From then on it grows by one with each analysis of
  // a.lua, so no two of its answers are alike.
  int version = 0;  // what a's last analysis exported
  bool a_changes_each_time = false;
  bool a_cached_stale = false;
  bool b_asks_for_a = true;
  // Filled in step with analysed, so index i in both lists describes the same analysis.
  std::vector<bool> saw_answers;  // per analysis: the iteration had answers

  ScriptedGroup() {
    for (const char* p : {"a.lua", "b.lua"}) {
      GroupMember m;
      m.path = p;
      members.push_back(m);
    }
  }

  // Runs the driver with three scripted steps. They capture this object by reference and record
  // into it, so the tests read analysed, saw_answers and version after the call. Flags have to be
  // set before run().
  FixpointOutcome run() {
    FixpointSteps steps;
    // Returning false tells the driver that the member has no cached facts and needs an analysis.
    // When a.lua is served as stale, the member is filled as an analysis would fill it, but marked
    // from_stale_cache so that a later iteration replaces the facts.
    steps.reuse_cached = [&](GroupMember& m) {
      if (!a_cached_stale || m.path != "a.lua") return false;
      m.has_facts = true;
      m.from_stale_cache = true;
      m.file_harvest = file_with_global(1, ValueType::number());
      return true;
    };
    steps.analyse = [&](GroupMember& m, const std::shared_ptr<const CycleIteration>& iteration) {
      analysed.push_back(m.path);
      saw_answers.push_back(iteration->answers != nullptr);
      // The number is the count of analyses so far, including this one. The first analysis of
      // a.lua notes "dep-a.lua-1", and a second one of b.lua that comes third overall notes
      // "dep-b.lua-3". Each analysis thus leaves a path of its own to look for in the outcome.
      note_dependency_paths({"dep-" + m.path + "-" + std::to_string(analysed.size())});
      m.has_facts = true;
      // A fresh analysis replaces cached facts, so the mark has to go; left set, the member would
      // still be described as stale.
      m.from_stale_cache = false;
      // The member object is kept from one iteration to the next. Without clearing, requests of
      // earlier analyses would pile up and decide whether it is analysed again.
      m.requests.clear();
      if (m.path == "a.lua") {
        // In a cycle, a changes with each analysis and asks for b, which repeats what it saw of a.
        if (a_changes_each_time) {
          ++version;
          // Asking for the whole of b.lua closes the cycle: b repeats a's last type, a asks for b,
          // and so each change comes back to a in a later iteration.
          m.requests.emplace_back(keys[1], DeferredQuery{DeferredQuery::WholeEntry{}});
        }
        // Version 0 exports the plain number type, the same type that the stale cache entry holds.
        // Versions 1, 2 and so on export the literals "1" and "2", which all differ.
        m.file_harvest = file_with_global(1, version == 0 ? ValueType::number()
                                                          : ValueType::number_literal(std::to_string(version)));
      } else {
        if (b_asks_for_a) m.requests.emplace_back(keys[0], DeferredQuery{DeferredQuery::GlobalType{1}});
        // The first iteration has no answers, so b falls back to string. Later it copies the type
        // of global 1 from a's previous harvest, which at() requires to be present.
        const HarvestRef* seen = iteration->answers ? iteration->answers->get(keys[0]) : nullptr;
        m.file_harvest = file_with_global(2, seen ? seen->file()->global_types.at(1) : ValueType::string());
      }
    };
    // Collects what the group knows after an iteration. Members without a harvest are left out, so
    // a query for them sees an absent entry rather than an empty one.
    steps.results = [&](const std::vector<GroupMember>& done) {
      IterationResults r;
      for (std::size_t i = 0; i < done.size(); ++i)
        if (done[i].file_harvest) r.entries.insert_or_assign(keys[i], HarvestRef::of_file(done[i].file_harvest));
      return r;
    };
    return solve_writer_group(keys, members, steps);
  }
};

// Iteration 1 analyses both: a exports number and b, with no answers yet, string. In iteration 2 a
// asked for nothing and is kept, while b's question about a went from absent to number, so b runs
// again and exports number. In iteration 3 that answer is unchanged, nobody runs, and the results
// match those of iteration 2.
TEST(WriterGroupFixpointTest, OnlyMembersWhoseAnswersChangedAreAnalysedAgainUntilTwoIterationsAgree) {
  ScriptedGroup group;
  const FixpointOutcome out = group.run();
  // b repeats what it saw of a: it changes once a's answer appears, then the third
  // iteration, where b's answer stayed and b is kept, agrees with the second.
  EXPECT_EQ(out.iterations, 3u);
  EXPECT_EQ(group.analysed, (std::vector<std::string>{"a.lua", "b.lua", "b.lua"}));
  EXPECT_EQ(group.saw_answers, (std::vector<bool>{false, false, true}));
  ASSERT_TRUE(out.results);
  EXPECT_EQ(out.results->entries.size(), 2u);
  // Every iteration's dependency set feeds the outcome; nothing is left on the thread's stack.
  for (const char* dep : {"dep-a.lua-1", "dep-b.lua-2", "dep-b.lua-3"}) EXPECT_TRUE(out.dependencies.contains(dep));
  // The driver has to take off each dependency set that it pushes. One left behind would collect
  // the paths of whatever ran next on this thread.
  EXPECT_TRUE(take_dependency_set().empty());
}

TEST(WriterGroupFixpointTest, MembersAskingNothingOfTheGroupConvergeAtTheSecondIteration) {
  ScriptedGroup group;
  group.b_asks_for_a = false;
  // No member has a request whose answer could change, so iteration 2 keeps both and repeats the
  // results of iteration 1. Agreement still has to be established by that second iteration,
  // although it analyses nothing.
  const FixpointOutcome out = group.run();
  EXPECT_EQ(out.iterations, 2u);
  EXPECT_EQ(group.analysed, (std::vector<std::string>{"a.lua", "b.lua"}));
}

TEST(WriterGroupFixpointTest, IterationsStopAtTheLimitAndOneMoreAfterAStaleCachedHarvest) {
  struct Case {
    bool stale;
    std::size_t iterations;
    std::size_t a_analyses;
  };
  // Without a stale entry a.lua is analysed in each of the 4 iterations. With one, iteration 1
  // takes the cached harvest without an analysis, and iterations 2 to 5 make the 4 analyses. The
  // extra iteration thus makes up for the one that the cache served.
  for (const Case c : {Case{false, 4, 4}, Case{true, 5, 4}}) {
    ScriptedGroup group;
    group.a_changes_each_time = true;
    group.a_cached_stale = c.stale;
    const FixpointOutcome out = group.run();
    EXPECT_EQ(out.iterations, c.iterations) << c.stale;
    EXPECT_EQ(std::count(group.analysed.begin(), group.analysed.end(), "a.lua"), c.a_analyses) << c.stale;
    // The last iteration's results are the outcome.
    const HarvestRef* a = out.results->get(DeferredKey::file("a.lua"));
    ASSERT_TRUE(a);
    // The version was raised 4 times in either case, so the expected type is the literal "4". An
    // outcome taken from an earlier iteration would carry a smaller number.
    EXPECT_EQ(a->file()->global_types.at(1), ValueType::number_literal(std::to_string(group.version)));
  }
}

TEST(WriterGroupFixpointTest, AStaleCachedMemberIsAnalysedAgainInTheSecondIteration) {
  ScriptedGroup group;
  group.a_cached_stale = true;
  group.b_asks_for_a = false;
  // Iteration 1 serves a.lua from the cache and analyses b.lua; iteration 2 analyses a.lua,
  // although a has no requests, because its facts were marked stale. That is why b.lua comes first
  // in the list.
  const FixpointOutcome out = group.run();
  // a's fresh analysis gives what the cache held, so the second iteration agrees.
  EXPECT_EQ(group.analysed, (std::vector<std::string>{"b.lua", "a.lua"}));
  EXPECT_EQ(out.iterations, 2u);
}

// ---- the whole call over files on disk

class WriterFileAnalysisTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, std::string_view text) { return dir_.write(name, text).string(); }

  // Tables Thing and Other, held by globals of those names; `writers` per table.
  model::StoreRef store(const std::vector<std::string>& thing_writers, const std::vector<std::string>& other_writers) {
    TestStoreBuilder b;
    const TableIndex thing = b.class_table("Thing");
    b.global("Thing", {ValueType::table(thing)});
    const TableIndex other = b.class_table("Other");
    b.global("Other", {ValueType::table(other)});
    // The list is keyed by the table's name, the same text that DeferredKey::name carries.
    for (const std::string& p : thing_writers) b.fields().class_writer_files.write()["Thing"].push_back({p, 0});
    for (const std::string& p : other_writers) b.fields().class_writer_files.write()["Other"].push_back({p, 0});
    return b.build();
  }

  test::TempDir dir_;
};

PathSet paths(std::initializer_list<std::string> list) { return PathSet(list.begin(), list.end()); }

TEST_F(WriterFileAnalysisTest, AFileKeyIsAnalysedOnceAndPublishedWithItsFileAsSourceAndDependency) {
  const std::string a = write("a.lua", "A = 1\n");
  const model::StoreRef s = store({}, {});
  const auto state = deferred_state_of(*s);
  const std::vector<DeferredKey> group = {DeferredKey::file(a)};
  analyze_writer_file(s, group);
  EXPECT_EQ(state->file_analysis_count(), 1u);
  ASSERT_TRUE(state->has_usable_entry(group[0]));
  // Opens a dependency set for the probe below. Reading an entry notes the paths it depends on,
  // and take_dependency_set hands back what was noted since this push, so the two calls have to
  // stay paired around the probe.
  push_dependency_set();
  EXPECT_TRUE(state->probe(group[0], nullptr, [](const HarvestRef& h) { return h.is_file(); }));
  EXPECT_EQ(take_dependency_set(), paths({a}));
  // The in-progress mark and the deferred frame belong to the thread. If either outlived the call,
  // later requests on this thread would be treated as nested ones.
  EXPECT_FALSE(file_in_progress_on_thread(a));
  EXPECT_EQ(deferred_frame_depth(), 0u);
}

TEST_F(WriterFileAnalysisTest, ACleanCachedHarvestIsPublishedWithoutAnAnalysis) {
  const std::string a = dir_.path().string() + "/a.lua";  // not even on disk
  const model::StoreRef s = store({}, {});
  const auto state = deferred_state_of(*s);
  auto cached = file_with_global(3, ValueType::number());
  // Records that the file asks for no other key, and the next line adds its harvests. Together
  // they let the call publish without reading the path, which does not exist.
  state->record_file_keys(a, {});
  state->record_file_harvest(a, {cached, std::make_shared<const FieldWriteHarvest>()});
  const std::vector<DeferredKey> group = {DeferredKey::file(a)};
  analyze_writer_file(s, group);
  EXPECT_EQ(state->file_analysis_count(), 0u);
  const auto served = state->probe(group[0], nullptr, [](const HarvestRef& h) { return h.file(); });
  ASSERT_TRUE(served);
  // Compares addresses: the published entry holds the very harvest that was cached, not an equal
  // one built anew.
  EXPECT_EQ(*served, cached.get());
}

TEST_F(WriterFileAnalysisTest, NothingIsPublishedForAFailedFileOrAFileAlreadyInProgress) {
  const std::string failed = write("failed.lua", "F = 1\n");
  const std::string missing = dir_.path().string() + "/missing.lua";
  const std::string busy = write("busy.lua", "B = 1\n");
  const model::StoreRef s = store({}, {});
  const auto state = deferred_state_of(*s);
  // The file is readable and valid, so the mark alone keeps it from being analysed. The missing
  // path beside it covers the case where there is nothing to read.
  state->mark_failed(failed);
  for (const std::string& p : {failed, missing}) {
    const std::vector<DeferredKey> group = {DeferredKey::file(p)};
    analyze_writer_file(s, group);
    EXPECT_FALSE(state->has_usable_entry(group[0])) << p;
  }
  {
    // Stands in for an analysis of busy.lua further up this thread's call stack. Analysing the
    // file again from within would recurse into it.
    InProgressFileGuard outer(busy);
    const std::vector<DeferredKey> group = {DeferredKey::file(busy)};
    analyze_writer_file(s, group);
    EXPECT_TRUE(file_in_progress_on_thread(busy));  // the outer mark stays
  }
  // Checked after the guard has gone, so the missing entry means that none was stored, not merely
  // that it was unusable while the file was in progress.
  EXPECT_FALSE(state->has_usable_entry(DeferredKey::file(busy)));
  // Covers all three files: neither the failed, the missing nor the busy one adds to the count.
  EXPECT_EQ(state->file_analysis_count(), 0u);
}

TEST_F(WriterFileAnalysisTest, TheFirstEntryUnderAnInProgressListStays) {
  const std::string a = write("a.lua", "A = 1\n");
  const model::StoreRef s = store({}, {});
  const auto state = deferred_state_of(*s);
  const std::vector<DeferredKey> group = {DeferredKey::file(a)};
  analyze_writer_file(s, group);
  const auto first = state->probe(group[0], nullptr, [](const HarvestRef& h) { return h.file(); });
  // Invalidation-free second run: the same (empty) in-progress list, so the new entry is dropped.
  state->record_file_keys(a, {});
  // Replaces the cached harvest with one that differs from the first analysis. If the second run
  // overwrote the entry, the probe below would return this object's address instead of the first
  // one.
  state->record_file_harvest(a, {file_with_global(1, std::nullopt), nullptr});
  analyze_writer_file(s, group);
  const auto second = state->probe(group[0], nullptr, [](const HarvestRef& h) { return h.file(); });
  ASSERT_TRUE(first && second);
  // These are addresses of harvests, so equality shows that the first entry itself is still being
  // served.
  EXPECT_EQ(*first, *second);
}

TEST_F(WriterFileAnalysisTest, ATableWithoutWritersGetsEmptyFields) {
  const model::StoreRef s = store({}, {});
  const auto state = deferred_state_of(*s);
  const std::vector<DeferredKey> group = {DeferredKey::name("Nobody")};
  analyze_writer_file(s, group);
  push_dependency_set();
  const auto size = state->probe(group[0], nullptr, [](const HarvestRef& h) {
    // The value -1 marks a harvest that holds no fields object at all, which keeps that case apart
    // from the expected empty one with size 0.
    return h.fields() ? static_cast<int>(h.fields()->size()) : -1;
  });
  // With no writer there is no file whose change could make the entry outdated, so reading it
  // notes no path.
  EXPECT_TRUE(take_dependency_set().empty());
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, 0);
}

TEST_F(WriterFileAnalysisTest, ATableKeyMergesItsWritersAndPublishesCoveredSideTables) {
  // This file writes to both tables, so analysing it for Thing also yields fields of Other. That
  // by-product is what may be published as a side entry.
  const std::string w1 = write("w1.lua", "Thing.count = 1\nOther.name = 'x'\n");
  const std::string w2 = write("w2.lua", "Thing.label = 'y'\n");
  const std::string elsewhere = write("elsewhere.lua", "Other.more = 2\n");
  struct Case {
    const char* what;
    std::vector<std::string> other_writers;
    bool side_entry;
  };
  const Case cases[] = {
      {"every writer of Other analysed", {w1}, true},
      {"Other has a writer outside the group", {w1, elsewhere}, false},
  };
  for (const Case& c : cases) {
    // Each case gets a store of its own, and with it a fresh deferred state. Otherwise entries and
    // the analysis count would carry over from the case before.
    const model::StoreRef s = store({w1, w2}, c.other_writers);
    const auto state = deferred_state_of(*s);
    const std::vector<DeferredKey> group = {DeferredKey::name("Thing")};
    analyze_writer_file(s, group);
    // Each writer's discovery analysis finds it does not read Thing back, then the real one.
    EXPECT_EQ(state->file_analysis_count(), 4u) << c.what;
    const auto names = published_field_names(*state, group[0]);
    ASSERT_TRUE(names) << c.what;
    EXPECT_EQ(*names, (std::vector<std::string>{"count", "label"})) << c.what;
    // A side entry is allowed if the group has analysed every writer of that table. In the second
    // case elsewhere.lua also writes Other, so an entry built from w1 alone would lack the field
    // "more" and nothing is published.
    EXPECT_EQ(state->has_usable_entry(DeferredKey::name("Other")), c.side_entry) << c.what;
    // The side entry depends on its own writers only.
    if (c.side_entry) {
      push_dependency_set();
      // The returned 0 is of no interest; the probe is made for the dependency paths that it
      // notes. The expected set holds w1 but not w2, although both were analysed for this group.
      state->probe(DeferredKey::name("Other"), nullptr, [](const HarvestRef&) { return 0; });
      EXPECT_EQ(take_dependency_set(), paths({w1})) << c.what;
    }
  }
}

TEST_F(WriterFileAnalysisTest, ATableThatAWriterReadsBackIsSolvedByIteration) {
  const std::string w1 = write("w1.lua", "Thing.count = 1\n");
  const std::string w2 = write("w2.lua", "Thing.label = 'y'\n");
  // The field "cached" appears nowhere in the text of w2.lua, which writes "label". Whichever of
  // the two names ends up in the table shows whether w2 was served from the cache or analysed.
  FieldWriteHarvest cached_fields;
  FieldHarvest cached;
  cached.types.push_back(ValueType::number());
  cached.is_write = 1;
  cached_fields.emplace(std::pair<std::string, std::string>{"Thing", "cached"}, cached);
  struct Case {
    const char* what;
    bool w1_reads_thing;
    std::uint64_t analyses;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      // Iteration: w2's clean cached harvest stands in for it; w1 asked nothing, so is kept.
      {"read back", true, 1, {"cached", "count"}},
      // Once: every writer is analysed.
      {"not read back", false, 2, {"count", "label"}},
  };
  for (const Case& c : cases) {
    const model::StoreRef s = store({w1, w2}, {});
    const auto state = deferred_state_of(*s);
    // Recording the keys in advance answers the discovery step, so the counts below contain no
    // discovery analyses. Listing Thing for w1, itself a writer of Thing, is what makes the table
    // depend on itself and selects the iteration.
    state->record_file_keys(w1, c.w1_reads_thing ? std::vector<DeferredKey>{DeferredKey::name("Thing")}
                                                 : std::vector<DeferredKey>{});
    state->record_file_keys(w2, {});
    state->record_file_harvest(w2, {std::make_shared<const FileHarvest>(),
                                    std::make_shared<const FieldWriteHarvest>(cached_fields)});
    const std::vector<DeferredKey> group = {DeferredKey::name("Thing")};
    analyze_writer_file(s, group);
    // With the read-back, w1 is analysed once and w2 comes from the cache, giving 1 and the fields
    // "cached" and "count". Without it the cached harvest of w2 is passed over, both files are
    // analysed, and "label" appears instead.
    EXPECT_EQ(state->file_analysis_count(), c.analyses) << c.what;
    const auto names = published_field_names(*state, group[0]);
    ASSERT_TRUE(names) << c.what;
    EXPECT_EQ(*names, c.fields) << c.what;
  }
}

TEST_F(WriterFileAnalysisTest, TwoFileKeysAreSolvedTogetherInPathOrder) {
  const std::string a = write("a.lua", "A = 1\n");
  const std::string b = write("b.lua", "B = 'b'\n");
  const model::StoreRef s = store({}, {});
  const auto state = deferred_state_of(*s);
  // Given out of order and with a repeat: each file is still analysed once.
  const std::vector<DeferredKey> group = {DeferredKey::file(b), DeferredKey::file(a), DeferredKey::file(b)};
  analyze_writer_file(s, group);
  EXPECT_EQ(state->file_analysis_count(), 2u);
  for (const std::string& p : {a, b}) {
    push_dependency_set();
    EXPECT_TRUE(state->probe(DeferredKey::file(p), nullptr, [](const HarvestRef& h) { return h.is_file(); }));
    // Both files were solved as one group, so each entry depends on both paths, and a change to
    // either file affects both entries.
    EXPECT_EQ(take_dependency_set(), paths({a, b})) << p;
  }
}

TEST_F(WriterFileAnalysisTest, AGroupWithOneFileBusyFurtherUpIsLeftAlone) {
  const std::string a = write("a.lua", "A = 1\n");
  const std::string b = write("b.lua", "B = 1\n");
  const model::StoreRef s = store({}, {});
  const auto state = deferred_state_of(*s);
  {
    InProgressFileGuard outer(b);
    const std::vector<DeferredKey> group = {DeferredKey::file(a), DeferredKey::file(b)};
    // The file a.lua is free and could be analysed alone, but the members of a group are solved
    // together, so one busy member holds back the whole group.
    analyze_writer_file(s, group);  // b is busy further up: nothing at all
    EXPECT_EQ(state->file_analysis_count(), 0u);
  }
  EXPECT_FALSE(state->has_usable_entry(DeferredKey::file(a)));
}

TEST(WriterFileAnalysisInvariantTest, AnEmptyGroupIsABrokenInvariant) {
  const model::StoreRef s = TestStoreBuilder().build();
  // A caller has to pass at least one key. An empty group is reported by throwing instead of
  // returning quietly with nothing published.
  EXPECT_THROW(analyze_writer_file(s, {}), platform::InvariantError);
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred

// The deferred resolvers: answers from the cache, refusals by the thread's context, answers
// from a fixpoint iteration, the collect slot, the site and candidate rules, and a real writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <shared_mutex>
#include <thread>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/deferred/resolvers.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/model/open_texts.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "field_records.hpp"
#include "engine/config/config_set.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using analysis::testing::TestStoreBuilder;
using core::ValueType;

PathSet path_set(std::initializer_list<std::string> list) { return PathSet(list.begin(), list.end()); }

std::shared_ptr<TableFields> one_field(const std::string& name, MergedField field) {
  auto fields = std::make_shared<TableFields>();
  fields->emplace(name, std::move(field));
  return fields;
}

using testing_fields::typed_field;

// A workspace whose cache already holds every answer:
//   a.lua defines shared function F, writes global G, types the call site at 10 and the
//   call pair (Lib, get), and stores through path (1, 5);
//   T is written by w1.lua and w2.lua (a Name key), U by u.lua alone (a File key).
class ResolversTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a = path_of("a.lua");
    b = path_of("b.lua");
    w1 = path_of("w1.lua");
    w2 = path_of("w2.lua");
    u = path_of("dir/u.lua");
    TestStoreBuilder builder;
    function = builder.function();
    unlisted_function = builder.function();
    builder.fields().marked_functions.insert(function);
    for (auto f : {function, unlisted_function}) builder.fields().function_locations.get_mut_copy(f).path = a;
    global = builder.global("G");
    builder.fields().deferred_global_keys.emplace(global, "G");
    builder.fields().value_global_sites.emplace(global, model::ValueGlobalSite{a, 0, "G", std::nullopt, true, false});
    builder.fields().file_call_keys[a].emplace_back("Lib", "get");
    builder.fields().class_writer_files.write()["T"] = {{w1, 0}, {w2, 0}};
    builder.fields().class_writer_files.write()["U"] = {{u, 0}};
    builder.fields().class_writer_files.write()["Empty"] = {};
    before_build(builder);
    store = builder.build();
    state = deferred_state_of(*store);

    auto harvest = std::make_shared<FileHarvest>();
    HarvestedSignature signature;
    signature.return_annotations.push_back(ValueType::number());
    harvest->function_signatures.emplace(function.value(), signature);
    harvest->function_signatures.emplace(unlisted_function.value(), signature);
    harvest->global_types.emplace(global.value(), ValueType::number());
    harvest->call_site_types.emplace(10, ValueType::string());
    harvest->call_site_types.emplace(20, ValueType::boolean());
    harvest->call_site_types.emplace(30, std::nullopt);
    harvest->call_returns.emplace(std::pair<std::string, std::string>{"Lib", "get"},
                                  std::vector<ValueType>{ValueType::string()});
    harvest->path_writes.emplace(std::pair<std::uint32_t, std::uint64_t>{1, 5},
                                 PathWriteHarvest{{ValueType::number()}, false, false});
    cache(DeferredKey::file(a), HarvestRef::of_file(harvest));

    MergedField x = typed_field(ValueType::number());
    x.writer_types = {{w1, 0, ValueType::number()}, {w2, 0, ValueType::string()}};
    cache(DeferredKey::name("T"), HarvestRef::of_fields(one_field("x", x)));

    auto u_harvest = std::make_shared<FileHarvest>();
    u_harvest->table_fields.emplace("U", *one_field("y", typed_field(ValueType::string())));
    cache(DeferredKey::file(u), HarvestRef::of_file(u_harvest));
  }

  virtual void before_build(TestStoreBuilder&) {}

  void cache(const DeferredKey& key, HarvestRef harvest, std::vector<std::string> in_progress = {}) {
    const std::vector<std::string> sources = key.is_file() ? std::vector<std::string>{key.text}
                                                           : std::vector<std::string>{w1, w2};
    DeferredEntry entry{std::move(harvest), std::move(in_progress), PathSet(sources.begin(), sources.end()),
                        std::make_shared<const std::vector<std::string>>(sources)};
    ASSERT_TRUE(state->store_entry(key, std::move(entry)));
  }

  std::string path_of(const std::string& name) const { return (dir_.path() / name).string(); }

  test::TempDir dir_;
  std::string a, b, w1, w2, u;
  model::FunctionIndex function, unlisted_function;
  model::SymbolIndex global;
  model::StoreRef store;
  std::shared_ptr<DeferredState> state;
};

TEST_F(ResolversTest, EachResolverReadsItsAnswerFromTheCache) {
  const auto signature = resolve_deferred_by_global_id(store, function);
  ASSERT_TRUE(signature);
  EXPECT_EQ(signature->return_annotations, std::vector<ValueType>{ValueType::number()});
  EXPECT_EQ(resolve_deferred_by_global_name(store, global), ValueType::number());
  EXPECT_EQ(resolve_deferred_call(store, "Lib", "get"), std::vector<ValueType>{ValueType::string()});
  // A table with two writers is asked by name, one with a single writer through that file.
  EXPECT_EQ(resolve_deferred_by_name(store, "T", "x"), ValueType::number());
  EXPECT_EQ(resolve_deferred_by_name(store, "U", "y"), ValueType::string());
  EXPECT_EQ(resolve_deferred_member(store, "U", "y", std::nullopt), ValueType::string());
  // What the other writer gives the field the current file also writes.
  EXPECT_EQ(resolve_deferred_field_type(store, "T", "x", w1), (resolve::DeferredFieldType{true, ValueType::string()}));
  EXPECT_EQ(state->file_analysis_count(), 0u);
}

TEST_F(ResolversTest, QuestionsWithoutAListedWriterGetNothingBeforeAnyProbe) {
  struct Case {
    const char* what;
    std::function<bool()> empty;
  };
  const Case cases[] = {
      // The cache would answer for this id: only the deferred marks admit it.
      {"function without deferred mark", [&] { return !resolve_deferred_by_global_id(store, unlisted_function); }},
      {"global without deferred key", [&] { return !resolve_deferred_by_global_name(store, model::SymbolIndex::global(999999)); }},
      {"call pair no file lists", [&] { return !resolve_deferred_call(store, "Lib", "put"); }},
      {"table without writers", [&] { return !resolve_deferred_member(store, "Nobody", "x", std::nullopt); }},
      {"table with an empty writer list", [&] { return !resolve_deferred_by_name(store, "Empty", "x"); }},
  };
  for (const Case& c : cases) {
    DependencySetGuard deps;
    CollectSlotGuard slot;
    EXPECT_TRUE(c.empty()) << c.what;
    EXPECT_TRUE(slot.take().empty()) << c.what;
    EXPECT_TRUE(deps.take().empty()) << c.what;
  }
  EXPECT_EQ(state->file_analysis_count(), 0u);
}

TEST_F(ResolversTest, AFileAskingForItselfInItsOwnAnalysisIsACycleEvenWithACachedAnswer) {
  DependencySetGuard deps;
  {
    DeferredFrameGuard frame({a}, nullptr, nullptr);
    EXPECT_FALSE(resolve_deferred_by_global_name(store, global));
    // Separators do not make it another file.
    std::string other_spelling = a;
    std::replace(other_spelling.begin(), other_spelling.end(), '/', '\\');
    DeferredFrameGuard inner({other_spelling}, nullptr, nullptr);
    EXPECT_FALSE(resolve_deferred_by_global_name(store, global));
  }
  // The question was still noted as a dependency of the running computation.
  EXPECT_EQ(deps.take(), path_set({a}));
}

TEST_F(ResolversTest, AFileInProgressIsReadBackOnlyByItsOwnKeyInsideItsGroupScope) {
  // An entry made while a.lua was in progress: usable now, unless a.lua is excluded.
  state->invalidate_file(a);
  auto harvest = std::make_shared<FileHarvest>();
  harvest->global_types.emplace(global.value(), ValueType::boolean());
  cache(DeferredKey::file(a), HarvestRef::of_file(harvest), {a});
  // The discovery of a.lua is known, so asking for its groups analyses nothing.
  state->record_file_keys(a, {});
  InProgressFileGuard busy(a);

  auto scope_of = [&](PathSet files, DeferredKeySet keys) {
    return std::make_shared<const WriterGroupScope>(WriterGroupScope{std::move(files), std::move(keys)});
  };
  struct Case {
    const char* what;
    bool frame;
    std::shared_ptr<const WriterGroupScope> scope;
    std::optional<ValueType> expected;
  };
  const Case cases[] = {
      {"no frame", false, nullptr, std::nullopt},
      {"frame without scope", true, nullptr, std::nullopt},
      {"scope without the file", true, scope_of({b}, {DeferredKey::file(a)}), std::nullopt},
      {"scope without the key", true, scope_of({a}, {DeferredKey::file(b)}), std::nullopt},
      // The first probe excludes a.lua and misses; the group is cached, so nothing is
      // analysed and the second probe answers.
      {"scope with file and key", true, scope_of({a}, {DeferredKey::file(a)}), ValueType::boolean()},
  };
  for (const Case& c : cases) {
    std::optional<DeferredFrameGuard> frame;
    if (c.frame) frame.emplace(std::vector<std::string>{path_of("asker.lua")}, nullptr, c.scope);
    EXPECT_EQ(resolve_deferred_by_global_name(store, global), c.expected) << c.what;
  }
  EXPECT_EQ(state->file_analysis_count(), 0u);

  // The first probe does not count the scope's files as in progress: an entry made while
  // nothing was in progress serves it, though it is unusable on this thread otherwise.
  auto calm = std::make_shared<FileHarvest>();
  calm->global_types.emplace(global.value(), ValueType::string());
  cache(DeferredKey::file(a), HarvestRef::of_file(calm));
  DeferredFrameGuard frame({path_of("asker.lua")}, nullptr, scope_of({a}, {DeferredKey::file(a)}));
  EXPECT_EQ(resolve_deferred_by_global_name(store, global), ValueType::string());
}

TEST_F(ResolversTest, AnIterationAnswersFromThePreviousIterationAndRecordsEachRequestOnce) {
  // The shared cache says number for T.x; the iterations say otherwise.
  const DeferredKey t = DeferredKey::name("T");
  auto answers = std::make_shared<IterationResults>();
  answers->entries.insert_or_assign(t, HarvestRef::of_fields(one_field("x", typed_field(ValueType::boolean()))));
  auto first = std::make_shared<const CycleIteration>(CycleIteration{{t}, nullptr});
  auto later = std::make_shared<const CycleIteration>(CycleIteration{{t}, answers});

  {
    // The frame analyses a writer of T: still answered, as T is a key of the iteration.
    DeferredFrameGuard frame({w1}, first, nullptr);
    EXPECT_FALSE(resolve_deferred_member(store, "T", "x", std::nullopt));
    EXPECT_FALSE(resolve_deferred_member(store, "T", "x", std::nullopt));
    EXPECT_EQ(innermost_frame_requests().size(), 1u);
    // Another field is another question about the same key.
    EXPECT_FALSE(resolve_deferred_by_name(store, "T", "z"));
    EXPECT_EQ(innermost_frame_requests().size(), 2u);
  }
  {
    DeferredFrameGuard frame({w1}, later, nullptr);
    EXPECT_EQ(resolve_deferred_member(store, "T", "x", std::nullopt), ValueType::boolean());
    const auto requests = innermost_frame_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, t);
    EXPECT_EQ(requests[0].second, DeferredQuery{DeferredQuery::FieldName{"x"}});
  }
  EXPECT_EQ(state->file_analysis_count(), 0u);
}

TEST_F(ResolversTest, WithTheCollectSlotOpenEachResolverOnlyNamesItsKeys) {
  const WriterSite sites[] = {{a, 10}, {b, 10}};
  const WriterEntry candidates{{a, path_of("skipped.lua"), b}, false};
  struct Case {
    const char* what;
    std::function<bool()> empty;
    std::vector<DeferredKey> keys;
  };
  PathSet dependencies;
  const Case cases[] = {
      {"by global id", [&] { return !resolve_deferred_by_global_id(store, function); }, {DeferredKey::file(a)}},
      {"by global name", [&] { return !resolve_deferred_by_global_name(store, global); }, {DeferredKey::file(a)}},
      {"call", [&] { return !resolve_deferred_call(store, "Lib", "get"); }, {DeferredKey::file(a)}},
      {"for build stops at its first site", [&] { return !resolve_deferred_for_build(store, sites); },
       {DeferredKey::file(a)}},
      {"by key names every kept candidate",
       [&] {
         return !resolve_deferred_by_key(store, candidates, 1, 5, a, std::string_view(path_of("skipped.lua")),
                                         dependencies);
       },
       {DeferredKey::file(a), DeferredKey::file(b)}},
      {"by name", [&] { return !resolve_deferred_by_name(store, "T", "x"); }, {DeferredKey::name("T")}},
      {"member", [&] { return !resolve_deferred_member(store, "U", "y", u); }, {DeferredKey::file(u)}},
      {"field type", [&] { return !resolve_deferred_field_type(store, "T", "x", w1).applicable; }, {}},
      {"field fallback", [&] { return !resolve_deferred_field_fallback(store, "T", "x", w1); }, {}},
  };
  for (const Case& c : cases) {
    DependencySetGuard deps;
    CollectSlotGuard slot;
    EXPECT_TRUE(c.empty()) << c.what;
    EXPECT_EQ(slot.take(), c.keys) << c.what;
    EXPECT_TRUE(deps.take().empty()) << c.what;
  }
  EXPECT_TRUE(dependencies.empty());
  EXPECT_EQ(state->file_analysis_count(), 0u);
}

TEST_F(ResolversTest, ABuildGetsATypeOnlyWhenEverySiteGivesTheSameOne) {
  struct Case {
    const char* what;
    std::vector<WriterSite> sites;
    std::optional<ValueType> expected;
  };
  const Case cases[] = {
      {"no sites", {}, std::nullopt},
      {"one site", {{a, 10}}, ValueType::string()},
      {"equal sites", {{a, 10}, {a, 10}}, ValueType::string()},
      {"different types", {{a, 10}, {a, 20}}, std::nullopt},
      {"a site written without a type", {{a, 10}, {a, 30}}, std::nullopt},
      {"a site the file does not write", {{a, 10}, {a, 40}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_deferred_for_build(store, c.sites), c.expected) << c.what;
}

TEST_F(ResolversTest, KeyedReturnsNeedEveryKeptCandidateAndNoKnownFunctionStore) {
  // b.lua stores a function through the path; c.lua does not write it at all.
  const std::string c_path = path_of("c.lua");
  auto with_write = [](bool stores_function) {
    auto h = std::make_shared<FileHarvest>();
    h->path_writes.emplace(std::pair<std::uint32_t, std::uint64_t>{1, 5},
                           PathWriteHarvest{{ValueType::string()}, stores_function, false});
    return HarvestRef::of_file(h);
  };
  cache(DeferredKey::file(b), with_write(true));
  cache(DeferredKey::file(c_path), HarvestRef::of_file(std::make_shared<FileHarvest>()));
  const std::string d_path = path_of("d.lua");
  cache(DeferredKey::file(d_path), with_write(false));

  using Lists = std::vector<std::vector<ValueType>>;
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::optional<std::string> skip;
    std::optional<Lists> expected;
    PathSet dependencies;
  };
  const Case cases[] = {
      {"every candidate writes", {a, d_path}, std::nullopt, Lists{{ValueType::number()}, {ValueType::string()}},
       path_set({a, d_path})},
      {"one candidate writes nothing", {a, c_path, d_path}, std::nullopt, std::nullopt, path_set({a})},
      {"a known function is stored", {a, b, d_path}, std::nullopt, std::nullopt, path_set({a, b})},
      {"the skipped file is not asked", {a, c_path}, c_path, Lists{{ValueType::number()}}, path_set({a})},
      {"no candidate kept", {a}, a, Lists{}, {}},
  };
  for (const Case& c : cases) {
    PathSet dependencies;
    const std::optional<std::string_view> skip = c.skip ? std::optional<std::string_view>(*c.skip) : std::nullopt;
    EXPECT_EQ(resolve_deferred_by_key(store, WriterEntry{c.paths, false}, 1, 5, std::nullopt, skip, dependencies),
              c.expected)
        << c.what;
    EXPECT_EQ(dependencies, c.dependencies) << c.what;
  }
}

TEST_F(ResolversTest, TheOwnWriterAndADeferredContextGiveTheFieldLookupsNoAnswer) {
  // u.lua is U's only writer: asked from u.lua, however its separators are spelt.
  std::string u_backslashed = u;
  std::replace(u_backslashed.begin(), u_backslashed.end(), '/', '\\');
  for (const std::string& current : {u, u_backslashed}) {
    DependencySetGuard deps;
    EXPECT_FALSE(resolve_deferred_field_type(store, "U", "y", current).applicable) << current;
    EXPECT_FALSE(resolve_deferred_field_fallback(store, "U", "y", current)) << current;
    EXPECT_TRUE(deps.take().empty()) << current;
  }
  // The member lookup has no such exit.
  EXPECT_EQ(resolve_deferred_member(store, "U", "y", u_backslashed), ValueType::string());
  {
    DeferredFrameGuard frame({path_of("elsewhere.lua")}, nullptr, nullptr);
    EXPECT_FALSE(resolve_deferred_field_type(store, "T", "x", w1).applicable);
  }
  // A file that is not among the field's writers has no "other writers" answer.
  EXPECT_FALSE(resolve_deferred_field_type(store, "T", "x", a).applicable);
}

// The restrict flag keeps only candidates under the reader's add-on root.
class RestrictedResolversTest : public ResolversTest {
 protected:
  void before_build(TestStoreBuilder& builder) override {
    dir_.write("addon/.orvanerc.json", R"({"addonRoot": true})");
    auto config = std::make_shared<config::ConfigSet>();
    ASSERT_TRUE(config->load(dir_.path() / "addon"));
    builder.fields().config = std::move(config);
  }
};

TEST_F(RestrictedResolversTest, ARestrictedEntryKeepsOnlyCandidatesUnderTheReadersRoot) {
  const std::string inside = path_of("addon/in.lua");
  const std::string outside = path_of("other/out.lua");  // has nothing cached and is not on disk
  auto harvest = std::make_shared<FileHarvest>();
  harvest->path_writes.emplace(std::pair<std::uint32_t, std::uint64_t>{1, 5},
                               PathWriteHarvest{{ValueType::boolean()}, false, false});
  cache(DeferredKey::file(inside), HarvestRef::of_file(harvest));
  const std::string reader = path_of("addon/sub/reader.lua");

  PathSet dependencies;
  EXPECT_EQ(resolve_deferred_by_key(store, WriterEntry{{outside, inside}, true}, 1, 5, reader, std::nullopt,
                                    dependencies),
            (std::vector<std::vector<ValueType>>{{ValueType::boolean()}}));
  EXPECT_EQ(dependencies, path_set({inside}));
  // Unrestricted, the outside file counts and has nothing.
  EXPECT_FALSE(resolve_deferred_by_key(store, WriterEntry{{outside, inside}, false}, 1, 5, reader, std::nullopt,
                                       dependencies));
  // A reader outside every root keeps every candidate.
  EXPECT_FALSE(resolve_deferred_by_key(store, WriterEntry{{outside, inside}, true}, 1, 5, path_of("x.lua"),
                                       std::nullopt, dependencies));
}

// ---- a real writer file on disk

class WriterOnDiskTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, std::string_view text) { return dir_.write(name, text).string(); }
  // A store whose class table `Thing` has the two writers; with open texts, their lock can
  // hold an analysis back.
  static model::StoreRef thing_store(const std::string& w1, const std::string& w2, bool open_texts) {
    TestStoreBuilder builder;
    const model::TableIndex thing = builder.class_table("Thing");
    builder.global("Thing", {ValueType::table(thing)});
    builder.fields().class_writer_files.write()["Thing"] = {{w1, 0}, {w2, 0}};
    if (open_texts) builder.fields().open_texts = std::make_shared<model::OpenTexts>();
    return builder.build();
  }
  test::TempDir dir_;
};

TEST_F(WriterOnDiskTest, AMissIsAnsweredByAnalysingTheWritersOnceAndThenFromTheCache) {
  const std::string w1 = write("w1.lua", "Thing.count = 1\n");
  const std::string w2 = write("w2.lua", "Thing.label = 'y'\n");
  const model::StoreRef store = thing_store(w1, w2, false);
  const auto state = deferred_state_of(*store);

  DependencySetGuard deps;
  const std::optional<ValueType> count = resolve_deferred_by_name(store, "Thing", "count");
  ASSERT_TRUE(count);
  EXPECT_TRUE(count->is(core::TypeKind::Number));
  const std::uint64_t analyses = state->file_analysis_count();
  EXPECT_GT(analyses, 0u);
  EXPECT_EQ(resolve_deferred_by_name(store, "Thing", "label").has_value(), true);
  EXPECT_FALSE(resolve_deferred_by_name(store, "Thing", "missing"));
  EXPECT_EQ(state->file_analysis_count(), analyses);
  EXPECT_EQ(deps.take(), path_set({w1, w2}));
}

TEST_F(WriterOnDiskTest, TwoThreadsMissingTogetherAgreeWithoutExtraAnalyses) {
  const std::string w1 = write("w1.lua", "Thing.count = 1\n");
  const std::string w2 = write("w2.lua", "Thing.label = 'y'\n");
  auto make_store = [&] { return thing_store(w1, w2, true); };
  const model::StoreRef alone = make_store();
  ASSERT_TRUE(resolve_deferred_by_name(alone, "Thing", "count"));
  const std::uint64_t expected = deferred_state_of(*alone)->file_analysis_count();

  const model::StoreRef store = make_store();
  // Detached askers own what they use: a hang fails the test instead of blocking it.
  auto ask = [store] {
    std::promise<std::optional<ValueType>> answer;
    auto future = answer.get_future();
    std::thread([store, answer = std::move(answer)]() mutable {
      answer.set_value(resolve_deferred_by_name(store, "Thing", "count"));
    }).detach();
    return future;
  };
  std::future<std::optional<ValueType>> first, second;
  {
    // Holding the texts keeps the first thread inside its analysis while the second arrives.
    auto texts = std::const_pointer_cast<model::OpenTexts>(store->open_texts);
    std::unique_lock hold(texts->mutex);
    first = ask();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    second = ask();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (auto* f : {&first, &second}) ASSERT_EQ(f->wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const std::optional<ValueType> a = first.get(), b = second.get();
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->eq(*b));
  EXPECT_EQ(deferred_state_of(*store)->file_analysis_count(), expected);
}

// Many askers with nothing held: one that looked before another published and claimed after
// it released must find the entries instead of analysing the writers again.
TEST_F(WriterOnDiskTest, ManyAskersAtOnceAnalyseEachWriterOnce) {
  const std::string w1 = write("w1.lua", "Thing.count = 1\n");
  const std::string w2 = write("w2.lua", "Thing.label = 'y'\n");
  auto make_store = [&] { return thing_store(w1, w2, false); };
  const model::StoreRef alone = make_store();
  ASSERT_TRUE(resolve_deferred_by_name(alone, "Thing", "count"));
  const std::uint64_t expected = deferred_state_of(*alone)->file_analysis_count();

  int rounds_with_extra_analyses = 0;
  for (int round = 0; round < 200; ++round) {
    const model::StoreRef store = make_store();
    std::atomic<int> answered{0};
    std::vector<std::thread> askers;
    for (int i = 0; i < 8; ++i)
      askers.emplace_back([&] { answered += resolve_deferred_by_name(store, "Thing", "count").has_value(); });
    for (std::thread& t : askers) t.join();
    ASSERT_EQ(answered.load(), 8) << "round " << round;
    rounds_with_extra_analyses += deferred_state_of(*store)->file_analysis_count() != expected;
  }
  EXPECT_EQ(rounds_with_extra_analyses, 0);
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred

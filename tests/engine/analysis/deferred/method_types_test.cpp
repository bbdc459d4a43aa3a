// Deferred method types: the per-writer records, their cache and claims, and the union of writers.
#include "engine/analysis/deferred/method_types.hpp"

#include <chrono>
#include <future>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using analysis::testing::TestStoreBuilder;
using core::ValueType;
using model::Expr;
using model::ExprId;

// A store class `Widget` with the methods `Run` and `Stop`, whose values the given files write;
// the files' texts are the editor's.
struct WidgetStore {
  ExprId run, stop;
  StoreRef store;

  WidgetStore(std::map<std::string, std::string> texts, std::vector<std::string> run_writers,
              std::vector<std::string> stop_writers = {}) {
    TestStoreBuilder b;
    run = b.expr(Expr::Constant{ValueType::any()});
    stop = b.expr(Expr::Constant{ValueType::any()});
    model::TableInfo widget;
    model::FieldInfo run_field, stop_field;
    run_field.value_expr = run;
    stop_field.value_expr = stop;
    widget.fields.try_emplace("Run", run_field);
    widget.fields.try_emplace("Stop", stop_field);
    const model::TableIndex table = b.class_table("Widget", std::move(widget));
    b.global("Widget", {ValueType::table(table)});
    auto open = std::make_shared<model::OpenTexts>();
    for (auto& [path, text] : texts) open->texts.emplace(path, text);
    b.fields().open_texts = open;
    b.fields().indexed_value_exprs = {run, stop};
    b.fields().expr_writer_files[run] = std::move(run_writers);
    if (!stop_writers.empty()) b.fields().expr_writer_files[stop] = std::move(stop_writers);
    store = b.build();
  }
};

const char* const kA = "/ws/a.lua";  // Run returns a number
const char* const kB = "/ws/b.lua";  // Run returns another number
const char* const kC = "/ws/c.lua";  // Run returns a string
const char* const kNil = "/ws/nil.lua";
const char* const kNone = "/ws/none.lua";  // does not write Run

std::map<std::string, std::string> widget_files() {
  return {{kA, "function Widget:Run() return 1 end\n"},
          {kB, "function Widget:Run() return 2 end\n"},
          {kC, "function Widget:Run() return 'x' end\n"},
          {kNil, "Widget.Run = nil\n"},
          {kNone, "local unrelated = 1\n"}};
}

std::uint64_t analyses(const WidgetStore& s) { return deferred_state_of(*s.store)->file_analysis_count(); }

// The type file `path` alone gives Run, as its cached record holds it.
ValueType recorded_run_type(const WidgetStore& s, const char* path) {
  auto record = deferred_state_of(*s.store)->method_types_of(path);
  EXPECT_TRUE(record) << path;
  if (!record) return ValueType::any();
  auto it = record->types.find(s.run.value());
  EXPECT_NE(it, record->types.end()) << path;
  return it == record->types.end() ? ValueType::any() : it->second;
}

TEST(ResolveDeferredMethod, WritersAgreeingGiveTheirTypeAndDifferingOnesTheirUnion) {
  {
    const WidgetStore s(widget_files(), {kA, kB});
    PathSet deps;
    const std::optional<ValueType> answer = resolve_deferred_method(s.store, s.run, deps);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->is(core::TypeKind::FunctionSig)) << core::to_debug_string(*answer);
    EXPECT_TRUE(answer->eq(recorded_run_type(s, kA)));
    EXPECT_TRUE(answer->eq(recorded_run_type(s, kB)));
  }
  {
    const WidgetStore s(widget_files(), {kA, kC});
    PathSet deps;
    const std::optional<ValueType> answer = resolve_deferred_method(s.store, s.run, deps);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->eq(ValueType::union_of({recorded_run_type(s, kA), recorded_run_type(s, kC)})))
        << core::to_debug_string(*answer);
  }
}

TEST(ResolveDeferredMethod, AWriterOnlyClearingTheMethodContributesNil) {
  {
    const WidgetStore s(widget_files(), {kA, kNil});
    PathSet deps;
    const std::optional<ValueType> answer = resolve_deferred_method(s.store, s.run, deps);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(recorded_run_type(s, kNil).is(core::TypeKind::Nil));
    EXPECT_TRUE(answer->eq(ValueType::union_of({recorded_run_type(s, kA), ValueType::nil()})))
        << core::to_debug_string(*answer);
  }
  {
    // Nil alone says nothing.
    const WidgetStore s(widget_files(), {kNil});
    PathSet deps;
    EXPECT_FALSE(resolve_deferred_method(s.store, s.run, deps));
  }
}

TEST(ResolveDeferredMethod, OnlyDefinitionsTakingSelfAreMethods) {
  struct Case {
    const char* text;
    bool typed;
  };
  const Case cases[] = {
      {"function Widget:Run() return 1 end\n", true},
      {"function Widget.Run(self) return 1 end\n", true},
      {"Widget.Run = function(self) return 1 end\n", true},
      {"Widget.Run = function() return 1 end\n", false},
      {"Widget.Run = function(other) return 1 end\n", false},
      {"Widget.Run = 5\n", false},
  };
  for (const Case& c : cases) {
    const WidgetStore s({{kA, c.text}}, {kA});
    PathSet deps;
    const std::optional<ValueType> answer = resolve_deferred_method(s.store, s.run, deps);
    EXPECT_EQ(answer.has_value(), c.typed) << c.text;
    if (answer) {
      EXPECT_TRUE(answer->is(core::TypeKind::FunctionSig)) << c.text;
    }
  }
}

TEST(ResolveDeferredMethod, AWriterWithoutATypeEndsTheWalk) {
  // The first writer says nothing: the answer is none and the second is never analysed.
  const WidgetStore s(widget_files(), {kNone, kA});
  PathSet deps;
  EXPECT_FALSE(resolve_deferred_method(s.store, s.run, deps));
  const auto state = deferred_state_of(*s.store);
  ASSERT_TRUE(state->method_types_of(kNone));
  EXPECT_TRUE(state->method_types_of(kNone)->types.empty());
  EXPECT_FALSE(state->method_types_of(kA));

  // The other order: the typed writer is analysed, yet the answer is still none.
  const WidgetStore t(widget_files(), {kA, kNone});
  EXPECT_FALSE(resolve_deferred_method(t.store, t.run, deps));
  EXPECT_TRUE(deferred_state_of(*t.store)->method_types_of(kA));

  // A writer that cannot be analysed, and a value nobody writes.
  const WidgetStore u(widget_files(), {"/ws/missing.lua"});
  EXPECT_FALSE(resolve_deferred_method(u.store, u.run, deps));
  EXPECT_FALSE(deferred_state_of(*u.store)->method_types_of("/ws/missing.lua"));
  EXPECT_FALSE(resolve_deferred_method(u.store, u.stop, deps));
}

TEST(ResolveDeferredMethod, TheCallerReceivesEveryConsultedWritersDependenciesEvenWithoutAnAnswer) {
  const WidgetStore s(widget_files(), {kA, kB});
  const auto state = deferred_state_of(*s.store);
  auto stored = [&](const char* path, std::vector<std::string> deps, bool typed) {
    auto record = std::make_shared<MethodTypes>();
    for (auto& d : deps) record->depends_on.insert(std::move(d));
    if (typed) record->types.emplace(s.run.value(), ValueType::number());
    state->store_method_types(path, record);
  };
  stored(kA, {"/ws/dep1.lua", "/ws/dep2.lua"}, true);
  stored(kB, {"/ws/dep3.lua"}, false);
  PathSet deps = {"/ws/earlier.lua"};
  EXPECT_FALSE(resolve_deferred_method(s.store, s.run, deps));
  EXPECT_EQ(deps, (PathSet{"/ws/earlier.lua", "/ws/dep1.lua", "/ws/dep2.lua", "/ws/dep3.lua"}));
  // Cached records answer without analysing anything.
  EXPECT_EQ(analyses(s), 0u);
}

TEST(ResolveDeferredMethod, InsideADeferredContextNothingIsAskedOrAnalysed) {
  const WidgetStore s(widget_files(), {kA});
  PathSet deps;
  {
    DeferredFrameGuard frame({"/ws/other.lua"}, nullptr, nullptr);
    EXPECT_FALSE(resolve_deferred_method(s.store, s.run, deps));
  }
  {
    CollectSlotGuard slot;
    EXPECT_FALSE(resolve_deferred_method(s.store, s.run, deps));
  }
  EXPECT_EQ(analyses(s), 0u);
  EXPECT_TRUE(deps.empty());
  // Outside it, the same question is answered.
  EXPECT_TRUE(resolve_deferred_method(s.store, s.run, deps));
}

TEST(ComputeMethodTypes, RecordsAreCachedUntilTheWriterIsInvalidated) {
  const WidgetStore s(widget_files(), {kA});
  const auto state = deferred_state_of(*s.store);
  PathSet deps;
  ASSERT_TRUE(resolve_deferred_method(s.store, s.run, deps));
  ASSERT_TRUE(resolve_deferred_method(s.store, s.run, deps));
  EXPECT_EQ(analyses(s), 1u);
  // The thread's context is as it was.
  EXPECT_FALSE(deferred_context_active());
  EXPECT_EQ(deferred_frame_depth(), 0u);

  state->invalidate_file(kA);
  EXPECT_FALSE(state->method_types_of(kA));
  ASSERT_TRUE(resolve_deferred_method(s.store, s.run, deps));
  EXPECT_EQ(analyses(s), 2u);

  // A record made anew for a file that has one leaves the first in place.
  const auto first = state->method_types_of(kA);
  const auto again = compute_method_types(s.store, kA);
  ASSERT_TRUE(again);
  EXPECT_NE(again, first);
  EXPECT_EQ(state->method_types_of(kA), first);
}

// Holds every reader of the editor's texts back until released, so a writer analysis can be
// caught between noting the file's invalidation count and reading its text.
struct HeldTexts {
  std::shared_ptr<model::OpenTexts> texts;
  std::unique_lock<std::shared_mutex> hold;
  explicit HeldTexts(const WidgetStore& s)
      : texts(std::const_pointer_cast<model::OpenTexts>(s.store->open_texts)), hold(texts->mutex) {}
  ~HeldTexts() {
    if (hold.owns_lock()) hold.unlock();
  }
};

template <class T>
bool ready_in_time(std::future<T>& f) {
  return f.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

TEST(ComputeMethodTypes, AWriterInvalidatedWhileAnalysedIsUsedOnceButNotKept) {
  const WidgetStore s(widget_files(), {kA});
  const auto state = deferred_state_of(*s.store);
  std::future<std::shared_ptr<const MethodTypes>> computed;
  {
    HeldTexts held(s);
    computed = std::async(std::launch::async, [&] { return compute_method_types(s.store, kA); });
    // Give the worker time to note the count and block on the text.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    state->invalidate_file(kA);
  }
  ASSERT_TRUE(ready_in_time(computed));
  const auto record = computed.get();
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->types.contains(s.run.value()));
  EXPECT_FALSE(state->method_types_of(kA));
}

TEST(ResolveDeferredMethod, TwoThreadsAskingForOneWriterAnalyseItOnce) {
  const WidgetStore s(widget_files(), {kA});
  std::future<std::optional<ValueType>> first, second;
  auto ask = [&] {
    PathSet deps;
    return resolve_deferred_method(s.store, s.run, deps);
  };
  {
    HeldTexts held(s);
    first = std::async(std::launch::async, ask);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The first thread holds the claim and waits for the text; this one waits for the claim.
    second = std::async(std::launch::async, ask);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(ready_in_time(first));
  ASSERT_TRUE(ready_in_time(second));
  const std::optional<ValueType> a = first.get(), b = second.get();
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_TRUE(a->eq(*b));
  EXPECT_EQ(analyses(s), 1u);
}

TEST(MethodTypeRequests, AFileTableStandingForTheClassAnswersForItsMethods) {
  // The file builds its own table for the global class: its fields answer through the pairing.
  const char* text = "---@class Widget\nWidget = {}\nfunction Widget:Run() return 1 end\nWidget.Stop = nil\n";
  const WidgetStore s({{kA, text}}, {kA}, {kA});
  auto writer = analyze_file_for_deferred(s.store, kA);
  ASSERT_TRUE(writer);
  const std::vector<TablePair> pairs = map_file_tables_to_store(writer->analysis, *writer->tree, *s.store);
  ASSERT_EQ(pairs.size(), 1u);
  const std::vector<MethodTypeRequest> requests = method_type_requests_of(writer->analysis, pairs);
  // Stop, cleared in the file's own table; then the pairing's Run (with its record) and Stop.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].expr, s.stop);
  EXPECT_EQ(requests[0].record, nullptr);
  EXPECT_EQ(requests[1].expr, s.run);
  EXPECT_NE(requests[1].record, nullptr);
  EXPECT_EQ(requests[2].expr, s.stop);

  PathSet deps;
  const std::optional<ValueType> run = resolve_deferred_method(s.store, s.run, deps);
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->is(core::TypeKind::FunctionSig));
  EXPECT_FALSE(resolve_deferred_method(s.store, s.stop, deps));
  auto record = deferred_state_of(*s.store)->method_types_of(kA);
  ASSERT_TRUE(record);
  ASSERT_TRUE(record->types.contains(s.stop.value()));
  EXPECT_TRUE(record->types.at(s.stop.value()).is(core::TypeKind::Nil));
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred

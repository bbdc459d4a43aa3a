// The writers' answer for a shared expression or global: the store's writer entries, the
// union that skips the reading file and refuses inside a deferred context, and the folded
// type that does neither.
#include "engine/analysis/deferred/writer_answers.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/deferred/writer_cache.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace writer_answers_test {

using analysis::testing::TestStoreBuilder;
using core::ValueType;
using model::ExprId;
using model::StoreRef;
using model::SymbolIndex;
using deferred::testing::cache_harvest;
using deferred::testing::path_write_harvest;

// Both paths serve purely as cache keys: TwoWriters stores a harvest under each of them, so the
// tests need no such file on disk.
const std::string READER = "/w/reader.lua";
const std::string OTHER = "/w/other.lua";

TEST(WriterEntries, TheStoreListsEveryWriterAndItsRootFlag) {
  TestStoreBuilder b;
  const SymbolIndex global = b.global("G");
  const SymbolIndex plain = b.global("Plain");
  const ExprId value = b.expr(model::Expr::Constant{ValueType::any()});
  const ExprId unlisted = b.expr(model::Expr::Constant{ValueType::any()});
  // Each record pairs a path with a number. The expected entries below hold just the paths, in the
  // order listed here.
  b.fields().deferred_global_writers[global] = {{"/w/a.lua", 1}, {"/w/b.lua", 2}};
  b.fields().deferred_global_writers[plain] = {{"/w/a.lua", 0}};
  b.fields().root_restricted_globals.insert(global);
  b.fields().deferred_value_exprs.write().insert(value);
  b.fields().root_restricted_exprs.write().insert(value);
  // Writer records alone do not list an expression.
  b.fields().expr_writer_records.write()[unlisted] = {{"/w/a.lua", 0}};
  const StoreRef store = b.build();

  EXPECT_EQ(symbol_writer_entry(*store, global), (WriterEntry{{"/w/a.lua", "/w/b.lua"}, true}));
  EXPECT_EQ(symbol_writer_entry(*store, plain), (WriterEntry{{"/w/a.lua"}, false}));
  // This symbol has no writer list, so the lookup gives an empty optional, which is different from
  // an entry whose path list is empty.
  EXPECT_FALSE(symbol_writer_entry(*store, b.global("None")));
  // Listed without records: an empty list, still an entry.
  EXPECT_EQ(expr_writer_entry(*store, value), (WriterEntry{{}, true}));
  EXPECT_FALSE(expr_writer_entry(*store, unlisted));
}

// A global that READER and OTHER both write, with the given types each.
struct TwoWriters {
  TestStoreBuilder b;
  // The initializer reads b, so b has to stay declared above it.
  SymbolIndex global = b.global("G");
  StoreRef store;
  WriterEntry entry{{READER, OTHER}, false};

  // The pair (1, global.value()) under which both harvests are stored has to match the pair that
  // from_union and from_type ask for. With another kind or id the resolver would find no types in
  // the cached harvests.
  TwoWriters(std::vector<ValueType> reader_types, std::vector<ValueType> other_types) {
    store = b.build();
    cache_harvest(store, READER, path_write_harvest(1, global.value(), std::move(reader_types)));
    cache_harvest(store, OTHER, path_write_harvest(1, global.value(), std::move(other_types)));
  }
  std::optional<ValueType> from_union(core::PathSet& deps) const {
    return deferred_writer_union(store, entry, 1, global.value(), READER, deps);
  }
  std::optional<ValueType> from_type(core::PathSet& deps) const {
    return deferred_writer_type(store, entry, 1, global.value(), READER, deps);
  }
};

TEST(WriterAnswers, TheUnionSkipsTheReadingFileAndTheTypeDoesNot) {
  TwoWriters w({ValueType::string()}, {ValueType::number()});
  core::PathSet union_deps, type_deps;
  EXPECT_EQ(w.from_union(union_deps), ValueType::number());
  // READER wrote string and OTHER wrote number. The union leaves READER out and gives number,
  // while the type folds both into string|number.
  EXPECT_EQ(w.from_type(type_deps), ValueType::union_of({ValueType::string(), ValueType::number()}));
  EXPECT_TRUE(union_deps.contains(OTHER));
  EXPECT_FALSE(union_deps.contains(READER));
}

TEST(WriterAnswers, UninformativeAnswersGiveNoUnion) {
  struct Case {
    const char* name;
    std::vector<ValueType> other;
    std::optional<ValueType> expected;
  };
  const Case cases[] = {
      {"any", {ValueType::any()}, std::nullopt},
      {"bare table", {ValueType::table()}, std::nullopt},
      {"nothing written", {}, std::nullopt},
      {"nil kept beside a type", {ValueType::number(), ValueType::nil()},
       ValueType::union_of({ValueType::number(), ValueType::nil()})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // READER gets no types, so the outcome rests on what OTHER wrote. For number beside nil the
    // answer keeps both, but any, a bare table or an empty list gives no value.
    TwoWriters w({}, c.other);
    core::PathSet deps;
    EXPECT_EQ(w.from_union(deps), c.expected);
  }
}

TEST(WriterAnswers, OnlyTheUnionRefusesInsideADeferredContext) {
  TwoWriters w({ValueType::string()}, {ValueType::number()});
  // The frame belongs to a third path, neither READER nor OTHER, so the refusal comes from being
  // in a deferred context at all. The guard has to live until both calls below are done.
  DeferredFrameGuard frame({"/w/asker.lua"}, nullptr, nullptr);
  core::PathSet deps;
  EXPECT_FALSE(w.from_union(deps));
  // This has to be checked before from_type runs, because that call receives the same set. A
  // refused union leaves no dependency behind.
  EXPECT_TRUE(deps.empty());
  EXPECT_TRUE(w.from_type(deps).has_value());
}

}  // namespace writer_answers_test
}  // namespace orvane::engine::analysis::deferred

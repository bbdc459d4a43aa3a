// Test helper: a pass runs on a store built from lists (sole holder of its bases, so writes
// land in place) and on a clone of the same store (shared bases, so writes copy); both must
// end equal and the clone's shared base unchanged.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::pre_globals::testing {

using analysis::model::PreResolvedGlobals;
using analysis::testing::TestStoreBuilder;

// The stored form of the five vectors and the maps the passes write.
inline void expect_same_store(const PreResolvedGlobals& a, const PreResolvedGlobals& b) {
  EXPECT_EQ(a.scopes.to_list(), b.scopes.to_list());
  EXPECT_EQ(a.symbols.to_list(), b.symbols.to_list());
  EXPECT_EQ(a.functions.to_list(), b.functions.to_list());
  EXPECT_EQ(a.exprs.to_list(), b.exprs.to_list());
  EXPECT_EQ(a.tables.to_list(), b.tables.to_list());
  EXPECT_EQ(a.classes, b.classes);
  EXPECT_EQ(a.aliases, b.aliases);
  EXPECT_EQ(a.alias_string_literals, b.alias_string_literals);
  EXPECT_EQ(a.alias_fun_types, b.alias_fun_types);
  EXPECT_EQ(a.parameterized_aliases, b.parameterized_aliases);
  EXPECT_EQ(a.tuple_form_aliases, b.tuple_form_aliases);
  EXPECT_EQ(a.alias_generic_constraints, b.alias_generic_constraints);
  EXPECT_EQ(a.alias_locations, b.alias_locations);
  EXPECT_EQ(a.scope0_symbols, b.scope0_symbols);
  EXPECT_EQ(a.field_locations.to_map(), b.field_locations.to_map());
  EXPECT_EQ(a.string_literals, b.string_literals);
  EXPECT_EQ(a.number_literals, b.number_literals);
  EXPECT_EQ(a.declared_class_fields, b.declared_class_fields);
  EXPECT_EQ(a.namespace_class_fields, b.namespace_class_fields);
}

struct StorePair {
  // The run on the sole holder, and the run on the clone.
  PreResolvedGlobals sole;
  PreResolvedGlobals layer;
};

// Runs `pass(store)` on both stores; `pass` may be called twice, so it keeps its own
// per-run state.
template <class Pass>
StorePair run_on_both(const TestStoreBuilder& builder, Pass&& pass) {
  StorePair out{builder.build_value(), {}};
  pass(out.sole);
  const PreResolvedGlobals base = builder.build_value();
  out.layer = base;
  pass(out.layer);
  expect_same_store(out.sole, out.layer);
  expect_same_store(base, builder.build_value());
  return out;
}

}  // namespace orvane::engine::pre_globals::testing

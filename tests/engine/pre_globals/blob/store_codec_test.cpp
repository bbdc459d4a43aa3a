// The stub store's stored form: its 30 fields, layered vectors with copies and
// appended elements, shared maps whose overlay shadows the base, the working
// fields that read back empty, and the bundle with its scan index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/pre_globals/blob/codec_helpers.hpp"
#include "engine/pre_globals/blob/precomputed_stubs.hpp"
#include "engine/pre_globals/blob/sample_records.hpp"
#include "engine/pre_globals/blob/store_codec.hpp"
#include "engine/pre_globals/blob/layered_codec.hpp"
#include "engine/pre_globals/blob/analysis_records_codec.hpp"

namespace orvane::engine::pre_globals::blob::testing {
namespace {

using analysis::testing::TestStoreBuilder;
using orvane::test::hex;
using orvane::test::to_hex;

Bytes encode_store(const PreResolvedGlobals& store) { return encode_ok(store); }

// A failed decode is reported with `EXPECT_TRUE`, as gtest's `ASSERT_` macros need a function that
// returns void. The caller then gets a default store, so its own comparisons still run and may
// fail as well.
PreResolvedGlobals decode_store(const Bytes& bytes) {
  auto decoded = decode_as<PreResolvedGlobals>(bytes);
  EXPECT_TRUE(decoded.ok()) << decoded.failure().message;
  return decoded.ok() ? std::move(decoded).value() : PreResolvedGlobals{};
}

TEST(StoreCodec, WholeStoreRoundTripsFieldByField) {
  const PreResolvedGlobals store = full_store();
  const Bytes bytes = encode_store(store);
  const PreResolvedGlobals back = decode_store(bytes);
  // Encoding the decoded store again must give the same bytes. That alone would miss a field that
  // the encoder leaves out, since it would be missing both times; the comparisons below cover that
  // for the fields they name.
  EXPECT_EQ(to_hex(encode_store(back)), to_hex(bytes));

  EXPECT_EQ(back.symbols.to_list(), store.symbols.to_list());
  EXPECT_EQ(back.scopes.to_list(), store.scopes.to_list());
  EXPECT_EQ(back.exprs.to_list(), store.exprs.to_list());
  EXPECT_EQ(back.classes, store.classes);
  EXPECT_EQ(back.aliases, store.aliases);
  EXPECT_EQ(back.alias_string_literals, store.alias_string_literals);
  EXPECT_EQ(back.parameterized_aliases, store.parameterized_aliases);
  EXPECT_EQ(back.scope0_symbols, store.scope0_symbols);
  EXPECT_EQ(back.framexml_scope0_symbols, store.framexml_scope0_symbols);
  // The expected map is a copy of the original with `analyzed_in` cleared in each location,
  // because that member does not survive storing. The structured bindings are references, so the
  // reset changes the copy itself.
  EXPECT_EQ(back.field_locations.to_map(), [&] {
    auto expected = store.field_locations.to_map();
    for (auto& [table, fields] : expected)
      for (auto& [name, location] : fields) location.analyzed_in.reset();
    return expected;
  }());
  EXPECT_EQ(back.addon_table_idx, store.addon_table_idx);
  EXPECT_EQ(back.setmetatable_func_idx, store.setmetatable_func_idx);
  EXPECT_EQ(back.stub_symbols_end, 2u);
  EXPECT_EQ(back.event_types, store.event_types);
  EXPECT_EQ(back.declared_class_fields, store.declared_class_fields);
  // Freshly decoded vectors and maps are shared bases with nothing layered on them.
  EXPECT_EQ(back.symbols.base_len(), back.symbols.len());
  EXPECT_TRUE(back.symbol_locations.overlay().empty());
}

TEST(StoreCodec, LayeredCopiesAndOverlaysAreWrittenFlat) {
  // Three base elements, a copy of element 1, two appended: five elements in id order.
  TestStoreBuilder b;
  // The builder supplies an otherwise ordinary store; the two containers under test are then
  // replaced with small known contents.
  PreResolvedGlobals base = b.build_value();
  base.exprs = LayeredVec<Expr>::from_list(
      {Expr::SameAs{ExprId(0)}, Expr::SameAs{ExprId(1)}, Expr::SameAs{ExprId(2)}});
  base.symbol_locations = SharedMap<SymbolIndex, ExternalLocation>::from_map(
      {{SymbolIndex::global(0), sample_location("base.lua", 1)}, {SymbolIndex::global(1), sample_location("b.lua", 2)}});
  // The copied store sees the same base elements as `base`, and the changes that follow are
  // layered on top of them.
  PreResolvedGlobals layer = base;
  // Element 1 is copied into the layer before it is changed. The new value 11 differs from the old
  // value 1, so it is clear which of the two gets written.
  layer.exprs.get_mut(1) = Expr::SameAs{ExprId(11)};
  layer.exprs.push(Expr::SameAs{ExprId(3)});
  layer.exprs.push(Expr::Unknown{});
  // The entry for key 0 is copied into the overlay and only its path is changed there, so the same
  // key now exists in both base and overlay.
  layer.symbol_locations.get_mut_copy(SymbolIndex::global(0)).path = "overlay.lua";
  // Only the changed element counts as a copy; the two pushed ones do not.
  ASSERT_EQ(layer.exprs.copy_count(), 1u);
  // The write through `layer` must not reach the store it was copied from.
  ASSERT_EQ(base.exprs.get(1), Expr(Expr::SameAs{ExprId(1)}));

  const PreResolvedGlobals back = decode_store(encode_store(layer));
  EXPECT_EQ(back.exprs.to_list(), (std::vector<Expr>{Expr::SameAs{ExprId(0)}, Expr::SameAs{ExprId(11)},
                                                     Expr::SameAs{ExprId(2)}, Expr::SameAs{ExprId(3)}, Expr::Unknown{}}));
  // Decoding keeps no trace of the layers: three base elements and two appended ones come back as
  // one base of five, without copies.
  EXPECT_EQ(back.exprs.base_len(), 5u);
  EXPECT_EQ(back.exprs.copy_count(), 0u);
  EXPECT_FALSE(back.exprs.is_overridden(1));
  // The shadowed key is written once, with the overlay's value, and the overlay comes first.
  EXPECT_EQ(back.symbol_locations.size(), 2u);
  EXPECT_EQ(back.symbol_locations.get(SymbolIndex::global(0))->path, "overlay.lua");
  // A vector starts with its element count as eight little-endian bytes, here 5.
  const Bytes exprs = encode_ok(layer.exprs);
  EXPECT_EQ(to_hex(Bytes(exprs.begin(), exprs.begin() + 8)), to_hex(hex("05 00 00 00 00 00 00 00")));
  // First comes the count, 2, as the shadowed key counts once. Then comes the key `global(0)` as a
  // 64-bit little-endian number: the index is 0 and the final byte, hex 10, sets bit 60, which
  // tells it from a plain index 0.
  const Bytes locations = encode_ok(layer.symbol_locations);
  EXPECT_EQ(to_hex(Bytes(locations.begin(), locations.begin() + 16)),
            to_hex(hex("02 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 10")));
  // Offset 24 lies behind the count, the key and the eight-byte length of the path, so it is the
  // path's first character. Both base paths start with 'b', so an 'o' can only come from the
  // overlay.
  EXPECT_EQ(locations[16 + 8], 'o');  // the overlay's path text comes first
}

// Each working field is given a value that differs from its empty state before encoding; otherwise
// the checks after decoding would hold without proving anything.
TEST(StoreCodec, WorkingFieldsReadBackEmpty) {
  PreResolvedGlobals store = full_store();
  store.anchored_paths.insert({"A", "b"});
  store.creates_global_args.emplace("CreateFrame", 2);
  store.marked_functions.insert(FunctionIndex::global(0));
  store.seed_symbols.insert(SymbolIndex::global(1));
  store.stub_functions_end = 9;
  store.stub_class_names.write().insert("Frame");
  (void)store.narrowing_method("Show");
  // The call above fills this cache as a side effect. The assertion confirms that it was set, so
  // that finding it unset after decoding means something.
  ASSERT_TRUE(store.narrowing_methods.is_set());

  const PreResolvedGlobals back = decode_store(encode_store(store));
  EXPECT_TRUE(back.anchored_paths.empty());
  EXPECT_TRUE(back.creates_global_args.empty());
  EXPECT_TRUE(back.marked_functions.empty());
  EXPECT_TRUE(back.seed_symbols.empty());
  EXPECT_EQ(back.stub_functions_end, 0u);
  EXPECT_TRUE(back.stub_class_names.empty());
  EXPECT_FALSE(back.narrowing_methods.is_set());
}

TEST(StoreCodec, EqualStoresGiveEqualBytesWhateverTheInsertionOrder) {
  PreResolvedGlobals forward = full_store();
  PreResolvedGlobals backward = full_store();
  const std::vector<std::string> names = {"b", "a", "d", "c", "f", "e", "h", "g", "j", "i"};
  for (const std::string& name : names) forward.classes.emplace(name, TableIndex::global(0));
  // The same ten names go in from last to first, so the two maps differ only in the order of
  // insertion.
  for (auto it = names.rbegin(); it != names.rend(); ++it) backward.classes.emplace(*it, TableIndex::global(0));
  // The keys run from 0 to 308841 in steps of 7919, so they are spread out and not consecutive.
  for (std::uint64_t i = 0; i < 40; ++i) forward.number_literals.write().emplace(ExprId(i * 7919), std::to_string(i));
  // The decrement sits in the condition, so the body sees 39 down to 0 and the unsigned counter
  // never wraps while it is in use.
  for (std::uint64_t i = 40; i-- > 0;) backward.number_literals.write().emplace(ExprId(i * 7919), std::to_string(i));
  // A different bucket count can change the iteration order of a hash map, so the bytes must not
  // depend on that order.
  backward.number_literals.write().rehash(1024);
  EXPECT_EQ(to_hex(encode_store(forward)), to_hex(encode_store(backward)));
}

TEST(StoreCodec, EmptyStoreAndBadOptionTags) {
  PreResolvedGlobals empty;
  // Scopes are emptied explicitly so that their count is 0 whatever a default store holds.
  empty.scopes = LayeredVec<Scope>::from_list({});
  const Bytes bytes = encode_store(empty);
  // The 40 bytes are the counts of the five vectors, eight bytes each.
  EXPECT_EQ(to_hex(Bytes(bytes.begin(), bytes.begin() + 40)), to_hex(Bytes(40, 0)));
  const PreResolvedGlobals back = decode_store(bytes);
  EXPECT_EQ(back.scopes.len() + back.symbols.len() + back.functions.len() + back.exprs.len() + back.tables.len(), 0u);

  // `addon_table_idx` follows 5 vectors and 14 maps, all empty: a tag of 2 fails the whole store.
  Bytes bad = bytes;
  // 19 empty containers take 19 * 8 = 152 bytes, so byte 152 is the option's tag, where 0 means
  // absent. Adding or moving a stored field ahead of it shifts this offset.
  ASSERT_EQ(bad[19 * 8], 0);
  bad[19 * 8] = 2;
  EXPECT_EQ(failure_of<PreResolvedGlobals>(bad), "tag for enum is not valid, found 2");
  // A short store is an error too: every field is always there.
  EXPECT_EQ(failure_of<PreResolvedGlobals>(Bytes(bytes.begin(), bytes.end() - 8)), "io error: failed to fill whole buffer");
}

TEST(StoreCodec, BundleIsTheStoreThenTheScanIndex) {
  // A full store is paired with an empty index, so the part after the store is short and can be
  // written out in full: 60 bytes.
  PrecomputedStubs stubs{full_store(), StubScanIndex{}};
  const Bytes bytes = encode_ok(stubs);
  const Bytes store_only = encode_store(stubs.globals);
  ASSERT_GT(bytes.size(), store_only.size());
  // The store's bytes are a plain prefix of the bundle, with no length or marker in front of them.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(store_only.size())), store_only);
  // The index in its empty form: four empty lists and the name graph with its single offset.
  EXPECT_EQ(to_hex(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(store_only.size()), bytes.end())),
            to_hex(hex("00 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 00"
                       " / 00 00 00 00 00 00 00 00 / 00 00 00 00 00 00 00 00 / 01 00 00 00 00 00 00 00 / 00 00 00 00"
                       " / 00 00 00 00 00 00 00 00")));
  const auto back = decode_as<PrecomputedStubs>(bytes);
  ASSERT_TRUE(back.ok()) << back.failure().message;
  EXPECT_EQ(back->scan_index, StubScanIndex{});
}

}  // namespace
}  // namespace orvane::engine::pre_globals::blob::testing

// The flavor map from per-flavor name lists and its masks written into scanned globals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stub_gen/classic/flavor_map.hpp"

namespace orvane::stub_gen {
namespace {

using engine::annotations::ExternalGlobal;
namespace kind = engine::annotations::global_kind;

// Four flavors' primary and secondary sets, retail first.
struct FourFlavorLists {
  // Builds a map from names to flavor masks out of four flavors' name sets, then writes such masks
  // into a list of scanned globals. Only names in a primary set become entries, and a name whose
  // mask covers all four flavors is left out. When the map is applied, the kind of a global
  // decides which key is looked up, and a global without an entry keeps its mask. The tests use
  // the raw bits to make the sums visible.
  NameSet primary[4];
  NameSet secondary[4];
  // Index i gets the bit 1 << i, so the four positions stand for 1, 2, 4 and 8. The order here
  // must stay in step with the indexes used in the tests.
  FlavorMap build() const {
    return build_flavor_map({{primary[0], core::FlavorSet::retail(), secondary[0]},
                             {primary[1], core::FlavorSet::classic(), secondary[1]},
                             {primary[2], core::FlavorSet::classic_era(), secondary[2]},
                             {primary[3], core::FlavorSet::forever(), secondary[3]}});
  }
};

// ClassicPair has two primary bits, 2 + 4 = 6. ForeverWithHelp has 8 from its primary set and
// gains 1 and 4 from secondary sets, giving 13. OnlySecondary is in no primary set, so it never
// becomes a candidate.
TEST(FlavorMap, CandidatesComeFromPrimarySetsAndSecondarySetsOnlyAddBits) {
  FourFlavorLists lists;
  for (NameSet& set : lists.primary) set.insert("Everywhere");
  lists.primary[1].insert("ClassicPair");
  lists.primary[2].insert("ClassicPair");
  lists.primary[0].insert("RetailOnly");
  for (NameSet& set : lists.secondary) set.insert("OnlySecondary");
  lists.primary[3].insert("ForeverWithHelp");
  lists.secondary[0].insert("ForeverWithHelp");
  lists.secondary[2].insert("ForeverWithHelp");
  lists.primary[1].insert("C_Thing.Get");
  // Secondary bits can make a name universal, which leaves it out.
  lists.primary[0].insert("MadeUniversal");
  for (int i = 1; i < 4; ++i) lists.secondary[i].insert("MadeUniversal");

  const FlavorMap map = lists.build();
  std::vector<std::pair<std::string, int>> got;
  for (const auto& [name, flavors] : map) got.emplace_back(name, flavors.bits());
  // The map is walked in byte order, where the underscore sorts before small letters, so
  // C_Thing.Get comes before ClassicPair.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                     {"C_Thing.Get", 2}, {"ClassicPair", 6}, {"ForeverWithHelp", 13}, {"RetailOnly", 1}}));
}

// No entries at all and four entries with empty sets are different inputs with the same result.
TEST(FlavorMap, EmptyEntriesGiveAnEmptyMap) {
  EXPECT_TRUE(build_flavor_map({}).empty());
  EXPECT_TRUE(FourFlavorLists{}.build().empty());
}

// Makes a global with just a name, a kind and a starting mask. Most callers start at 15, so a
// changed mask is easy to tell from an untouched one.
ExternalGlobal flavor_test_global(std::string name, engine::annotations::GlobalKind global_kind, std::uint8_t mask) {
  ExternalGlobal global;
  global.name = std::move(name);
  global.kind = std::move(global_kind);
  global.flavors = engine::annotations::FlavorByte(mask);
  return global;
}

// Functions, tables and values are looked up by their plain name. A method's key joins the global,
// any path between and the method name with dots, as in R.S.F. The flag at the end of Method does
// not change this: Dot has it unset, Colon and F have it set.
TEST(FlavorBitmask, KeysFollowTheDeclarationKind) {
  // The names of the fields, the members and the alias are listed here too, so those globals are
  // skipped because of their kind and not for want of an entry.
  const FlavorMap map = {{"Plain", core::FlavorSet(6)},   {"Tbl", core::FlavorSet(2)},   {"Val", core::FlavorSet(4)},
                         {"T.Dot", core::FlavorSet(8)},   {"T.Colon", core::FlavorSet(3)}, {"R.S.F", core::FlavorSet(5)},
                         {"Fld", core::FlavorSet(7)},     {"R.Fld", core::FlavorSet(7)}, {"Mem", core::FlavorSet(7)},
                         {"T.Mem", core::FlavorSet(7)},   {"Ali", core::FlavorSet(7)}};
  std::vector<ExternalGlobal> globals;
  globals.push_back(flavor_test_global("Plain", kind::Function{}, 15));
  globals.push_back(flavor_test_global("Tbl", kind::Table{}, 15));
  globals.push_back(flavor_test_global("Val", kind::Value{}, 15));
  globals.push_back(flavor_test_global("T", kind::Method{{}, "Dot", false}, 15));
  globals.push_back(flavor_test_global("T", kind::Method{{}, "Colon", true}, 15));
  globals.push_back(flavor_test_global("R", kind::Method{{"S"}, "F", true}, 15));
  // Fields, aliases and bare members are passed over, whatever their names.
  globals.push_back(flavor_test_global("Fld", kind::Field{}, 15));
  globals.push_back(flavor_test_global("R", kind::Field{{}, "Fld"}, 15));
  globals.push_back(flavor_test_global("Mem", kind::Member{}, 15));
  globals.push_back(flavor_test_global("Ali", kind::Alias{"A", "b"}, 15));
  // Not in the map: keeps its mask; case matters.
  globals.push_back(flavor_test_global("plain", kind::Function{}, 9));

  testing::internal::CaptureStderr();
  apply_flavor_bitmask(globals, map);
  const std::string log = testing::internal::GetCapturedStderr();
  std::vector<int> masks;
  for (const ExternalGlobal& global : globals) masks.push_back(global.flavors.bits());
  // The first six take their masks from the map, the next four are skipped kinds that stay at 15,
  // and the last keeps its 9 because "plain" does not match "Plain". That is the 6 of 11 in the
  // log line.
  EXPECT_EQ(masks, (std::vector<int>{6, 2, 4, 8, 3, 5, 15, 15, 15, 15, 9}));
  EXPECT_NE(log.find("[INFO  orvane_stub_gen::stub_gen::classic]   Flavor bitmask applied to 6 / 11 globals\n"),
            std::string::npos)
      << log;

  // The second pass applies the same map: the same values.
  testing::internal::CaptureStderr();
  apply_flavor_bitmask(globals, map);
  // The text is not needed, but the capture has to be ended before another one can start.
  testing::internal::GetCapturedStderr();
  std::vector<int> again;
  for (const ExternalGlobal& global : globals) again.push_back(global.flavors.bits());
  EXPECT_EQ(again, masks);
}

// An empty map returns without a log line. A map that matches nothing still logs its count, 0 / 1,
// and both leave the mask at 15.
TEST(FlavorBitmask, AnEmptyMapWritesNothingAndLogsNothing) {
  std::vector<ExternalGlobal> globals;
  globals.push_back(flavor_test_global("Plain", kind::Function{}, 15));
  testing::internal::CaptureStderr();
  apply_flavor_bitmask(globals, {});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(globals[0].flavors.bits(), 15);

  testing::internal::CaptureStderr();
  apply_flavor_bitmask(globals, {{"Other", core::FlavorSet(1)}});
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Flavor bitmask applied to 0 / 1 globals\n"), std::string::npos) << log;
  EXPECT_EQ(globals[0].flavors.bits(), 15);
}

}  // namespace
}  // namespace orvane::stub_gen

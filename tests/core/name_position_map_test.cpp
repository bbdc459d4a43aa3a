// The open-addressed name-to-position map against std::map over the same operations:
// new and repeated names, names of one length differing in a byte, growth past many
// doublings, and the empty name.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/name_position_map.hpp"

namespace orvane::core {
namespace {

TEST(NamePositionMap, AgreesWithAnOrderedMap) {
  // Views must outlive the map: the texts are made first and never touched again.
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back("c" + std::to_string(i));
  for (char c = 'a'; c <= 'z'; ++c) texts.push_back(std::string("name_") + c);
  texts.push_back("");
  texts.push_back("a_longer_name_past_eight_bytes_0");
  texts.push_back("a_longer_name_past_eight_bytes_1");

  NamePositionMap map;
  std::map<std::string_view, std::uint32_t> reference;
  constexpr std::uint32_t kAbsent = ~std::uint32_t{0};
  std::uint32_t step = 0;
  // Each name is met three times: made, then overwritten twice, as a shadowing chain does.
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < texts.size(); i += (round == 1 ? 2 : 1)) {
      const std::string_view name = texts[i];
      std::uint32_t& held = map.try_emplace(name, kAbsent);
      const auto [it, made] = reference.try_emplace(name, kAbsent);
      ASSERT_EQ(held, it->second) << name;
      held = it->second = step++;
      // Asking for a name not yet met stays absent whatever the table's size.
      if (round == 0 && i + 1 < texts.size()) {
        ASSERT_EQ(map.find(texts[i + 1]), nullptr) << texts[i + 1];
      }
    }
  }
  EXPECT_EQ(map.size(), reference.size());
  for (const auto& [name, position] : reference) {
    const std::uint32_t* found = map.find(name);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(*found, position) << name;
  }
  EXPECT_EQ(map.find("c5000"), nullptr);
  EXPECT_EQ(map.find("name_"), nullptr);
}

TEST(NamePositionMap, EmptyMapFindsNothing) {
  NamePositionMap map;
  EXPECT_EQ(map.find("x"), nullptr);
  EXPECT_EQ(map.find(""), nullptr);
  EXPECT_EQ(map.size(), 0u);
}

}  // namespace
}  // namespace orvane::engine::analysis::ir

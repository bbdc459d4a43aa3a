// Symbol names as map keys: owned and borrowed names hash alike, and every byte of a
// name's text counts, whatever its length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/model/symbol_name.hpp"

namespace orvane::engine::analysis::model {
namespace {

// Lengths around the word and half-word steps of the hash, where a tail could be
// read short or past the text.
std::vector<std::size_t> name_lengths() {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 25; ++n) lengths.push_back(n);
  return lengths;
}

TEST(SymbolNameHashTest, EveryByteOfTheTextCounts) {
  for (std::size_t n : name_lengths()) {
    const std::string base(n, 'k');
    const std::size_t h = SymbolNameRef::name(base).hash();
    for (std::size_t i = 0; i < n; ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        std::string changed = base;
        changed[i] = static_cast<char>(changed[i] ^ (1 << bit));
        EXPECT_NE(SymbolNameRef::name(changed).hash(), h) << "length " << n << " byte " << i << " bit " << bit;
      }
    }
    // A trailing zero byte is text too: the length takes part.
    EXPECT_NE(SymbolNameRef::name(base + '\0').hash(), h) << "length " << n;
  }
}

TEST(SymbolNameHashTest, BorrowedOwnedAndPrehashedNamesAgree) {
  for (std::size_t n : name_lengths()) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + (i * 7) % 26));
    const SymbolName owned = SymbolName::name(text);
    const SymbolNameRef borrowed = SymbolNameRef::name(text);
    EXPECT_EQ(SymbolNameRef(owned).hash(), borrowed.hash()) << text;
    EXPECT_EQ(borrowed.prehashed().hash(), borrowed.hash()) << text;
    EXPECT_EQ(SymbolNameHash{}(owned), SymbolNameHash{}(borrowed)) << text;
  }
}

// A map of names of every length, some sharing long prefixes, finds each by a
// borrowed view into another buffer and nothing for a name one byte shorter.
TEST(SymbolNameHashTest, MapsFindEveryNameByView) {
  SymbolMap map;
  std::vector<std::string> names;
  for (std::size_t n = 1; n <= 25; ++n) {
    names.push_back(std::string(n, 'x'));
    names.push_back("prefix_shared_by_many_" + std::to_string(n));
  }
  for (std::size_t i = 0; i < names.size(); ++i) map.emplace(SymbolName::name(names[i]), SymbolIndex(i));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string buffer = "<" + names[i] + ">";
    const std::string_view view = std::string_view(buffer).substr(1, names[i].size());
    const auto it = map.find(SymbolNameRef::name(view));
    ASSERT_NE(it, map.end()) << names[i];
    EXPECT_EQ(it->second, SymbolIndex(i)) << names[i];
  }
  EXPECT_EQ(map.find(SymbolNameRef::name("prefix_shared_by_many_")), map.end());
  EXPECT_EQ(map.find(SymbolNameRef::name("")), map.end());
}

}  // namespace
}  // namespace orvane::engine::analysis::model

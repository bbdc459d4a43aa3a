// The expression text map against the hash map it replaced, written with the same calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/analysis/model/expr_text_map.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis::model {
namespace {

using TextReference = IdMap<ExprId, std::string>;

enum class TextWriteKind : std::uint8_t { InsertOrAssign, Emplace, Subscript };

struct TextWrite {
  TextWriteKind write;
  ExprId id;
  std::string text;
};

void apply_text_write(ExprTextMap& map, TextReference& reference, const TextWrite& s) {
  switch (s.write) {
    case TextWriteKind::InsertOrAssign: {
      const bool fresh = reference.insert_or_assign(s.id, s.text).second;
      const auto [it, added] = map.insert_or_assign(s.id, s.text);
      ASSERT_EQ(added, fresh);
      ASSERT_EQ(it->first, s.id);
      ASSERT_EQ(it->second, s.text);
      break;
    }
    case TextWriteKind::Emplace: {
      const bool fresh = reference.emplace(s.id, s.text).second;
      const auto [it, added] = map.emplace(s.id, s.text);
      ASSERT_EQ(added, fresh);
      ASSERT_EQ(it->second, reference.at(s.id));
      break;
    }
    case TextWriteKind::Subscript:
      reference[s.id] += s.text;
      map[s.id] += s.text;
      break;
  }
}

// Every id up to `limit` (absent ones between and past the written ids too) and the
// store ids written, read through each lookup; then the entries, each once.
void expect_texts_match(const ExprTextMap& map, const TextReference& reference, std::uint64_t limit,
                 const std::vector<ExprId>& store_ids, const std::string& label) {
  ASSERT_EQ(map.size(), reference.size()) << label;
  ASSERT_EQ(map.empty(), reference.empty()) << label;
  std::vector<ExprId> probes = store_ids;
  probes.push_back(ExprId::global(999'999));
  for (std::uint64_t i = 0; i <= limit; ++i) probes.push_back(ExprId(i));
  for (ExprId id : probes) {
    const auto want = reference.find(id);
    const auto got = map.find(id);
    ASSERT_EQ(got == map.end(), want == reference.end()) << label << " at " << id.value();
    ASSERT_EQ(map.contains(id), want != reference.end()) << label << " at " << id.value();
    ASSERT_EQ(map.count(id), reference.count(id)) << label << " at " << id.value();
    if (want == reference.end()) {
      EXPECT_THROW((void)map.at(id), std::out_of_range) << label;
      continue;
    }
    ASSERT_EQ(got->first, id) << label;
    ASSERT_EQ(got->second, want->second) << label << " at " << id.value();
    ASSERT_EQ(&map.at(id), &got->second) << label;
  }
  TextReference listed;
  for (const auto& [id, text] : map) ASSERT_TRUE(listed.emplace(id, text).second) << label << " twice: " << id.value();
  EXPECT_EQ(listed, reference) << label;
}

// Lowering-like sequences: mostly rising ids, as texts are written right after their
// expression is pushed; some writes go back (a copied literal, a key made later), some
// are store ids; texts short and long (past the inline buffer of a string).
std::vector<TextWrite> generated_text_writes(std::mt19937& rng, std::size_t length, int back_percent, int store_percent,
                                  std::vector<ExprId>& store_ids, std::uint64_t max_step = 6) {
  std::vector<TextWrite> steps;
  std::uniform_int_distribution<int> percent(0, 99);
  std::uint64_t next = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const int roll = percent(rng);
    ExprId id;
    if (roll < store_percent) {
      id = ExprId::global(std::uniform_int_distribution<std::uint64_t>(0, 40)(rng));
      store_ids.push_back(id);
    } else if (roll < store_percent + back_percent && next > 0) {
      id = ExprId(std::uniform_int_distribution<std::uint64_t>(0, next)(rng));
    } else {
      next += std::uniform_int_distribution<std::uint64_t>(1, max_step)(rng);
      id = ExprId(next);
    }
    const int write = percent(rng);
    const TextWriteKind kind = write < 70 ? TextWriteKind::InsertOrAssign : write < 90 ? TextWriteKind::Emplace : TextWriteKind::Subscript;
    std::string text = std::to_string(i);
    if (percent(rng) < 15) text.append(40, 'x');
    steps.push_back(TextWrite{kind, id, std::move(text)});
  }
  return steps;
}

TEST(ExprTextMap, MatchesTheHashMapOverGeneratedWrites) {
  struct Case {
    const char* label;
    std::size_t length;
    int back_percent;
    int store_percent;
    // Ids rise by up to this much: far apart, they leave whole pages of slots unmade.
    std::uint64_t max_step = 6;
    int rounds = 20;
  };
  const Case cases[] = {
      {"rising only", 300, 0, 0},
      {"rising with rewrites", 300, 25, 0},
      {"mostly back", 300, 80, 0},
      {"store ids mixed in", 300, 15, 20},
      {"far apart, some back", 40, 20, 0, 1200, 2},
  };
  std::mt19937 rng(2026);
  for (const Case& c : cases) {
    for (int round = 0; round < c.rounds; ++round) {
      std::vector<ExprId> store_ids;
      const std::vector<TextWrite> steps =
          generated_text_writes(rng, c.length, c.back_percent, c.store_percent, store_ids, c.max_step);
      ExprTextMap map;
      TextReference reference;
      std::uint64_t limit = 0;
      for (std::size_t i = 0; i < steps.size(); ++i) {
        apply_text_write(map, reference, steps[i]);
        if (!steps[i].id.is_global()) limit = std::max(limit, steps[i].id.value());
        // Reads in between writes catch a slot that went stale when the entry list grew.
        if (i % 50 == 0) expect_texts_match(map, reference, limit + 3, store_ids, c.label);
      }
      expect_texts_match(map, reference, limit + 3, store_ids, c.label);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ExprTextMap, CopiesAndClearsKeepBothIndexes) {
  ExprTextMap map;
  map.insert_or_assign(ExprId(3), "three");
  map.insert_or_assign(ExprId::global(7), "stub");
  const ExprTextMap copy = map;
  map.insert_or_assign(ExprId(3), "changed");
  EXPECT_EQ(copy.at(ExprId(3)), "three");
  EXPECT_EQ(copy.at(ExprId::global(7)), "stub");

  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_FALSE(map.contains(ExprId(3)));
  EXPECT_FALSE(map.contains(ExprId::global(7)));
  // A cleared map takes the same ids again as new entries.
  EXPECT_TRUE(map.emplace(ExprId(3), "again").second);
  EXPECT_EQ(map.size(), 1u);
}

// A copy's entries sit in lists of their exact number, and a moved-from map is left
// empty: both must still take and find new entries, past the copied ones too.
TEST(ExprTextMap, CopiedAndMovedMapsGrowOnPastTheirEntries) {
  ExprTextMap map;
  for (std::uint64_t i = 0; i < 30; ++i) map.insert_or_assign(ExprId(i), std::to_string(i));
  ExprTextMap copy = map;
  ExprTextMap moved = std::move(map);
  EXPECT_TRUE(map.empty());
  EXPECT_FALSE(map.contains(ExprId(3)));
  EXPECT_EQ(map.begin(), map.end());
  for (std::uint64_t i = 30; i < 100; ++i) {
    copy.insert_or_assign(ExprId(i), std::to_string(i));
    moved.insert_or_assign(ExprId(i), std::to_string(i));
    map.insert_or_assign(ExprId(i), "again " + std::to_string(i));
  }
  for (const ExprTextMap* m : {&copy, &moved}) {
    ASSERT_EQ(m->size(), 100u);
    std::uint64_t next = 0;
    for (const auto& [id, text] : *m) {
      EXPECT_EQ(id, ExprId(next));
      EXPECT_EQ(text, std::to_string(next));
      EXPECT_EQ(&m->at(id), &m->find(id)->second);
      ++next;
    }
  }
  EXPECT_EQ(map.size(), 70u);
  EXPECT_EQ(map.at(ExprId(99)), "again 99");
  EXPECT_FALSE(map.contains(ExprId(29)));
}

}  // namespace
}  // namespace orvane::engine::analysis::model

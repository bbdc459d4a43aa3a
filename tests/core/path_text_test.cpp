// The interned path text: equal texts from any source share one copy, unequal ones never do,
// comparisons against the std texts, and interning from many threads at once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/external_location.hpp"
#include "core/path_text.hpp"

namespace orvane::core {
namespace {

TEST(PathText, EqualTextsShareOneCopy) {
  // The object is a single pointer, so the text itself has to live elsewhere.
  static_assert(sizeof(PathText) == sizeof(void*));
  const std::string owned = "vendor/Annotations/FrameXML/Blizzard_SharedXML/Mixin.lua";
  const PathText from_string(owned);
  const PathText from_view{std::string_view(owned)};
  const PathText from_literal("vendor/Annotations/FrameXML/Blizzard_SharedXML/Mixin.lua");
  // The view lies inside a larger string and is followed by "y", not a zero byte, so its length
  // must be respected. That string is gone after this statement, so the text cannot be borrowed
  // from it.
  const PathText from_part(std::string_view("x" + owned + "y").substr(1, owned.size()));
  for (const PathText* other : {&from_view, &from_literal, &from_part}) {
    EXPECT_EQ(*other, from_string);
    // Equal addresses, not just equal contents, prove that the copy is shared.
    EXPECT_EQ(&other->str(), &from_string.str());
  }
  EXPECT_EQ(from_string.str(), owned);
  EXPECT_EQ(from_string.view(), owned);

  // A text one byte longer, shorter or different is another copy.
  for (const std::string& near : {owned + "x", owned.substr(0, owned.size() - 1),
                                  std::string(owned).replace(0, 1, "V"), std::string("a\0b", 3)}) {
    SCOPED_TRACE(near);
    const PathText other(near);
    EXPECT_NE(other, from_string);
    EXPECT_NE(&other.str(), &from_string.str());
    // The text with a zero byte inside must come back with all three bytes, not cut at the zero.
    EXPECT_EQ(other.str(), near);
  }
}

TEST(PathText, EmptyAndDefaultAreOne) {
  const PathText none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(none, PathText(""));
  EXPECT_EQ(none, PathText(std::string()));
  // A default object still gives a readable, zero-terminated text and not a null pointer.
  EXPECT_EQ(none.c_str()[0], '\0');
  PathText cleared("a.lua");
  // Clearing leads back to the same value as a default object, not to a separate kind of empty.
  cleared.clear();
  EXPECT_EQ(cleared, none);
}

TEST(PathText, ComparesWithTheStdTextsAndOrdersByBytes) {
  const PathText path("b/c.lua");
  const std::string same = "b/c.lua";
  EXPECT_TRUE(path == same);
  EXPECT_TRUE(same == path);
  EXPECT_TRUE(path == "b/c.lua");
  EXPECT_TRUE(path == std::string_view("b/c.lua"));
  EXPECT_TRUE(path != "b/c.lu");
  EXPECT_LT(PathText("a/z.lua"), path);
  EXPECT_LT(path, PathText("b/d.lua"));
  EXPECT_LT(path, std::string("c"));
  // Agreeing with the hash of a string_view means that a PathText and a plain text with the same
  // bytes land on the same hash.
  EXPECT_EQ(std::hash<PathText>{}(path), std::hash<std::string_view>{}("b/c.lua"));
  // The set must order by text. Ordering by the address of the shared copies would make the first
  // element depend on allocation.
  const std::set<PathText> sorted{PathText("z"), PathText("a"), PathText("m")};
  EXPECT_EQ(sorted.begin()->str(), "a");
  // The conversion hands out a reference to the shared string, as the equal addresses show, so no
  // temporary is made.
  const std::string& as_string = path;
  EXPECT_EQ(&as_string, &path.str());
  EXPECT_EQ(path + "!", "b/c.lua!");
}

TEST(PathText, ThreadsInterningTheSameTextsGetOneCopyEach) {
  constexpr int kThreads = 8;
  constexpr int kTexts = 2000;
  // One list per thread, all created up front, so each thread appends only to its own and the test
  // needs no lock.
  std::vector<std::vector<const std::string*>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&seen, t] {
      // Each thread walks the texts from another starting point, so first uses race.
      for (int i = 0; i < kTexts; ++i) {
        // Thread 1 starts at file 251 and thread 7 at 1757. The remainder wraps the walk around,
        // so every thread still visits all 2000 texts.
        const int n = (i + t * 251) % kTexts;
        // The PathText is a temporary, but the address is kept and read later, so the shared copy
        // has to outlive the object that made it.
        seen[t].push_back(&PathText("threads/file" + std::to_string(n) + ".lua").str());
      }
    });
  }
  // All threads must be done before their lists are read.
  for (std::thread& thread : threads) thread.join();
  std::unordered_set<const std::string*> copies;
  for (const auto& list : seen) copies.insert(list.begin(), list.end());
  // The 8 * 2000 = 16000 recorded addresses must collapse to 2000, or two threads made separate
  // copies of one text.
  EXPECT_EQ(copies.size(), static_cast<std::size_t>(kTexts));
  // Interning the text once more must lead to the very copy it was read from.
  for (const std::string* copy : copies) EXPECT_EQ(&PathText(*copy).str(), copy);
}

TEST(PathText, LocationsCompareAndPrintByTheirText) {
  // One path comes from a std::string and the other from a literal, and the locations must still
  // be equal.
  const ExternalLocation a{std::string("a.lua"), 1, 4, 0, 0, std::nullopt};
  ExternalLocation b{"a.lua", 1, 4, 0, 0, std::nullopt};
  EXPECT_EQ(a, b);
  EXPECT_EQ(to_debug_string(a),
            "ExternalLocation { path: \"a.lua\", start: 1, end: 4, name_start: 0, name_end: 0, analyzed_in: None }");
  // Setting only the optional path must break equality, and it prints as Some(...) where it was
  // None.
  b.analyzed_in = PathText("main.lua");
  EXPECT_NE(a, b);
  EXPECT_EQ(to_debug_string(b),
            "ExternalLocation { path: \"a.lua\", start: 1, end: 4, name_start: 0, name_end: 0, analyzed_in: "
            "Some(\"main.lua\") }");
}

}  // namespace
}  // namespace orvane::core

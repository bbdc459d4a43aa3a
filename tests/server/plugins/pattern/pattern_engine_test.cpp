// The pattern engine's calls over byte strings: values and errors, the step charges, the limits.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "server/plugins/pattern/find_match.hpp"
#include "server/plugins/pattern/gmatch.hpp"
#include "server/plugins/pattern/gsub.hpp"
#include "server/plugins/pattern/lua_reference.hpp"
#include "server/plugins/sandbox/run_limits.hpp"

namespace orvane::server::plugins {
namespace {

using F = PatternCall::Function;
using namespace std::string_literals;

// The four builders fill PatternCall by position, so a change in its member order has to be
// repeated in each of them. Members a function has no use for get neutral values: start 1, plain
// off, an empty replacement, no maximum. Text comes in as std::string because a bare literal stops
// at its first zero byte; rows that need one use the `s` suffix.
PatternCall find_call(std::string s, std::string p, std::int64_t init = 1, bool plain = false) {
  return {F::find, std::move(s), std::move(p), init, plain, "", std::nullopt};
}
PatternCall match_call(std::string s, std::string p, std::int64_t init = 1) {
  return {F::match, std::move(s), std::move(p), init, false, "", std::nullopt};
}
PatternCall gmatch_call(std::string s, std::string p) { return {F::gmatch, std::move(s), std::move(p), 1, false, "", std::nullopt}; }
// Without `max` the count is unrestricted, which differs from 0: `max` 0 replaces nothing.
PatternCall gsub_call(std::string s, std::string p, std::string r, std::optional<std::int64_t> max = std::nullopt) {
  return {F::gsub, std::move(s), std::move(p), 1, false, std::move(r), max};
}

std::string repeated(const std::string& unit, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += unit;
  return out;
}

// `expected` is the text engine_outcome gives: values joined by ", ", strings quoted with
// unprintable bytes as \xNN, "nil" for no match, a bracketed group for each gmatch item, "none"
// when gmatch finds nothing, and "error: " before a message.
struct Row {
  PatternCall call;
  std::string expected;
};

// Pattern errors surface only when the matcher reaches the bad part: `x[` on "abc" gives nil
// because `x` never matches, while on "x" it is an error. Likewise gsub with `(a` succeeds as long
// as the replacement doesn't read the open capture, and fails once it contains `%1`.
TEST(PatternEngine, CallsAndTheirValuesOrErrors) {
  // The extreme starts check clamping: on "abc" the largest start becomes 4, one past the end, and
  // the smallest becomes 1. An empty match reports an end one before its start, hence "4, 3" and
  // "1, 0".
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Several rows sit in pairs on either side of a limit: 32 captures pass and 33 fail, 199 copies
  // of `a?` need 200 nested calls and pass, 200 copies need 201 and fail. Of the maximum counts,
  // 4294967297 is 2^32 + 1, whose low 32 bits are 1, so one replacement is made; 2147483648 reads
  // as a negative number and kMax as -1, so neither replaces anything.
  const std::vector<Row> rows = {
      // Start positions.
      {find_call("abc", "", 10), "4, 3"},
      {find_call("abc", "b", 10), "nil"},
      {find_call("abc", "c", -1), "3, 3"},
      {find_call("abc", "a", -100), "1, 1"},
      {find_call("abc", "a", 0), "1, 1"},
      {find_call("abc", "", kMax), "4, 3"},
      {find_call("abc", "", kMin), "1, 0"},
      {match_call("abc", ".", kMax), "nil"},
      {match_call("abc", "()", kMax), "4"},
      // Plain searches and specials.
      {find_call("a.c", ".", 1, false), "1, 1"},
      {find_call("a.c", ".", 1, true), "2, 2"},
      {find_call("a+b", "+", 1, true), "2, 2"},
      {find_call("a\0b"s, "\0b"s), "2, 3"},
      {find_call("xab\0c"s, "b\0c"s, 1, true), "3, 5"},
      {find_call("abab", "ab", 2), "3, 4"},
      {find_call("aaa", "aaaa"), "nil"},
      // Zero bytes: the pattern ends at its first one, %z matches one in the subject.
      {find_call("a\0b"s, "%z"), "2, 2"},
      {match_call("ab"s, "a\0zzz"s), "\"a\""},
      {match_call("x\0y"s, ".%z."), "\"x\\x00y\""},
      // Anchors.
      {match_call("hello", "^h"), "\"h\""},
      {match_call("hello", "^e"), "nil"},
      {match_call("a^b", "a^b"), "\"a^b\""},
      {match_call("a$b", "a$b"), "\"a$b\""},
      {match_call("ab", "b$"), "\"b\""},
      {match_call("ba", "b$"), "nil"},
      {match_call("ab", "^$"), "nil"},
      {match_call("", "^$"), "\"\""},
      {gmatch_call("aaa", "^a"), "none"},
      {gmatch_call("^a^a", "^a"), "[\"^a\"] [\"^a\"]"},
      // Classes are ASCII; an escaped non-class byte is itself.
      {match_call("\x80\xe9 A1", "%a"), "\"A\""},
      {match_call("\xe9\xff", "%A+"), "\"\\xe9\\xff\""},
      {match_call("a!b", "%p"), "\"!\""},
      {match_call("aqb", "%q"), "\"q\""},
      {match_call("a%b", "%%"), "\"%\""},
      {match_call("\x7f\t", "%c+"), "\"\\x7f\\x09\""},
      {match_call("x\v\f y", "%s+"), "\"\\x0b\\x0c \""},
      {match_call("0xAfG", "%x+", 3), "\"Af\""},
      {match_call("a\0"s, "%Z+"), "\"a\""},
      // Sets.
      {match_call("a]b", "[]]"), "\"]\""},
      {match_call("a]b", "[^]a]"), "\"b\""},
      {match_call("x-y", "[%-]"), "\"-\""},
      {match_call("-a", "[a-]+"), "\"-a\""},
      {match_call("abcde", "[b-d]+"), "\"bcd\""},
      {match_call("ab1", "[^%a]"), "\"1\""},
      {match_call("x", "x["), "error: malformed pattern (missing ']')"},
      {match_call("abc", "x["), "nil"},
      {match_call("x", "x[%"), "error: malformed pattern (missing ']')"},
      {match_call("x", "x[%]"), "error: malformed pattern (missing ']')"},
      // Quantifiers.
      {match_call("aaab", "a-b"), "\"aaab\""},
      {match_call("aaa", "a-"), "\"\""},
      {match_call("aaa", "a*"), "\"aaa\""},
      {match_call("aaa", "a*a"), "\"aaa\""},
      {match_call("b", "a+"), "nil"},
      {match_call("ab", "a?a?b"), "\"ab\""},
      {find_call("hello", "l+"), "3, 4"},
      // Balanced items and frontiers.
      {match_call("f(a(b)c)d", "%b()"), "\"(a(b)c)\""},
      {match_call("'a'b'", "%b''"), "\"'a'\""},
      {match_call("(", "%b()"), "nil"},
      {match_call("x", "x%b()"), "nil"},
      {match_call("a", "%b("), "error: unbalanced pattern"},
      {match_call("a", "%b"), "error: unbalanced pattern"},
      {match_call("THE (quick) fox", "%f[%a]%a+", 5), "\"quick\""},
      {find_call("foo", "%f[%z]"), "4, 3"},
      {find_call("foo", "%f[%a]"), "1, 0"},
      {match_call("a", "%fa"), "error: missing '[' after '%f' in pattern"},
      {match_call("a", "%f"), "error: missing '[' after '%f' in pattern"},
      // Captures and back-references.
      {match_call("hello", "()ll()"), "3, 5"},
      {find_call("hello", "(l)(l)"), "3, 4, \"l\", \"l\""},
      {match_call("abab", "(ab)%1"), "\"ab\""},
      {match_call("aa", "(a%1)"), "error: invalid capture index"},
      {match_call("aa", "(a)%2"), "error: invalid capture index"},
      {match_call("aa", "%0"), "error: invalid capture index"},
      {match_call("aa", "()%1"), "nil"},
      {match_call("a", "a)"), "error: invalid pattern capture"},
      {find_call("a", "(a"), "error: unfinished capture"},
      {match_call("a", "(a"), "error: unfinished capture"},
      {match_call("b", "(a"), "nil"},
      {match_call("a", repeated("()", 32)), repeated("1, ", 31) + "1"},
      {match_call("a", repeated("()", 33)), "error: too many captures"},
      {match_call("a", "a%"), "error: malformed pattern (ends with '%')"},
      {match_call("b", "a%"), "nil"},
      // Depth: n copies of `a?` need n + 1 nested matcher calls.
      {match_call(std::string(200, 'a'), repeated("a?", 199)), "\"" + std::string(199, 'a') + "\""},
      {match_call(std::string(200, 'a'), repeated("a?", 200)), "error: pattern too complex"},
      // gmatch.
      {gmatch_call("abc", ""), "[\"\"] [\"\"] [\"\"] [\"\"]"},
      {gmatch_call("a1b2", "(%a)(%d)"), "[\"a\", \"1\"] [\"b\", \"2\"]"},
      {gmatch_call("ab", "()"), "[1] [2] [3]"},
      {gmatch_call("aaa", "a*"), "[\"aaa\"] [\"\"]"},
      {gmatch_call("a", "(a"), "error: unfinished capture"},
      // gsub and its replacement strings.
      {gsub_call("abc", "", "-"), "\"-a-b-c-\", 4"},
      {gsub_call("abc", "b", "%"), "\"a\\x00c\", 1"},
      {gsub_call("abc", "b", "%1"), "\"abc\", 1"},
      {gsub_call("abc", "(b)", "%2"), "error: invalid capture index"},
      {gsub_call("abc", "()", "%1"), "\"1a2b3c4\", 4"},
      {gsub_call("abc", "b", "%%%x"), "\"a%xc\", 1"},
      {gsub_call("abc", "%w", "%0%0"), "\"aabbcc\", 3"},
      {gsub_call("hello world", "(o)", "[%1]"), "\"hell[o] w[o]rld\", 2"},
      {gsub_call("aaa", "^a", "x"), "\"xaa\", 1"},
      {gsub_call("baa", "^a", "x"), "\"baa\", 0"},
      {gsub_call("a\0b"s, "%z", "0"), "\"a0b\", 1"},
      {gsub_call("a", "(a", "x"), "\"x\", 1"},
      {gsub_call("a", "(a", "%1"), "error: unfinished capture"},
      {gsub_call("xyz", "x[", "-"), "error: malformed pattern (missing ']')"},
      // Maximum counts: the low 32 bits, read as signed.
      {gsub_call("aaa", "a", "b", 2), "\"bba\", 2"},
      {gsub_call("aaa", "a", "b", 0), "\"aaa\", 0"},
      {gsub_call("aaa", "a", "b", -1), "\"aaa\", 0"},
      {gsub_call("aaa", "a", "b", 4'294'967'297LL), "\"baa\", 1"},
      {gsub_call("aaa", "a", "b", 2'147'483'648LL), "\"aaa\", 0"},
      {gsub_call("aaa", "a", "b", 2'147'483'647LL), "\"bbb\", 3"},
      {gsub_call("aaa", "a", "b", kMax), "\"aaa\", 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(quoted_bytes(row.call.pattern) + " on " + quoted_bytes(row.call.subject));
    // Fresh limits for each row keep the steps of one call from counting against the next, and an
    // hour is far more than any row takes.
    RunLimits limits(TimeLimit{3600, 0});
    limits.reset();
    EXPECT_EQ(engine_outcome(row.call, limits), row.expected);
  }
}

// Fractions are cut toward zero, NaN becomes 0, and numbers outside the 64-bit range stop at its
// nearest end. A plain cast would be undefined for NaN and for the out-of-range numbers.
TEST(PatternEngine, IntegerArguments) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // 9223372036854775808.0 is 2^63, one above kMax, so it has to be clamped; -2^63 is exactly kMin
  // and fits. kMax itself has no exact double, so a comparison against it in floating point works
  // with 2^63.
  const struct {
    double number;
    std::int64_t expected;
  } cases[] = {
      {2.9, 2}, {-2.9, -2}, {std::nan(""), 0}, {1e300, kMax}, {-1e300, kMin},
      {9223372036854775808.0, kMax}, {-9223372036854775808.0, kMin}, {INFINITY, kMax}, {-INFINITY, kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(integer_argument(c.number), c.expected) << c.number;
}

TEST(PatternEngine, StepsChargedToTheInstructionCounter) {
  // The expected counts stay as sums so that each term can be matched to a cost. For `a*b` on
  // "aaa" the first start costs 1 entry, 3 counted bytes and 4 tries (with 3, 2, 1 and 0 bytes
  // kept), which makes 8; the later starts have one byte less each and cost 6, 4 and 2.
  const std::vector<std::pair<PatternCall, std::uint64_t>> rows = {
      // At each of the 4 starts: the entry, the bytes `*` counts, one entry per give-back try.
      {find_call("aaa", "a*b"), 8 + 6 + 4 + 2},
      // Two tries, each: the entry, 3 set elements passed to find the end, 3 examined (at the
      // end of the subject no byte is tested).
      {match_call("x", "[abc]"), (1 + 3 + 3) + (1 + 3)},
      // A plain search without a candidate: one step per 64 positions.
      {find_call(std::string(1000, 'x'), "y"), 1000 / 64},
      {find_call("xxxxab", "ab"), 1},
      // Per start: the entry; per match: one replacement element.
      {gsub_call("abc", "", "-"), 4 + 4},
      // The entry, 128 items in the capture, `)`, `%1` with 2 steps for its 128 bytes, the end.
      {match_call(std::string(256, 'a'), "(" + std::string(128, 'a') + ")%1"), 1 + 128 + 1 + 1 + 2 + 1},
  };
  for (const auto& [call, steps] : rows) {
    // Twenty bytes are enough to tell the rows apart; the last pattern is 132 bytes long.
    SCOPED_TRACE(quoted_bytes(call.pattern.substr(0, 20)));
    RunLimits limits(TimeLimit{3600, 0});
    limits.reset();
    (void)engine_outcome(call, limits);
    // All these totals are below the 256-step block, so they also show that a call adds its
    // uncharged rest to the counter before it returns.
    EXPECT_EQ(limits.instructions.load(), steps);
  }
}

// A replacement table or function as the sandbox gives it: values by the matched text.
class ScriptedCallbacks : public GsubCallbacks {
 public:
  // With null limits no counter values are recorded. The pointer is not owned, so the limits must
  // outlive this object.
  explicit ScriptedCallbacks(RunLimits* limits = nullptr) : limits_(limits) {}
  // The text of the first capture, or of the whole match when the pattern has no captures, selects
  // the answer: an error, a long string, a kept match, or the text in angle brackets.
  GsubValue value_for_match(const GsubMatch& match) override {
    // Sampled before any other work, so each entry is what the engine had charged at the moment it
    // called back.
    if (limits_ != nullptr) counters_seen.push_back(limits_->instructions.load());
    // The captures themselves are not used; asking for all of them is what brings out the error of
    // a capture that was never closed.
    if (use_all_captures) {
      auto all = match.all();
      if (!all.ok()) return all.error();
    }
    auto key = match.first();
    if (!key.ok()) return key.error();
    const std::string text(match.subject().substr(key.value().start, key.value().length));
    if (text == "fail") return LuaError::runtime("invalid replacement value (a table)");
    if (text == "big") return std::string(big_bytes, 'x');
    if (text == "keep") return GsubKeep{};
    return "<" + text + ">";
  }
  // Records the request and agrees to it: an empty optional lets the growth go ahead, an error
  // would end the call.
  std::optional<LuaError> result_grows(std::size_t from, std::size_t to) override {
    growths.emplace_back(from, to);
    return std::nullopt;
  }
  // False acts like a replacement table, which needs one key; true acts like a function, which
  // receives every capture.
  bool use_all_captures = false;
  std::size_t big_bytes = 0;
  std::vector<std::uint64_t> counters_seen;
  // The old and new size of each growth, in call order. Entries pile up over several calls on the
  // same object.
  std::vector<std::pair<std::size_t, std::size_t>> growths;

 private:
  RunLimits* limits_;
};

// The first nullopt leaves out the replacement string, so the values come from `callbacks`; the
// second leaves out the maximum. Memory errors get their own prefix, so an expected text also
// checks the error's kind.
std::string gsub_text(std::string_view subject, std::string_view pattern, ScriptedCallbacks& callbacks,
                      RunLimits& limits) {
  auto result = substitute_pattern(GsubRequest{subject, pattern, std::nullopt, std::nullopt}, limits, callbacks);
  if (!result.ok()) {
    return std::string(result.error().kind == LuaErrorKind::memory ? "memory error: " : "error: ") +
           result.error().message;
  }
  return quoted_bytes(result.value().text) + ", " + std::to_string(result.value().substitutions);
}

TEST(PatternEngine, TableAndFunctionReplacements) {
  RunLimits limits(TimeLimit{3600, 0});
  limits.reset();
  ScriptedCallbacks callbacks;
  // A kept match still counts; a value's error ends the call with no partial result.
  EXPECT_EQ(gsub_text("ab keep cd", "%a+", callbacks, limits), "\"<ab> keep <cd>\", 3");
  EXPECT_EQ(gsub_text("ab fail cd", "%a+", callbacks, limits), "error: invalid replacement value (a table)");
  // A table reads only the first capture; a function needs them all, and an open one fails.
  EXPECT_EQ(gsub_text("ab", "(a)(b", callbacks, limits), "\"<a>\", 1");
  // `(b` is still open when the pattern ends. The call before this read only the first capture,
  // "a", and replaced all of "ab" with "<a>"; the same call now fails.
  callbacks.use_all_captures = true;
  EXPECT_EQ(gsub_text("ab", "(a)(b", callbacks, limits), "error: unfinished capture");
}

TEST(PatternEngine, GsubResultCap) {
  RunLimits limits(TimeLimit{3600, 0});
  ScriptedCallbacks callbacks;
  // With half the cap for each "big", "bigbig" comes to exactly the cap. In "big-big" the copied
  // `-` is the one byte too many.
  callbacks.big_bytes = kGsubResultCap / 2;
  const auto run = [&](std::string_view subject) {
    limits.reset();
    return substitute_pattern(GsubRequest{subject, "big", std::nullopt, std::nullopt}, limits, callbacks);
  };
  // Exactly 32 MiB is allowed; each growth follows the last and stays within the cap.
  auto exact = run("bigbig");
  ASSERT_TRUE(exact.ok());
  EXPECT_EQ(exact.value().text.size(), kGsubResultCap);
  // Without this the loop below would pass on an empty list and check nothing.
  ASSERT_FALSE(callbacks.growths.empty());
  for (std::size_t i = 0; i < callbacks.growths.size(); i++) {
    EXPECT_LT(callbacks.growths[i].first, callbacks.growths[i].second);
    EXPECT_LE(callbacks.growths[i].second, kGsubResultCap);
    if (i > 0) {
      EXPECT_EQ(callbacks.growths[i].first, callbacks.growths[i - 1].second);
    }
  }
  // One byte more fails as a memory error, before the byte is appended.
  auto over = run("big-big");
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), LuaError::memory("not enough memory"));
  // A refused growth ends the call with the refusal.
  struct Refusing : GsubCallbacks {
    // Only the growth callback is overridden: the request below carries its own replacement
    // string, so no value is asked for.
    std::optional<LuaError> result_grows(std::size_t, std::size_t to) override {
      if (to > 1000) return LuaError::memory("not enough memory");
      return std::nullopt;
    }
  } refusing;
  limits.reset();
  // No "b" occurs in the subject, so the result is 2000 copied bytes without any substitution.
  // Growth is therefore asked for, and can be refused, for copied text too.
  const std::string subject(2000, 'a');
  auto refused = substitute_pattern(GsubRequest{subject, "b", "", std::nullopt}, limits, refusing);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, LuaErrorKind::memory);
}

TEST(PatternEngine, ChargesComeInBlocksOfAtLeast256Steps) {
  RunLimits limits(TimeLimit{3600, 0});
  limits.reset();
  ScriptedCallbacks callbacks(&limits);
  (void)gsub_text(std::string(300, 'a'), "a", callbacks, limits);
  // One sample for each of the 300 matches. The first reads 0 because the few steps before it
  // don't fill a block.
  ASSERT_EQ(callbacks.counters_seen.size(), 300u);
  EXPECT_EQ(callbacks.counters_seen.front(), 0u);
  for (std::size_t i = 1; i < callbacks.counters_seen.size(); i++) {
    // Between two callbacks the counter either stands still, with steps held back, or rises by a
    // whole block or more.
    const std::uint64_t rise = callbacks.counters_seen[i] - callbacks.counters_seen[i - 1];
    EXPECT_TRUE(rise == 0 || rise >= 256) << rise;
  }
  // A counter that never moved would pass the loop above, so at least one block must have been
  // charged before the last match.
  EXPECT_GT(callbacks.counters_seen.back(), 0u);
}

TEST(PatternEngine, HeavyBacktrackingEndsAtTheInstructionLimitAndRepeats) {
  RunLimits limits(TimeLimit{3600, 0});
  limits.reset();
  // That is 1,048,576 bytes. Counting them for the first `a*` alone takes more than the 1,000,000
  // steps allowed, so the call can't finish.
  const std::string subject(1 << 20, 'a');
  const std::string limit_text = "error: plugin exceeded the instruction limit (1000000)";
  EXPECT_EQ(engine_outcome(find_call(subject, "a*a*a*a*b"), limits), limit_text);
  // Overshoot is bounded by one block.
  EXPECT_LE(limits.instructions.load(), 1'000'000u + 256u);
  // The next call, even a cheap one, fails with the same error.
  EXPECT_EQ(engine_outcome(find_call("x", "x"), limits), limit_text);
  // The limits are not reset after the first failure, so the spent counter carries over. These two
  // have no match to report, yet they must give the error instead of "none" or an unchanged
  // subject.
  EXPECT_EQ(engine_outcome(gmatch_call("x", "y"), limits), limit_text);
  EXPECT_EQ(engine_outcome(gsub_call("x", "y", "z"), limits), limit_text);
}

TEST(PatternEngine, PastTheDeadlineEveryCallFailsWithTheTimeLimit) {
  // The second member is in nanoseconds: 1,000,000 of them make the 1 ms of the message. The sleep
  // lasts at least 5 ms, so the deadline has passed before the call starts.
  RunLimits limits(TimeLimit{0, 1'000'000});
  limits.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(engine_outcome(match_call("abc", "b"), limits), "error: plugin exceeded the time limit (1 ms)");
  // The cause is also kept in the limits, where it can be read without parsing the message.
  EXPECT_EQ(limits.abort_reason.load(), 2u);
}

TEST(PatternEngine, GmatchPositions) {
  RunLimits limits(TimeLimit{3600, 0});
  limits.reset();
  // Positions count from 0, so in "abc" 3 is the end, where an empty match is still possible, and
  // 4 is past it. Past the end is an ordinary finish, not an error.
  auto past_end = gmatch_next("abc", "", 4, limits);
  ASSERT_TRUE(past_end.ok());
  EXPECT_FALSE(past_end.value().has_value());
  // Adding 1 to this position would wrap to 0 and start the search over.
  auto huge = gmatch_next("abc", "", std::numeric_limits<std::uint64_t>::max(), limits);
  ASSERT_TRUE(huge.ok());
  EXPECT_FALSE(huge.value().has_value());
  auto at_end = gmatch_next("abc", "", 3, limits);
  ASSERT_TRUE(at_end.ok() && at_end.value().has_value());
  // After an empty match the next position moves one further, from 3 to 4. If it stayed at 3, a
  // loop over gmatch_next would find the same match forever.
  EXPECT_EQ(at_end.value()->next_position, 4u);
  auto nonempty = gmatch_next("xab", "ab", 0, limits);
  ASSERT_TRUE(nonempty.ok() && nonempty.value().has_value());
  // "ab" covers bytes 1 and 2, so the next search starts right at its end, 3.
  EXPECT_EQ(nonempty.value()->next_position, 3u);
}

}  // namespace
}  // namespace orvane::server::plugins

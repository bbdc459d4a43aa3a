// The engine against the interpreter's own string.find, match, gmatch and gsub over generated
// subjects and patterns: the same values, or the same error message.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "server/plugins/pattern/lua_reference.hpp"
#include "server/plugins/sandbox/run_limits.hpp"

namespace orvane::server::plugins {
namespace {

// splitmix64: the same sequence on every standard library.
class CaseRandom {
 public:
  explicit CaseRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // The state moves by a fixed step and z mixes a copy, which isn't stored back. Unsigned
    // arithmetic wraps at 2^64, and the sequence relies on it.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be 0.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  template <class T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }

 private:
  std::uint64_t state_;
};

// a and b stand twice and so come up twice as often, which makes repeats likelier. The set also
// holds pattern characters, a zero byte and a byte above 127.
constexpr std::array<char, 16> kSubjectBytes = {'a', 'b', 'a', 'b', 'c', 'x', '(', ')', '[', ']',
                                                 ' ', '1', '%', '\0', '\xe9', '-'};

// Pattern fragments: the items, sets, captures and quantifiers of the language and its faults.
constexpr std::array<const char*, 44> kPatternFragments = {
    "a", "b", "c", "x", ".", "%a", "%d", "%s", "%w", "%p", "%z", "%A", "%l", "%u", "%x",
    "[ab]", "[^a]", "[a-c]", "[%a_]", "[]]", "[^]]", "[a-]", "(", ")", "()", "%1", "%2", "%0",
    "%b()", "%bab", "%f[%w]", "%f[^a]", "*", "+", "-", "?", "^", "$", "%", "[", "%b", "%f", "%(", " "};

// Holds a lone % and references up to %9, for which a pattern may have no capture, so errors are
// compared as well as values.
constexpr std::array<const char*, 10> kReplacementFragments = {"x", "%0", "%1", "%2", "%", "%%", "%a", "-", "", "%9"};

std::string random_subject(CaseRandom& random) {
  std::string s;
  const std::size_t n = random.below(24);
  for (std::size_t i = 0; i < n; i++) s += random.pick(kSubjectBytes);
  return s;
}

std::string random_pattern(CaseRandom& random) {
  std::string p;
  // Up to eight fragments are joined without regard to sense, so unclosed sets and captures are
  // part of the test.
  const std::size_t n = random.below(9);
  for (std::size_t i = 0; i < n && p.size() < 140; i++) {
    // Now and then a raw subject byte, zero bytes included.
    if (random.below(8) == 0) {
      // Zero bytes get into a pattern here alone: the fragments are C strings, which end at one.
      p += random.pick(kSubjectBytes);
    } else {
      p += random.pick(kPatternFragments);
    }
  }
  return p;
}

// All draws come from one sequence, so adding, dropping or moving one changes the cases after it.
// Fields are filled whether or not the chosen function uses them.
PatternCall random_call(CaseRandom& random) {
  PatternCall call;
  call.function = static_cast<PatternCall::Function>(random.below(4));
  call.subject = random_subject(random);
  call.pattern = random_pattern(random);
  const std::size_t init_kind = random.below(10);
  if (init_kind == 0) {
    // About one call in ten starts anywhere in the signed 32-bit range: a draw of 0 to 2^32 - 1,
    // less 2^31.
    call.init = static_cast<std::int64_t>(random.next() % (1ULL << 32)) - (1LL << 31);
  } else {
    // Gives -30 to 29, past both ends of a subject of at most 23 bytes.
    call.init = static_cast<std::int64_t>(random.below(60)) - 30;
  }
  call.plain = random.below(4) == 0;
  for (std::size_t i = 0, n = random.below(4); i < n; i++) call.replacement += random.pick(kReplacementFragments);
  // About a third of the calls get a maximum from -2 to 5, so zero and negative ones occur; the
  // rest have none.
  if (random.below(3) == 0) call.max = static_cast<std::int64_t>(random.below(8)) - 2;
  return call;
}

std::string describe(const PatternCall& call) {
  // Must keep the order of the enumerators, whose value is the index.
  static constexpr const char* kNames[] = {"find", "match", "gmatch", "gsub"};
  std::string out = std::string(kNames[static_cast<int>(call.function)]) + "(" + quoted_bytes(call.subject) + ", " +
                    quoted_bytes(call.pattern);
  if (call.function == PatternCall::Function::find || call.function == PatternCall::Function::match) {
    out += ", " + std::to_string(call.init);
    if (call.function == PatternCall::Function::find) out += call.plain ? ", true" : ", false";
  }
  if (call.function == PatternCall::Function::gsub) {
    out += ", " + quoted_bytes(call.replacement);
    if (call.max) out += ", " + std::to_string(*call.max);
  }
  return out + ")";
}

TEST(PatternDifferential, GeneratedCallsAgreeWithTheInterpreter) {
  LuaReference lua;
  RunLimits limits(TimeLimit{3600, 0});
  // The seed is fixed, so a failing case comes back on the next run.
  CaseRandom random(0x5eed'0f'7a77e2);
  int compared = 0;
  int failures = 0;
  for (int i = 0; i < 40'000 && failures < 20; i++) {
    const PatternCall call = random_call(random);
    // The limits object is shared, so it is reset before each call to keep one call's use from
    // counting against the next.
    limits.reset();
    const std::string ours = engine_outcome(call, limits);
    if (is_limit_outcome(ours)) continue;
    const std::string theirs = lua.outcome(call);
    compared++;
    if (ours != theirs) {
      failures++;
      ADD_FAILURE() << describe(call) << "\n  engine:      " << ours << "\n  interpreter: " << theirs;
    }
  }
  // Skipped calls aren't counted, so a test that compared almost nothing can't pass: of 40,000
  // calls at most 999 may be skipped.
  EXPECT_GT(compared, 39'000);
}

// Shapes the generator reaches rarely: long subjects, backtracking, nested captures.
TEST(PatternDifferential, HandPickedShapesAgreeWithTheInterpreter) {
  using F = PatternCall::Function;
  const std::string long_text = "key = value; other=  more ; (nested (parens) here) [set] 100% done\n";
  std::string long_subject;
  // 40 lines of 67 bytes make 2680. The find with -200 below starts 200 bytes before the end, at
  // the second byte of the third line from the end, and meets that line's 100% at 2537 to 2540.
  for (int i = 0; i < 40; i++) long_subject += long_text;
  const std::vector<PatternCall> calls = {
      {F::gmatch, long_subject, "(%w+)%s*=%s*(%w+)", 1, false, "", std::nullopt},
      {F::gsub, long_subject, "%b()", 1, false, "<%0>", std::nullopt},
      {F::gsub, long_subject, "(%w+)", 1, false, "%1%1", 7},
      {F::find, long_subject, "%f[%d]%d+%%", -200, false, "", std::nullopt},
      {F::match, long_subject, "^(.-)%s*;(.*)$", 1, false, "", std::nullopt},
      {F::match, long_subject, "((a)(b(c)))", 1, false, "", std::nullopt},
      {F::gmatch, long_subject, "[^%s;=]+", 1, false, "", std::nullopt},
      {F::gsub, long_subject, "%s+$", 1, false, "", std::nullopt},
      {F::find, long_subject, "here) [set", 1, true, "", std::nullopt},
      {F::match, "aaaaaaaaaaaaaaaaaaab", "a*a*a*a*b", 1, false, "", std::nullopt},
      {F::gsub, "hello world from lua", "(%w+) (%w+)", 1, false, "%2 %1", std::nullopt},
      {F::gsub, "abc", ".", 1, false, "%", std::nullopt},
  };
  LuaReference lua;
  RunLimits limits(TimeLimit{3600, 0});
  for (const PatternCall& call : calls) {
    limits.reset();
    const std::string ours = engine_outcome(call, limits);
    // A limit outcome fails the test here instead of being skipped as above, since a skipped shape
    // would go uncompared without notice.
    ASSERT_FALSE(is_limit_outcome(ours)) << describe(call);
    EXPECT_EQ(ours, lua.outcome(call)) << describe(call);
  }
}

}  // namespace
}  // namespace orvane::server::plugins

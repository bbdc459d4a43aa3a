// The right operands of `and` / `or` through the real lowering and production narrowing:
// the IR dump, every expression, the fact maps and the guarded-expression sets of each
// snippet are pinned, so a faster chain lowering must give exactly what it gave before.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "build_fingerprint.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// FNV-1a: the pins stay one number per snippet; a mismatch prints the whole text.
std::uint64_t hash_of(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  // Reading bytes as unsigned keeps the hash the same on platforms where plain char is signed; a
  // byte above 127 would otherwise be sign-extended before the xor.
  for (unsigned char c : text) {
    // The xor has to come before the multiplication: swapping the two steps gives another hash and
    // breaks every pin.
    h ^= c;
    // Overflow is intended here, as unsigned arithmetic wraps modulo 2^64.
    h *= 1099511628211ull;
  }
  return h;
}

// Any change in the fingerprint's text changes the number, including a mere change of its format,
// so a failing pin does not by itself prove that the lowering differs.
TEST(AndOrLoweringPin, SnippetsGiveTheRecordedFactsVersionsAndTypes) {
  struct Case {
    const char* name;
    const char* source;
    // The hash cannot be turned back into text. A mismatch prints only the new fingerprint, so
    // finding the difference takes the text of an earlier build to compare with.
    std::uint64_t want;
  };
  // The right operands run only under what the left ones proved. In `not a or b == nil or t.k ==
  // nil or g(a, b, t.k)` the call is reached only when a is truthy and neither b nor t.k is nil.
  // The `and` chains prove the same kind of facts through truthy operands instead.
  const Case cases[] = {
      {"and chain with a field path", "local a, b, c = f()\nlocal r = a and b and c.x and a.y and g(c.x)\n",
       5666162074171721109ull},
      {"or chain of negations", "local a, b, t = f()\nlocal r = not a or b == nil or t.k == nil or g(a, b, t.k)\n",
       12846830322943503756ull},
      {"repeated operands", "local a, b = f()\nlocal r = a ~= nil and b and a and b ~= nil and a and a.k and b.k\n",
       10102128744833602167ull},
      {"parentheses and not",
       "local a, b, c = f()\nif (a and (b or c)) and not (a == nil) then g(a.x, b:m()) end\n"
       "local r = not (a and not (b or not (a and c)))\n",
       7429702366711820402ull},
      {"mixed and/or", "local a, b, c = f()\nlocal r = a and b or c and a or b\n", 12266637130300139381ull},
      {"type tests and comparisons",
       "local a, b = f()\nlocal r = type(a) == 'string' and a:upper() or type(b) ~= 'table' or b.k\n"
       "local s = a == 'x' and b > 3 and a ~= 'y' and b\n",
       15992787913743324484ull},
      {"flavor tests",
       "local a = f()\nlocal r = WOW_PROJECT_ID == WOW_PROJECT_MAINLINE_ID and a and g(a)\n"
       "if WOW_PROJECT_ID ~= WOW_PROJECT_CLASSIC and a then local q = a and h(a) end\n",
       8896634211021920566ull},
      {"guard function", "local function isString(v) return type(v) == 'string' end\nlocal a = f()\n"
                         "local r = isString(a) and a:len() or not isString(a) or a\n",
       8957497162462473914ull},
      {"secret guards",
       "---@secret-guard value is-secret\nlocal function isSecret(value) end\n"
       "---@secret-guard value accessible\nlocal function canRead(value) end\n"
       "local a, t = f()\nlocal r = canRead(a) and a.x and canRead(t.k) and t.k.y\n"
       "local s = isSecret(a) or a.z or not canRead(t) or t.w\n",
       2295408586185177005ull},
      {"truth links and assertions",
       "local a, b = f()\nlocal ok = a ~= nil\nlocal r = ok and a.x\nassert(a and b)\n"
       "if not a or not b then return end\nlocal s = a and b and a.y\n",
       14751230041932862823ull},
      {"correlated results", "local ok, v = pcall(f)\nlocal r = ok and v.x\nlocal s = not ok or v.y\n",
       9431337520759829361ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets its own build, so no facts or versions carry over between snippets.
    const NarrowBuilt b = build_narrowed(c.source);
    const std::string text = build_fingerprint(b.ctx);
    EXPECT_EQ(hash_of(text), c.want) << text;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing

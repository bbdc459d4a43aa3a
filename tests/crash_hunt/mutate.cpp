// Byte- and token-level mutations, and the generated stress shapes.
#include "crash_hunt/mutate.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "crash_hunt/rng.hpp"
#include "support/repeated_text.hpp"

namespace orvane::test::crash_hunt {

namespace {

// Pieces that change the meaning of the text around them far more than a random byte does.
constexpr std::array<std::string_view, 40> kTokens = {
    "end",  "function", "local",     "if",       "then",        "else",   "elseif", "for",    "in",     "do",
    "while", "repeat",  "until",     "return",   "break",       "(",      ")",      "{",      "}",      "[",
    "]",    "[[",       "]]",        "--[==[",   "\"",          "'",      "...",    "..",     ":",      ".",
    "=",    ",",        "---@class ", "---@param x ", "---@return ", "---@type ", "---@generic T ", "fun(", "|",
    "---@diagnostic disable-next-line\n"};

// Bytes that are not valid UTF-8 in their place: lone continuation and lead bytes, an
// overlong form, a surrogate, a code point past U+10FFFF, a cut sequence, a byte-order mark.
constexpr std::array<std::string_view, 8> kBadUtf8 = {"\x80", "\xC3", "\xFF", "\xC0\xAF",
                                                      "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xEF\xBB\xBF"};

// The end of the text counts as a position too, so an insertion can append; for an empty text the
// bound is 1 and the result 0.
std::size_t pos(Rng& rng, const std::string& s) { return rng.below(s.size() + 1); }

// A range [start, start + length) inside `s`, at most `max` long.
std::pair<std::size_t, std::size_t> range(Rng& rng, const std::string& s, std::size_t max) {
  // An empty text has no byte to start on; the zero-length range makes the caller's edit a no-op.
  if (s.empty()) return {0, 0};
  const std::size_t start = rng.below(s.size());
  // The length is cut to what remains after `start`: with 10 bytes, start 7 and max 64 the bound
  // is min(64, 3), so the range holds 1 to 3 bytes.
  const std::size_t length = 1 + rng.below(std::min(max, s.size() - start));
  return {start, length};
}

// Applies one edit to `s` in place and appends its name and offsets to `how`, with a leading space
// that the hunt strips from the first entry. An edit that breaks off early adds nothing, so `how`
// can stay empty. Draws 9 and 10 both reach the default, which makes a token insertion twice as
// likely as any other edit.
void mutate_once(std::string& s, const std::string& other, Rng& rng, std::string& how) {
  switch (rng.below(11)) {
    case 0: {
      if (s.empty()) break;
      const std::size_t at = rng.below(s.size());
      // The mask has exactly one bit set, so the byte is sure to change; the next case may draw
      // the value already there.
      s[at] = static_cast<char>(s[at] ^ static_cast<char>(1u << rng.below(8)));
      how += " flip@" + std::to_string(at);
      break;
    }
    case 1: {
      if (s.empty()) break;
      const std::size_t at = rng.below(s.size());
      s[at] = static_cast<char>(rng.below(256));
      how += " byte@" + std::to_string(at);
      break;
    }
    case 2: {
      const auto [start, length] = range(rng, s, 64);
      s.erase(start, length);
      how += " delete@" + std::to_string(start) + "+" + std::to_string(length);
      break;
    }
    case 3: {
      const auto [start, length] = range(rng, s, 256);
      // Copied out before the insertion, whose position may lie inside this very range.
      const std::string piece = s.substr(start, length);
      const std::size_t at = pos(rng, s);
      s.insert(at, piece);
      how += " duplicate@" + std::to_string(start) + "+" + std::to_string(length) + "->" + std::to_string(at);
      break;
    }
    case 4: {
      auto a = range(rng, s, 128);
      auto b = range(rng, s, 128);
      if (a.first > b.first) std::swap(a, b);
      // Ranges that merely touch pass: 10+5 and 15+3 compare 15 > 15, which is false.
      if (a.first + a.second > b.first) break;  // overlapping ranges: nothing to swap
      const std::string first = s.substr(a.first, a.second);
      const std::string second = s.substr(b.first, b.second);
      // The later range is replaced first: the lengths may differ, and changing the earlier one
      // would shift b.first.
      s.replace(b.first, b.second, first);
      s.replace(a.first, a.second, second);
      how += " swap@" + std::to_string(a.first) + "," + std::to_string(b.first);
      break;
    }
    case 5: {
      const std::size_t at = pos(rng, s);
      s.resize(at);
      how += " truncate@" + std::to_string(at);
      break;
    }
    case 6: {
      const std::size_t cut = pos(rng, s);
      // With an empty partner the offset 0 is still valid for substr, and the splice turns into a
      // truncation at `cut`.
      const std::size_t from = other.empty() ? 0 : rng.below(other.size());
      s = s.substr(0, cut) + other.substr(from);
      how += " splice@" + std::to_string(cut) + "," + std::to_string(from);
      break;
    }
    case 7: {
      const std::size_t at = pos(rng, s);
      s.insert(at, kBadUtf8[rng.below(kBadUtf8.size())]);
      how += " bad-utf8@" + std::to_string(at);
      break;
    }
    case 8: {
      // A carriage return alone, or in place of a line feed.
      const std::size_t at = pos(rng, s);
      // The bounds test must come first because pos() may return the end of the text. A line feed
      // that is not replaced gets the return inserted before it, which makes a CRLF pair.
      if (at < s.size() && s[at] == '\n' && rng.percent(50)) {
        s[at] = '\r';
      } else {
        s.insert(at, "\r");
      }
      how += " cr@" + std::to_string(at);
      break;
    }
    default: {
      const std::size_t at = pos(rng, s);
      const std::string_view token = kTokens[rng.below(kTokens.size())];
      s.insert(at, token);
      how += " token@" + std::to_string(at);
      break;
    }
  }
}

}  // namespace

// Works on a copy, so corpus texts stay intact. One Rng serves the count and the steps, so the
// same text, partner and seed give the same mutant. Each step edits the result of the one before,
// and offsets in `how` refer to the text as it stood at that step.
Mutant mutate(const std::string& text, const std::string& other, std::uint64_t seed) {
  Rng rng(seed);
  Mutant m{text, ""};
  for (std::size_t n = 1 + rng.below(4); n > 0; --n) mutate_once(m.text, other, rng, m.how);
  return m;
}

std::vector<NamedInput> nesting_inputs(int depth) {
  const std::string d = std::to_string(depth);
  // A text is open + middle + close + after. An empty `close` marks a shape with nothing to leave
  // open, which gets no unclosed twin.
  struct Shape {
    std::string name, open, middle, close, after;
  };
  // At depth 3 the first shape gives `x = (((1)))` and, unclosed, `x = (((1`. A level of "loops"
  // opens two blocks, so depth 40 nests 80 of them. Annotation shapes start `after` with a
  // newline, since the code behind it would otherwise belong to the comment.
  const Shape shapes[] = {
      {"parentheses", "x = ", repeated("(", depth) + "1", repeated(")", depth), "\n"},
      {"tables", "x = ", repeated("{", depth), repeated("}", depth), "\n"},
      {"indexing", "x = t", repeated("[t", depth), repeated("]", depth), "\n"},
      {"calls", "x = ", repeated("f(", depth), repeated(")", depth), "\n"},
      {"unary", "x = ", repeated("not -", depth) + "y", "", "\n"},
      {"concatenation", "x = a", repeated(" .. a", depth), "", "\n"},
      {"sums", "x = 1", repeated(" + 1", depth), "", "\n"},
      {"powers", "x = 2", repeated(" ^ 2", depth), "", "\n"},
      {"functions", "", repeated("function f(a) ", depth), repeated("end ", depth), "\n"},
      {"closures", "local g = ", repeated("function() return ", depth) + "1", repeated(" end", depth), "\n"},
      {"ifs", "", repeated("if x then ", depth), repeated("end ", depth), "\n"},
      {"loops", "", repeated("for i = 1, 2 do while x do ", depth), repeated("end end ", depth), "\n"},
      {"blocks", "", repeated("do local a = a ", depth), repeated("end ", depth), "\n"},
      {"table types", "---@type ", repeated("table<string, ", depth) + "number", repeated(">", depth), "\nlocal v\n"},
      {"function types", "---@type ", repeated("fun(a: ", depth) + "number", repeated("): number", depth), "\nlocal v\n"},
      {"grouped types", "---@type ", repeated("(", depth) + "string", repeated(")[]", depth), "\nlocal v\n"},
      {"record types", "---@param p ", repeated("{ a: ", depth) + "integer", repeated(" }", depth),
       "\nlocal function f(p) return p.a end\n"},
      {"union types", "---@alias U ", repeated("string|", depth) + "nil", "", "\n---@type U\nlocal u\n"},
      {"class chain", "", "", "",
       [&] {
         // Depth 3 declares C0, C1 : C0 and C2 : C1, then reads a field of C2 that no class in the
         // chain declares. The depth must be at least 1, as the last class is named by depth - 1.
         std::string t;
         for (int i = 0; i < depth; ++i) {
           t += "---@class C" + std::to_string(i) + (i ? " : C" + std::to_string(i - 1) : "") + "\n";
           t += "local C" + std::to_string(i) + " = {}\n";
         }
         return t + "---@type C" + std::to_string(depth - 1) + "\nlocal c\nprint(c.missing)\n";
       }()},
  };
  std::vector<NamedInput> out;
  for (const Shape& s : shapes) {
    // The depth is part of the name because the hunt runs the same shapes at several depths.
    out.push_back({"nested " + s.name + " x" + d, s.open + s.middle + s.close + s.after});
    // Left open: every level is still waiting for its end.
    if (!s.close.empty()) out.push_back({"unclosed " + s.name + " x" + d, s.open + s.middle + s.after});
  }
  return out;
}

// Rules ask the display type of every link of an access chain whose types are not stored,
// and each asking walks the chain down to its start: longer chains grow quadratically
// (4,000 method calls take over ten seconds), so chains stay at this length.
constexpr int kChainLinks = 1000;

std::vector<NamedInput> one_line_inputs(std::size_t bytes) {
  // Eight bytes is the length of the longest repeated piece but one, the table's `1, 'x', `. For
  // 65,536 bytes n is 8,192: the table fills the size, while the 6-byte statements come to 49,152.
  // The 12-byte locals take n / 2 and reach 49,152 as well.
  const int n = static_cast<int>(bytes / 8);
  // None of these texts ends in a newline, so the input stops right after its last token.
  return {
      {"one-line statements", repeated("a=a+1;", n)},
      {"one-line table", "local t = {" + repeated("1, 'x', ", n) + "}"},
      {"one-line call arguments", "print(" + repeated("a, ", n) + "a)"},
      {"one-line string", "local s = '" + std::string(bytes, 'x') + "'"},
      {"one-line comment", "-- " + std::string(bytes, '-')},
      {"one-line field chain", "x = t" + repeated(".f", std::min(n, kChainLinks))},
      {"one-line method chain", "x = t" + repeated(":m()", std::min(n, kChainLinks))},
      {"one-line locals", repeated("local a = a ", n / 2)},
  };
}

}  // namespace orvane::test::crash_hunt

// Seeded mutants of Lua texts, and the stress shapes that no mutation reaches by chance:
// deep nesting of brackets, functions, ifs and annotation types, and huge one-line files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::test::crash_hunt {

struct Mutant {
  std::string text;
  std::string how;  // the mutations applied, in order, for the finding's report
};

// One to four mutations of `text` chosen by `seed`; `other` is the second text of a splice.
Mutant mutate(const std::string& text, const std::string& other, std::uint64_t seed);

struct NamedInput {
  std::string name;
  std::string text;
};

// Nesting `depth` levels deep, closed and left open, of every nesting shape.
std::vector<NamedInput> nesting_inputs(int depth);

// Files of one line of about `bytes` bytes each.
std::vector<NamedInput> one_line_inputs(std::size_t bytes);

}  // namespace orvane::test::crash_hunt

// Long inputs for limit and robustness tests: a piece of text repeated.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::test {

inline std::string repeated(std::string_view piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace orvane::test

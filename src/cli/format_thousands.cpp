// Digit grouping of unsigned counts.
#include "cli/format_thousands.hpp"

namespace orvane::cli {

// Puts a comma before each digit but the first where the digits left to write are a multiple of 3:
// 1234 gives "1,234".
std::string format_thousands(std::uint64_t count) {
  const std::string digits = std::to_string(count);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const std::size_t right = digits.size() - i;
    if (i > 0 && right % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace orvane::cli

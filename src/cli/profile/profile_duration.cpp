// The durations of the profile report, right-aligned in a column of a given width.
#include "cli/profile/profile_duration.hpp"

#include <algorithm>

#include "platform/duration_text.hpp"

namespace orvane::cli {

std::string profile_duration(std::chrono::nanoseconds d, std::size_t width) {
  std::string text = platform::duration_text(d);
  // Characters, not bytes: UTF-8 continuation bytes do not count.
  const auto characters = static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  if (characters < width) text.insert(0, width - characters, ' ');
  return text;
}

}  // namespace orvane::cli

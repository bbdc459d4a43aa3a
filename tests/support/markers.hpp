// Cursor markers in test sources: "<|>" marks an offset and is removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::test {

struct MarkedText {
  std::string text;                 // the text without markers
  std::vector<std::uint32_t> marks; // byte offsets of the markers in `text`, in order
};

MarkedText extract_markers(std::string_view marked, std::string_view marker = "<|>");

}  // namespace orvane::test

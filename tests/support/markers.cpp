// Cursor marker extraction.
#include "support/markers.hpp"

namespace orvane::test {

// Copies the stretches between markers and records the output length at each marker, so offsets
// fit the stripped text: "a<|>b<|>" gives "ab" with marks 1 and 2.
MarkedText extract_markers(std::string_view marked, std::string_view marker) {
  MarkedText out;
  std::size_t pos = 0;
  while (true) {
    // An empty marker would match at pos forever, so it counts as absent.
    const std::size_t at = marker.empty() ? std::string_view::npos : marked.find(marker, pos);
    if (at == std::string_view::npos) {
      out.text.append(marked.substr(pos));
      return out;
    }
    out.text.append(marked.substr(pos, at - pos));
    out.marks.push_back(static_cast<std::uint32_t>(out.text.size()));
    pos = at + marker.size();
  }
}

}  // namespace orvane::test

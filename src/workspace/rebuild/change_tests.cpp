// Line-ending-blind text hashes and declaration summary comparison.
#include "workspace/rebuild/change_tests.hpp"

#include "core/sip_hash.hpp"

namespace orvane::workspace {

// Reduces texts to forms in which unimportant differences vanish, so that a file counts as changed
// only when its content is. For the hash, "a\r\nb" and "a\nb\n" both become a, 0xFF, b, 0xFF.
std::uint64_t hash_text_ignoring_line_endings(std::string_view text) {
  // Each line's bytes followed by 0xFF, hashed as one stream.
  std::string stream;
  stream.reserve(text.size() + 16);
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Only a '\r' right before '\n' is dropped; one that ends an unterminated last line still
    // counts.
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    stream.append(line);
    stream.push_back('\xFF');
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return core::hash_bytes_sip13(stream);
}

bool declaration_summaries_equal(const std::vector<DeclarationSummary>& a, const std::vector<DeclarationSummary>& b) {
  return a == b;
}

std::string source_text_or_empty(syntax::SourceText read) {
  if (!read) return {};
  std::string text = std::move(read).value();
  if (text.size() >= 2 && text[0] == '#' && text[1] == '!') return {};
  return text;
}

}  // namespace orvane::workspace

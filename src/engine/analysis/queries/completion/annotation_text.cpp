// White space here is Unicode's: doc comments are user text.
#include "engine/analysis/queries/completion/annotation_text.hpp"

#include "syntax/unicode.hpp"

namespace orvane::engine::analysis::queries {

bool starts_with_white_space(std::string_view text) {
  if (text.empty()) return false;
  const syntax::unicode::Decoded d = syntax::unicode::decode_utf8(text);
  return d.valid && syntax::unicode::is_white_space(d.code_point);
}

std::string_view skip_leading_white_space(std::string_view text) {
  while (!text.empty()) {
    const syntax::unicode::Decoded d = syntax::unicode::decode_utf8(text);
    if (!d.valid || !syntax::unicode::is_white_space(d.code_point)) break;
    text.remove_prefix(d.length);
  }
  return text;
}

std::string_view trim_annotation_text(std::string_view text) { return syntax::unicode::trim_white_space(text); }

std::size_t first_white_space(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const syntax::unicode::Decoded d = syntax::unicode::decode_utf8_at(text, at);
    if (d.valid && syntax::unicode::is_white_space(d.code_point)) return at;
    at += d.length;
  }
  return std::string_view::npos;
}

bool has_blank(std::string_view text) { return text.find_first_of(" \t") != std::string_view::npos; }

}  // namespace orvane::engine::analysis::queries

// Reading a widget stub file and cutting annotation lines into words.
#include "stub_gen/wiki/widget_stub_lines.hpp"

#include <fstream>
#include <iterator>

#include "platform/utf8.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

// Loads stub files in binary mode, so line ends arrive unchanged, and cuts annotation text into
// words that are views into the caller's text.
std::optional<std::string> read_widget_stub_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !platform::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// The views are valid only as long as the text behind `text`. Invalid bytes count as part of a
// word.
std::vector<std::string_view> split_unicode_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = std::string_view::npos;
  std::size_t at = 0;
  while (at < text.size()) {
    const syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8_at(text, at);
    const bool blank = decoded.valid && syntax::unicode::is_white_space(decoded.code_point);
    if (blank && start != std::string_view::npos) {
      words.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (!blank && start == std::string_view::npos) {
      start = at;
    }
    at += decoded.length;
  }
  // A word that runs to the end has no blank after it to close it, so it is added here.
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

}  // namespace orvane::stub_gen

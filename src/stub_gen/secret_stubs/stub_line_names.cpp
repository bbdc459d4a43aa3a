// Two small text operations: the numeric parameter of a stub line, and the wiki
// titles of structure pages.
#include "stub_gen/secret_stubs/stub_line_names.hpp"

#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

namespace {

// The first two white-space-separated words of `text` (fewer when it has fewer).
std::vector<std::string_view> first_two_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  std::size_t word_start = std::string_view::npos;
  while (at < text.size() && words.size() < 2) {
    const syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8_at(text, at);
    const bool blank = decoded.valid && syntax::unicode::is_white_space(decoded.code_point);
    if (blank && word_start != std::string_view::npos) {
      words.push_back(text.substr(word_start, at - word_start));
      word_start = std::string_view::npos;
    } else if (!blank && word_start == std::string_view::npos) {
      word_start = at;
    }
    at += decoded.length;
  }
  if (words.size() < 2 && word_start != std::string_view::npos) words.push_back(text.substr(word_start));
  return words;
}

std::string_view without_trailing_question_marks(std::string_view text) {
  while (!text.empty() && text.back() == '?') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> numeric_param_name(std::string_view line) {
  static constexpr std::string_view LEAD = "---@param ";
  if (line.substr(0, LEAD.size()) != LEAD) return std::nullopt;
  const std::vector<std::string_view> words = first_two_words(line.substr(LEAD.size()));
  if (words.size() < 2) return std::nullopt;
  std::string_view type = without_trailing_question_marks(words[1]);
  bool numeric = false;
  while (true) {
    const std::size_t bar = type.find('|');
    const std::string_view alternative = syntax::unicode::trim_white_space(type.substr(0, bar));
    if (alternative == "number" || alternative == "integer") {
      numeric = true;
    } else if (alternative != "nil" &&
               !(alternative.size() >= 2 && alternative.front() == '"' && alternative.back() == '"')) {
      return std::nullopt;  // the empty alternative included
    }
    if (bar == std::string_view::npos) break;
    type.remove_prefix(bar + 1);
  }
  if (!numeric) return std::nullopt;
  return std::string(without_trailing_question_marks(words[0]));
}

std::vector<std::string> structure_page_titles(const std::vector<std::string>& names) {
  std::vector<std::string> titles;
  titles.reserve(names.size());
  for (const std::string& name : names) titles.push_back("Structure " + name);
  return titles;
}

}  // namespace orvane::stub_gen

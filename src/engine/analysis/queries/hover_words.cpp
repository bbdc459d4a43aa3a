// The small text rules of hover: documentation joins, header names and type words.
#include "engine/analysis/queries/hover_words.hpp"

namespace orvane::engine::analysis::queries {

namespace {

bool hover_word_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool hover_word_char(char c) { return hover_word_start(c) || (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

std::optional<std::string> join_docs(std::optional<std::string> first, std::optional<std::string> second) {
  if (first && second) return *first + "\n\n" + *second;
  if (first) return first;
  return second;
}

std::optional<std::string_view> hover_header_own_name(std::string_view text) {
  for (std::string_view label : {"(class) ", "(enum) ", "(enum key) ", "(alias) "}) {
    if (!text.starts_with(label)) continue;
    const std::string_view rest = text.substr(label.size());
    std::size_t end = 0;
    while (end < rest.size() && (hover_word_char(rest[end]) || rest[end] == '-')) ++end;
    return rest.substr(0, end);
  }
  return std::nullopt;
}

std::vector<std::string_view> hover_type_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      // A literal runs to the next unescaped quote; an unclosed one runs to the end.
      ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      ++i;
      continue;
    }
    if (!hover_word_start(c)) {
      // A run that begins with a digit or "." is no word, nor any part of it ("1abc", ".x").
      if (hover_word_char(c))
        while (i < text.size() && hover_word_char(text[i])) ++i;
      else
        ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && hover_word_char(text[end])) ++end;
    std::size_t kept = end;
    while (kept > i && text[kept - 1] == '.') --kept;
    words.push_back(text.substr(i, kept - i));
    i = end;
  }
  return words;
}

}  // namespace orvane::engine::analysis::queries

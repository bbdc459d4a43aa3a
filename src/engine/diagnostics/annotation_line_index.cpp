// One walk over the comment tokens; each lookup then reads only the lines that can match.
#include "engine/diagnostics/annotation_line_index.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>

#include "engine/analysis/comment_search.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

// The text after "---@<tag> " or "--- @<tag> ", if the line carries that tag.
std::optional<std::string_view> after_tag(std::string_view line, std::string_view tight, std::string_view spaced) {
  if (line.starts_with(tight)) return line.substr(tight.size());
  if (line.starts_with(spaced)) return line.substr(spaced.size());
  return std::nullopt;
}

constexpr bool is_ascii_word_char(char c) {
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_ascii(std::string_view s) {
  return std::ranges::all_of(s, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool by_owner_key_order(const auto& a, const auto& b) {
  return std::tie(a.owner, a.key, a.comment) < std::tie(b.owner, b.key, b.comment);
}

}  // namespace

AnnotationLineIndex::AnnotationLineIndex(const syntax::SyntaxTree& tree) {
  // The class whose block the walk is in; none before the first class line and after a
  // `---@class` line that names none.
  std::optional<std::string_view> owner;
  for (const syntax::SyntaxElement element : tree.root().descendants()) {
    if (!element.is_token() || element.kind() != syntax::SyntaxKind::Comment) continue;
    const syntax::SyntaxToken token = element.as_token();
    const std::string_view line = token.text();
    const auto at = static_cast<std::uint32_t>(comments_.size());
    comments_.push_back(Comment{line, token.text_range()});

    if (line.starts_with("---@alias") || line.starts_with("--- @alias")) {
      alias_lines_.push_back(at);
      if (is_ascii(line)) {
        for (std::size_t i = 0; i < line.size();) {
          if (!is_ascii_word_char(line[i])) {
            ++i;
            continue;
          }
          const std::size_t start = i;
          while (i < line.size() && is_ascii_word_char(line[i])) ++i;
          std::vector<std::uint32_t>& lines = alias_words_[line.substr(start, i - start)];
          if (lines.empty() || lines.back() != at) lines.push_back(at);
        }
      } else {
        non_ascii_alias_lines_.push_back(at);
      }
    }

    if (const auto rest = after_tag(line, "---@class ", "--- @class ")) {
      class_lines_.push_back(Keyed{{}, *rest, at});
      owner = analysis::class_named_after_tag(*rest);
      continue;
    }
    if (!owner) continue;
    if (line.starts_with("---@class") || line.starts_with("--- @class")) {
      owner.reset();
      continue;
    }
    const auto rest = after_tag(line, "---@field ", "--- @field ");
    if (!rest) continue;
    field_lines_.push_back(Keyed{*owner, *rest, at});
    for (const std::string_view visibility : {"private ", "protected ", "public "})
      if (rest->starts_with(visibility)) field_lines_.push_back(Keyed{*owner, rest->substr(visibility.size()), at});
  }
  std::ranges::sort(class_lines_, [](const Keyed& a, const Keyed& b) { return by_owner_key_order(a, b); });
  std::ranges::sort(field_lines_, [](const Keyed& a, const Keyed& b) { return by_owner_key_order(a, b); });
}

std::optional<syntax::TextRange> AnnotationLineIndex::class_line(std::string_view name, std::string_view word) const {
  // The lines whose text after the tag begins with `name` sort together from `name` on.
  auto it = std::ranges::lower_bound(class_lines_, name, {}, &Keyed::key);
  const Keyed* first = nullptr;
  for (; it != class_lines_.end() && it->key.starts_with(name); ++it) {
    if (first && it->comment > first->comment) continue;
    if (analysis::find_in_comment_text(comments_[it->comment].text, word)) first = &*it;
  }
  if (!first) return std::nullopt;
  return comments_[first->comment].range;
}

std::optional<syntax::TextRange> AnnotationLineIndex::field_line(std::string_view class_name,
                                                                 std::string_view field_name) const {
  const Keyed probe{class_name, field_name, 0};
  auto it = std::ranges::lower_bound(field_lines_, probe, [](const Keyed& a, const Keyed& b) {
    return std::tie(a.owner, a.key) < std::tie(b.owner, b.key);
  });
  std::optional<std::uint32_t> first;
  for (; it != field_lines_.end() && it->owner == class_name && it->key.starts_with(field_name); ++it)
    if (!first || it->comment < *first) first = it->comment;
  if (!first) return std::nullopt;
  return comments_[*first].range;
}

std::optional<syntax::TextRange> AnnotationLineIndex::first_holding(const std::vector<std::uint32_t>& comments,
                                                                    std::string_view word) const {
  for (const std::uint32_t at : comments)
    if (analysis::find_in_comment_text(comments_[at].text, word)) return comments_[at].range;
  return std::nullopt;
}

std::optional<syntax::TextRange> AnnotationLineIndex::alias_line(std::string_view word) const {
  if (word.empty() || !is_ascii_word_char(word.front())) return first_holding(alias_lines_, word);
  // A whole-word match of `word` starts a run of identifier characters in the line and
  // ends that run where `word`'s leading run ends: an ASCII line holding it holds that run
  // as a word of its own.
  std::size_t lead = 0;
  while (lead < word.size() && is_ascii_word_char(word[lead])) ++lead;
  const auto found = alias_words_.find(word.substr(0, lead));
  static const std::vector<std::uint32_t> none;
  const std::vector<std::uint32_t>& ascii = found == alias_words_.end() ? none : found->second;
  std::vector<std::uint32_t> candidates;
  candidates.reserve(ascii.size() + non_ascii_alias_lines_.size());
  std::ranges::merge(ascii, non_ascii_alias_lines_, std::back_inserter(candidates));
  return first_holding(candidates, word);
}

}  // namespace orvane::engine::diagnostics

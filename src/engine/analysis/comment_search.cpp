// Annotation lines found by their text among the comment tokens of a subtree.
#include "engine/analysis/comment_search.hpp"

#include <array>
#include <string>

#include "engine/annotations/comment_lines.hpp"
#include "engine/annotations/text_scan.hpp"

namespace orvane::engine::analysis {

namespace text = annotations::text;

// This is a prefix test, so text may follow the tag directly. The first four characters of the
// tag, `---@`, are swapped for the spaced form: for the tag `---@class` and the line `--- @class
// Foo`, the remainder `class Foo` is tested against `class`. Tags shorter than four characters
// have no spaced form.
bool annotation_line_matches(std::string_view line, std::string_view tag) {
  if (text::starts_with(line, tag)) return true;
  constexpr std::string_view spaced = "--- @";
  if (!text::starts_with(line, spaced) || tag.size() < 4) return false;
  return text::starts_with(line.substr(spaced.size()), tag.substr(4));
}

// Each occurrence is tested until one stands alone. For `id` in `grid id`, the hit at 2 follows
// `r` and is rejected, the search resumes at 3, and the hit at 5 has a space before it and the end
// after it, so it matches.
bool find_in_comment_text(std::string_view comment, std::string_view word) {
  if (word.empty()) return false;
  // The step is the byte length of the word's first character. Resuming that far on stays on a
  // character boundary and still finds occurrences that overlap the rejected one.
  const std::size_t step = text::decode_at(word, 0).len;
  std::size_t from = 0;
  while (from <= comment.size()) {
    const std::size_t g = comment.find(word, from);
    if (g == std::string_view::npos) return false;
    const bool word_before = g > 0 && text::is_ident_continue(text::decode_at(comment, text::prev_start(comment, g)).cp);
    const std::size_t after = g + word.size();
    const bool word_after = after < comment.size() && text::is_ident_continue(text::decode_at(comment, after).cp);
    if (!word_before && !word_after) return true;
    from = g + step;
  }
  return false;
}

namespace {

// Calls fn(token) for each comment token below `node`, in source order; stops when fn says so.
template <class F>
void for_each_comment(const syntax::SyntaxNode& node, F&& fn) {
  for (syntax::SyntaxElement element : node.descendants()) {
    if (!element.is_token() || element.kind() != syntax::SyntaxKind::Comment) continue;
    if (fn(element.as_token())) return;
  }
}

}  // namespace

std::optional<syntax::TextRange> find_annotation_in_subtree(const syntax::SyntaxTree&, const syntax::SyntaxNode& node,
                                                            std::string_view tag, std::string_view word,
                                                            std::size_t n) {
  std::optional<syntax::TextRange> found;
  std::size_t count = 0;
  // Counting starts at 1, so zero asks for no comment; without this return the first match would
  // be reported, since `++count < 0` cannot hold.
  if (n == 0) return found;
  for_each_comment(node, [&](const syntax::SyntaxToken& token) {
    const std::string_view t = token.text();
    // Both tests must pass before a comment is counted. An empty `word` is not found in any text,
    // so it gives no result.
    if (!annotation_line_matches(t, tag) || !find_in_comment_text(t, word)) return false;
    if (++count < n) return false;
    found = token.text_range();
    return true;
  });
  return found;
}

namespace {

// The class name of a `---@class ` line: modifier dropped, cut before white space, ":" or "<".
std::optional<std::string_view> class_line_name(std::string_view t) {
  // The offsets 10 and 11 are the lengths of the two prefixes, trailing space included, and must
  // change along with them.
  std::string_view rest;
  if (text::starts_with(t, "---@class ")) {
    rest = t.substr(10);
  } else if (text::starts_with(t, "--- @class ")) {
    rest = t.substr(11);
  } else {
    return std::nullopt;
  }
  return class_named_after_tag(rest);
}

}  // namespace

// After the modifier is dropped, `Foo<T> : Bar` gives `Foo`. Text that starts with a stop
// character gives an empty name. The scan moves by whole decoded characters, so a name outside
// ASCII is not cut in the middle.
std::string_view class_named_after_tag(std::string_view rest) {
  rest = annotations::strip_class_modifier(rest);
  std::size_t i = 0;
  while (i < rest.size()) {
    const text::Decoded d = text::decode_at(rest, i);
    if (text::is_white_space(d.cp) || d.cp == ':' || d.cp == '<') break;
    i += d.len;
  }
  return rest.substr(0, i);
}

// The walk is a small state machine: a class line switches `in_block` on or off, and field lines
// are looked at only while it is on. `passed_first` is not reset between blocks, so with `second`
// the two lines may come from two blocks of the same class. If there is just one, nothing is
// returned.
std::optional<syntax::TextRange> find_class_field_annotation(const syntax::SyntaxTree&,
                                                             const syntax::SyntaxNode& node,
                                                             std::string_view class_name,
                                                             std::string_view field_name, bool second) {
  const std::string name(field_name);
  const std::array<std::string, 4> keys = {"---@field " + name, "---@field private " + name,
                                           "---@field protected " + name, "---@field public " + name};
  std::optional<syntax::TextRange> found;
  bool in_block = false;
  bool passed_first = false;
  for_each_comment(node, [&](const syntax::SyntaxToken& token) {
    const std::string_view t = token.text();
    if (auto opened = class_line_name(t)) {
      in_block = *opened == class_name;
      return false;
    }
    if (!in_block) return false;
    // Reached by class lines that `class_line_name` does not read, such as a bare `---@class` with
    // no space after it. They still end the current block, or the fields below them would be
    // credited to the class before.
    if (annotation_line_matches(t, "---@class")) {
      in_block = false;
      return false;
    }
    for (const std::string& key : keys) {
      if (!annotation_line_matches(t, key)) continue;
      if (second && !passed_first) {
        passed_first = true;
        return false;
      }
      found = token.text_range();
      return true;
    }
    return false;
  });
  return found;
}

}  // namespace orvane::engine::analysis

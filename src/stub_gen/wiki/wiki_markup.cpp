// Pattern replacements and line reading over wiki page text, shared by the wiki converters.
#include "stub_gen/wiki/wiki_markup.hpp"

#include <algorithm>

namespace orvane::stub_gen {

// Builds edited copies of wiki text. The replacers walk the matches from left to right, append the
// untouched text before a match, then its substitute, and at the end the tail after the last
// match. The input views stay unmodified, and text without a match comes back as an equal copy.
// The type word check compares exactly, so callers lower-case the word first.
bool is_wiki_plain_type_word(std::string_view lowered) {
  return std::find(WIKI_PLAIN_TYPE_WORDS.begin(), WIKI_PLAIN_TYPE_WORDS.end(), lowered) != WIKI_PLAIN_TYPE_WORDS.end();
}

std::string replace_wiki_matches(const platform::Regex& pattern, std::string_view text, std::string_view replacement) {
  std::string out;
  std::size_t copied = 0;
  for (const platform::RegexMatch& match : pattern.find_all(text)) {
    out.append(text.substr(copied, match.offset - copied));
    // The replacement goes in literally; group references in it are not expanded.
    out.append(replacement);
    copied = match.offset + match.text.size();
  }
  out.append(text.substr(copied));
  return out;
}

std::string replace_first_wiki_match(const platform::Regex& pattern, std::string_view text,
                                     std::string_view replacement) {
  const std::optional<platform::RegexMatch> match = pattern.find(text);
  if (!match) return std::string(text);
  std::string out(text.substr(0, match->offset));
  out.append(replacement);
  out.append(text.substr(match->offset + match->text.size()));
  return out;
}

std::string replace_wiki_text(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t copied = 0;
  // The search resumes after the consumed `from`, not inside the inserted `to`, so a `to` that
  // contains `from` cannot loop. An empty `from` would match at the same place forever.
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, copied)) {
    out.append(text.substr(copied, at - copied));
    out.append(to);
    copied = at + from.size();
  }
  out.append(text.substr(copied));
  return out;
}

std::string unlink_wiki_links(std::string_view text) {
  // The optional part takes the target and its first "|", so group 1 is the label if there is one:
  // "[[a|b]]" gives "b", "[[a]]" gives "a" and "[[a|b|c]]" gives "b|c".
  static const platform::Regex wiki_link(R"(\[\[(?:[^|\]]*\|)?([^\]]*)\]\])");
  std::string out;
  std::size_t copied = 0;
  for (const platform::RegexMatch& match : wiki_link.find_all(text)) {
    out.append(text.substr(copied, match.offset - copied));
    out.append(match.group(1).value_or(std::string_view{}));
    copied = match.offset + match.text.size();
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace orvane::stub_gen

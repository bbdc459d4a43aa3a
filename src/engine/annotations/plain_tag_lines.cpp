// The one-pass readers of the common `@param` and `@return` line forms.
#include <string>

#include "engine/annotations/tag_parser.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_text.hpp"

namespace orvane::engine::annotations::tags {

namespace {

// The helpers are forced inline and take views without substr (as the shared text helpers do):
// the readers run once per doc line.

constexpr std::size_t kNotPlain = std::string_view::npos;

// The bytes [i, i + n) of s, both within s.
[[gnu::always_inline]] inline std::string_view part(std::string_view s, std::size_t i, std::size_t n) {
  return std::string_view(s.data() + i, n);
}

[[gnu::always_inline]] inline bool is_ascii_ws(char c) {
  return text::is_ascii_white_space(static_cast<unsigned char>(c));
}

// End of the ASCII word at `i` (up to white space), or kNotPlain when a byte of it is not ASCII:
// only ASCII text is sure to split at the same places as the general readers' White_Space.
[[gnu::always_inline]] inline std::size_t ascii_word_end(std::string_view s, std::size_t i) {
  for (; i < s.size() && !is_ascii_ws(s[i]); ++i) {
    if (static_cast<unsigned char>(s[i]) >= 0x80) return kNotPlain;
  }
  return i;
}

// End of a plain type name at `i` (letters, digits, "_" and ".", not "." first) where the
// general type scan would end it too: at the end of the text or at white space that no `&` or
// `|` follows, the name not ending in a word that reads on past the space. kNotPlain otherwise.
[[gnu::always_inline]] inline std::size_t plain_type_end(std::string_view s, std::size_t i) {
  std::size_t k = i;
  while (k < s.size() && (text::is_ascii_word(s[k]) || s[k] == '.')) ++k;
  if (k == i || s[i] == '.') return kNotPlain;
  if (k == s.size()) return k;
  if (!is_ascii_ws(s[k])) return kNotPlain;
  const std::string_view word = part(s, i, k - i);
  if (text::ends_with(word, "keyof") || text::ends_with(word, "async")) return kNotPlain;
  std::size_t j = k;
  while (j < s.size() && s[j] == ' ') ++j;
  if (j < s.size() && (s[j] == '&' || s[j] == '|')) return kNotPlain;
  return k;
}

[[gnu::always_inline]] inline bool is_ascii_identifier(std::string_view w) {
  if (w.empty() || !(text::is_ascii_alpha(w[0]) || w[0] == '_')) return false;
  for (char c : w) {
    if (!text::is_ascii_word(c)) return false;
  }
  return true;
}

}  // namespace

// `name[?] type [description]`.
bool read_plain_param(AnnotationBlock& b, std::string_view arg) {
  const std::size_t name_start = text::skip_ascii_ws(arg, 0);
  const std::size_t name_end = ascii_word_end(arg, name_start);
  if (name_end == kNotPlain) return false;
  const std::size_t type_start = text::skip_ascii_ws(arg, name_end);
  if (type_start == arg.size()) return false;  // one word or none
  const std::size_t type_end = plain_type_end(arg, type_start);
  if (type_end == kNotPlain) return false;
  bool optional = false;
  const std::string_view name = text::strip_trailing(part(arg, name_start, name_end - name_start), '?', &optional);
  add_param(b, name, optional, AnnotationType::simple(std::string(part(arg, type_start, type_end - type_start))),
            text::tail_from(arg, type_end));
  return true;
}

// `type [name] [description]`, no list (`,`), no `@` description, not `built`, no `...` after the type.
bool read_plain_return(LineParser& p, std::string_view arg) {
  const std::size_t type_start = text::skip_ascii_ws(arg, 0);
  const std::size_t type_end = plain_type_end(arg, type_start);
  if (type_end == kNotPlain) return false;
  const std::string_view type = part(arg, type_start, type_end - type_start);
  const std::string_view after = text::tail_from(arg, type_end);
  if (text::starts_with(type, "built") || after.find_first_of(",@") != std::string_view::npos) return false;
  const std::size_t word_start = text::skip_ascii_ws(after, 0);
  const std::size_t word_end = ascii_word_end(after, word_start);
  if (word_end == kNotPlain) return false;
  const std::string_view word = part(after, word_start, word_end - word_start);
  if (text::starts_with(word, "...")) return false;
  std::optional<std::string> name;
  std::string_view rest = after;
  if (is_ascii_identifier(word)) {
    name = std::string(word);
    rest = text::tail_from(after, word_end);
  }
  add_return(p.block, AnnotationType::simple(std::string(type)), std::move(name), description_text(rest));
  p.return_continuation = false;
  return true;
}

}  // namespace orvane::engine::annotations::tags

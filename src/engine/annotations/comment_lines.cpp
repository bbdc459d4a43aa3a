// Small readers of one comment line or tag argument: tag tests, casts, field heads, class modifiers.
#include "engine/annotations/comment_lines.hpp"

#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_text.hpp"

namespace orvane::engine::annotations {

using text::starts_with;

namespace {

// Narrower than the Unicode white-space test used elsewhere here: only a space or a tab may stand
// between the dashes and the tag.
constexpr bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

// Offset of the first character after "---" and blanks (the length when only blanks follow);
// none without the dashes.
std::optional<std::size_t> after_dashes(std::string_view t) {
  if (!starts_with(t, "---")) return std::nullopt;
  std::size_t i = 3;
  while (i < t.size() && is_space_or_tab(t[i])) ++i;
  return i;
}

// First character after "---" and blanks, or '\0' when only blanks follow.
char first_after_dashes(std::string_view t) {
  const std::optional<std::size_t> i = after_dashes(t);
  return i && *i < t.size() ? t[*i] : '\0';
}

// The text after "@cast" when the comment is a cast comment.
std::optional<std::string_view> cast_argument(std::string_view t) {
  std::string_view rest;
  if (starts_with(t, "---")) {
    rest = t.substr(3);
  } else if (starts_with(t, "--[[")) {
    rest = t.substr(4);
  } else {
    return std::nullopt;
  }
  // At most one space may precede the tag: `--- @cast` passes, while two spaces or a tab give
  // none, unlike in after_dashes.
  if (starts_with(rest, " ")) rest.remove_prefix(1);
  if (!starts_with(rest, "@cast")) return std::nullopt;
  rest.remove_prefix(5);
  // Turns away longer words such as `@castle`. A bare `---@cast` still counts, so is_cast_comment
  // can be true where parse_cast_comment returns none.
  if (!rest.empty() && text::is_ident_continue(text::decode_at(rest, 0).cp)) return std::nullopt;
  return rest;
}

}  // namespace

bool has_annotation_tag(std::string_view t, std::string_view word) {
  if (word.empty()) return false;
  std::size_t from = 0;
  while (true) {
    std::size_t at = t.find(word, from);
    if (at == std::string_view::npos) return false;
    std::size_t end = at + word.size();
    // A word that ends the text does not count. For "class", the text `@classes @class Foo` fails
    // at the first hit, where "e" follows, and matches at the second.
    if (at > 0 && t[at - 1] == '@' && end < t.size() && text::is_white_space(text::decode_at(t, end).cp)) return true;
    from = at + 1;
  }
}

bool is_annotation_line(std::string_view t) {
  char c = first_after_dashes(t);
  return c == '@' || c == '|';
}

std::string_view annotation_line_tag(std::string_view t) {
  const std::optional<std::size_t> i = after_dashes(t);
  if (!i || *i == t.size() || (t[*i] != '@' && t[*i] != '|')) return {};
  return t.substr(*i);
}

bool is_alias_value_line(std::string_view t) { return first_after_dashes(t) == '|'; }

bool is_cast_comment(std::string_view t) { return cast_argument(t).has_value(); }

std::optional<CastComment> parse_cast_comment(std::string_view t) {
  auto arg = cast_argument(t);
  if (!arg) return std::nullopt;
  // For `--[[@cast x +string]]` this leaves `x +string]]`; with the closing brackets cut, the
  // variable is `x`, the sign 1 and the type text `string`.
  std::string_view a = text::trim(*arg);
  while (text::ends_with(a, "]]")) a = text::trim_end(a.substr(0, a.size() - 2));
  a = text::trim(a);
  std::size_t ws = text::find_ws(a, 0);
  // A variable with nothing after it is no cast.
  if (ws == a.size()) return std::nullopt;
  CastComment out;
  out.variable = a.substr(0, ws);
  std::string_view rest = text::trim(a.substr(ws));
  // Only one sign is taken. `--` is left in place, since in Lua it opens a comment and is not a
  // minus sign.
  if (starts_with(rest, "+")) {
    out.sign = 1;
    rest.remove_prefix(1);
  } else if (starts_with(rest, "-") && !starts_with(rest, "--")) {
    out.sign = 2;
    rest.remove_prefix(1);
  }
  out.type_text = take_type_expression(rest);
  if (out.type_text.empty()) return std::nullopt;
  return out;
}

bool has_type_syntax(std::string_view w) {
  // Quoted and bracketed keys may hold these characters as plain text, so `["a|b"]` remains a
  // field name.
  if (w.empty() || w[0] == '"' || w[0] == '\'' || w[0] == '[') return false;
  return w.find_first_of("(<{|") != std::string_view::npos;
}

std::optional<FieldHead> parse_field_head(std::string_view t) {
  t = text::trim(t);
  if (t.empty()) return std::nullopt;
  FieldHead head;
  struct Word {
    std::string_view word;
    std::uint8_t visibility;
  };
  // The word is a modifier only with white space after it: `privateer number` is a public field
  // called `privateer`.
  for (Word w : {Word{"private", 1}, Word{"protected", 2}, Word{"public", 0}}) {
    if (starts_with(t, w.word) && t.size() > w.word.size() &&
        text::is_white_space(text::decode_at(t, w.word.size()).cp)) {
      head.visibility = w.visibility;
      t = text::trim_start(t.substr(w.word.size()));
      if (t.empty()) return std::nullopt;
      break;
    }
  }
  std::size_t ws = text::find_ws(t, 0);
  // A name alone is no field head, so `private string` gives none: `string` becomes the name and
  // nothing follows it.
  if (ws == t.size()) return std::nullopt;
  std::string_view name = t.substr(0, ws);
  // Drops exactly one white-space character, by its decoded length because it may take several
  // bytes; further blanks stay in `rest`.
  head.rest = t.substr(ws + text::decode_at(t, ws).len);
  if (has_type_syntax(name)) return std::nullopt;
  head.name = text::strip_trailing(name, '?', &head.optional);
  return head;
}

std::string_view strip_class_modifier(std::string_view t) {
  std::string_view s = text::trim_start(t);
  for (std::string_view m : {std::string_view("(partial)"), std::string_view("(exact)"), std::string_view("(key)")}) {
    if (starts_with(s, m)) return text::trim_start(s.substr(m.size()));
  }
  // Without a modifier the text comes back as given, leading blanks included.
  return t;
}

}  // namespace orvane::engine::annotations

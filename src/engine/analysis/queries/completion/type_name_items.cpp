// Type-name items and neighbouring field names for doc-comment completion.
#include "engine/analysis/queries/completion/type_name_items.hpp"

#include "engine/analysis/queries/completion/annotation_text.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// The start of the UTF-8 character that ends at `end` (continuation bytes walked over).
std::size_t character_start_before(std::string_view text, std::size_t end) {
  // Needs `end` to be at least 1, as end - 1 would wrap at zero; completion_word_before calls it
  // with start > 0. Three steps back are enough because a UTF-8 character has at most four bytes.
  // For a two-byte character at bytes 3 and 4, `end` is 5 and `at` goes from 4 to 3.
  std::size_t at = end - 1;
  for (int steps = 0; steps < 3 && at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; ++steps) --at;
  return at;
}

// The slice must decode as exactly one character. A stray continuation byte or a cut-off sequence
// fails here, which ends the word in front of it.
bool is_type_word_character(std::string_view character) {
  const syntax::unicode::Decoded d = syntax::unicode::decode_utf8(character);
  if (!d.valid || d.length != character.size()) return false;
  const char32_t c = d.code_point;
  return c == U'_' || c == U'.' || syntax::unicode::is_alphabetic(c) || syntax::unicode::is_numeric(c);
}

void offer_type_name(std::string_view name, std::string_view prefix, CompletionItemKind kind, StringSet& seen,
                     std::vector<CompletionItem>& out) {
  // The match is case-sensitive and comes before the insert, so a name that fails it is not
  // recorded in `seen`. An empty prefix lets every name through.
  if (!name.starts_with(prefix)) return;
  if (!seen.insert(std::string(name)).second) return;
  CompletionItem item;
  item.label = std::string(name);
  item.kind = kind;
  out.push_back(std::move(item));
}

template <class V>
void offer_view_names(const StoreMapView<V>& view, std::string_view prefix, CompletionItemKind kind, StringSet& seen,
                      std::vector<CompletionItem>& out) {
  // The overlay's present entries, then the base's entries the overlay does not hold.
  view.for_each([&](std::string_view name, const V&) { offer_type_name(name, prefix, kind, seen, out); });
}

template <class Map>
void offer_map_names(const Map& map, std::string_view prefix, CompletionItemKind kind, StringSet& seen,
                     std::vector<CompletionItem>& out) {
  for (const auto& [name, value] : map) offer_type_name(name, prefix, kind, seen, out);
}

// The field name of a `---@field` comment; empty for any other comment.
std::string_view field_name_of_comment(std::string_view text) {
  if (!text.starts_with("---")) return {};
  text.remove_prefix(3);
  // One space at most may stand between the dashes and the tag; with two, the test for `@field`
  // fails and the comment yields no name.
  if (text.starts_with(' ')) text.remove_prefix(1);
  if (!text.starts_with("@field")) return {};
  text.remove_prefix(6);
  // A blank must follow the tag, otherwise a longer tag such as `@fields` would be read as this
  // one.
  if (text.empty() || !is_blank_char(text.front())) return {};
  text = strip_visibility_keyword(skip_leading_white_space(text));
  std::size_t end = first_white_space(text);
  if (end == std::string_view::npos) end = text.size();
  // The mark is searched for in the name alone, so a `?` in the type after it has no effect. From
  // `---@field private size? number` the text left is `size? number`: end is first 5, then 4, and
  // the result is `size`.
  const std::size_t optional_mark = text.substr(0, end).find('?');
  if (optional_mark != std::string_view::npos) end = optional_mark;
  return text.substr(0, end);
}

}  // namespace

// Walks back one whole character at a time, so the result cannot begin in the middle of a
// multi-byte one. For `x: ui.But` it stops at the space and returns `ui.But`, a view into the
// caller's text.
std::string_view completion_word_before(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0) {
    const std::size_t at = character_start_before(text, start);
    if (!is_type_word_character(text.substr(at, start - at))) break;
    start = at;
  }
  return text.substr(start);
}

std::string_view strip_visibility_keyword(std::string_view text) {
  for (const std::string_view keyword : {std::string_view("private"), std::string_view("protected"),
                                         std::string_view("public")}) {
    // White space must follow the keyword, so a field called `publicity` keeps its name. One
    // keyword is removed and the function returns; a second one after it stays in the text.
    if (!text.starts_with(keyword)) continue;
    const std::string_view rest = text.substr(keyword.size());
    if (starts_with_white_space(rest)) return skip_leading_white_space(rest);
  }
  return text;
}

// When several builders share one `seen`, the first to offer a name also fixes its kind, so the
// order of the calls matters.
void add_class_items(const ClassView& classes, std::string_view prefix, CompletionItemKind kind, StringSet& seen,
                     std::vector<CompletionItem>& out) {
  offer_view_names(classes, prefix, kind, seen, out);
}

void add_shared_class_items(const StringMap<TableIndex>& classes, std::string_view prefix, CompletionItemKind kind,
                            StringSet& seen, std::vector<CompletionItem>& out) {
  offer_map_names(classes, prefix, kind, seen, out);
}

void add_alias_items(const AliasView& aliases, std::string_view prefix, CompletionItemKind kind, StringSet& seen,
                     std::vector<CompletionItem>& out) {
  offer_view_names(aliases, prefix, kind, seen, out);
}

void add_shared_alias_items(const StringMap<core::ValueType>& aliases, std::string_view prefix,
                            CompletionItemKind kind, StringSet& seen, std::vector<CompletionItem>& out) {
  offer_map_names(aliases, prefix, kind, seen, out);
}

void add_parameterized_alias_items(const StringMap<ParameterizedAlias>& aliases, std::string_view prefix,
                                   CompletionItemKind kind, StringSet& seen, std::vector<CompletionItem>& out) {
  offer_map_names(aliases, prefix, kind, seen, out);
}

std::vector<std::string> neighbour_field_names(const syntax::SyntaxTree* tree, std::uint32_t start,
                                               TokenWalk direction) {
  std::vector<std::string> names;
  if (tree == nullptr) return names;
  const syntax::TokenTable tokens = tree->tokens();
  if (start >= tokens.size()) return names;
  // Two Newline tokens in a row mark an empty line. Whitespace and comments clear the flag, so the
  // line break between two indented doc lines does not end the walk.
  bool after_newline = false;
  for (std::size_t at = start;;) {
    const syntax::SyntaxKind kind = tokens.kind(at);
    if (kind == syntax::SyntaxKind::Whitespace) {
      after_newline = false;
    } else if (kind == syntax::SyntaxKind::Newline) {
      if (after_newline) break;
      after_newline = true;
    } else if (kind == syntax::SyntaxKind::Comment) {
      after_newline = false;
      const std::string_view text = tree->source().substr(tokens.start(at), tokens.end(at) - tokens.start(at));
      const std::string_view name = field_name_of_comment(text);
      // A comment that declares no field is passed over without ending the walk. Names are copied
      // into strings, so the result does not depend on the tree's source.
      if (!name.empty()) names.emplace_back(name);
    } else {
      break;
    }
    // The bounds are tested before the step because `at` is unsigned: going back from token 0
    // would wrap to a huge index.
    if (direction == TokenWalk::Backward) {
      if (at == 0) break;
      --at;
    } else {
      if (at + 1 >= tokens.size()) break;
      ++at;
    }
  }
  return names;
}

}  // namespace orvane::engine::analysis::queries

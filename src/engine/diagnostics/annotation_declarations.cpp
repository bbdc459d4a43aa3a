// The annotation metadata rule's first pass: repeated @constructor, @alias and @field
// declarations, over the comment tokens in document order. A class context lasts from
// a @class or @enum line to the first token of code.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/open_set.hpp"
#include "core/text_hash.hpp"
#include "engine/diagnostics/annotation_metadata.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_comment_list.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;
// The literals' lengths are known where they are written, not counted on every comment.
using namespace std::string_view_literals;

// The length of the white-space character at the start of `text`, 0 when there is none.
std::size_t white_space_at(std::string_view text) {
  if (text.empty()) return 0;
  // Tags and names are ASCII: a plain byte is tested here, without the decoder's call.
  if (const auto c = static_cast<unsigned char>(text[0]); c < 0x80)
    return c == ' ' || (c >= 0x09 && c <= 0x0D) ? 1 : 0;
  const syntax::unicode::Decoded d = syntax::unicode::decode_utf8(text);
  return d.valid && syntax::unicode::is_white_space(d.code_point) ? d.length : 0;
}

std::string_view skip_white_space(std::string_view text) {
  while (const std::size_t n = white_space_at(text)) text.remove_prefix(n);
  return text;
}

// The longest prefix without white space, `:` or `<`.
std::string_view declaration_name(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] != ':' && text[at] != '<' && white_space_at(text.substr(at)) == 0) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const syntax::unicode::Decoded d = syntax::unicode::decode_utf8(text.substr(at));
    at += d.length == 0 ? 1 : d.length;
  }
  return text.substr(0, at);
}

// Asked several times of every comment: kept inline, the literals' lengths known (the
// library's `starts_with` is left out of line when the batch it is built in grows large).
[[gnu::always_inline]] inline bool declaration_text_starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::char_traits<char>::compare(text.data(), prefix.data(), prefix.size()) == 0;
}

// Drops `prefix` from the front of `text` when it starts so.
[[gnu::always_inline]] inline bool take_prefix(std::string_view& text, std::string_view prefix) {
  if (!declaration_text_starts_with(text, prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// The tag text of `---@tag` or `--- @tag`; none for any other comment.
std::optional<std::string_view> tag_text(std::string_view comment) {
  if (!take_prefix(comment, "---")) return std::nullopt;
  take_prefix(comment, " ");
  if (!take_prefix(comment, "@")) return std::nullopt;
  return comment;
}

// The class named by `class X` / `enum X` tag text after the word and its space.
std::string_view class_name_in_tag(std::string_view rest) {
  const std::string_view trimmed = skip_white_space(rest);
  for (const std::string_view modifier : {"(partial)"sv, "(exact)"sv, "(key)"sv}) {
    if (trimmed.starts_with(modifier)) return declaration_name(skip_white_space(trimmed.substr(modifier.size())));
  }
  return declaration_name(rest);
}

std::string_view alias_name_of(std::string_view rest) {
  for (const std::string_view modifier : {"(opaque)"sv, "(case-insensitive)"sv}) {
    if (rest.starts_with(modifier)) return declaration_name(skip_white_space(rest.substr(modifier.size())));
  }
  return declaration_name(rest);
}

// The field name of `field` tag text after the word and its space; none for lines that
// declare no checkable name (bracketed keys, type words).
std::optional<std::string_view> field_name_of(std::string_view rest) {
  for (const std::string_view visibility : {"private "sv, "protected "sv, "public "sv}) {
    if (take_prefix(rest, visibility)) break;
  }
  rest = skip_white_space(rest);
  std::size_t end = 0;
  while (end < rest.size() && white_space_at(rest.substr(end)) == 0) ++end;
  std::string_view word = rest.substr(0, end);
  if (word.starts_with("[")) return std::nullopt;
  if (!word.starts_with("\"") && !word.starts_with("'") && word.find_first_of("(<{|") != std::string_view::npos)
    return std::nullopt;
  while (word.ends_with("?")) word.remove_suffix(1);
  if (word.empty()) return std::nullopt;
  return word;
}

// A field name under its class: one flat set holds every class's fields, since nearly every
// field line is a first one and a set per class cost a table and a node per name.
struct ClassField {
  std::string_view class_name;
  std::string_view field_name;
  friend bool operator==(const ClassField&, const ClassField&) = default;
};

struct ClassFieldHash {
  std::size_t operator()(const ClassField& key) const noexcept {
    return core::text_hash(key.class_name) * 0x9E3779B97F4A7C15ULL ^ core::text_hash(key.field_name);
  }
};

void push_plain_range(const DiagnosticCode& code, std::vector<Diagnostic>& out, std::string message,
                      syntax::TextRange range) {
  out.push_back(Diagnostic{std::move(message), {}, code.code, range.start, range.end, SEVERITY_WARNING});
}

}  // namespace

std::optional<syntax::TextRange> field_annotation_line_range(const syntax::SyntaxTree& /*tree*/,
                                                             const syntax::SyntaxNode& start,
                                                             std::string_view class_name,
                                                             std::string_view field_name, bool second) {
  bool inside = false;
  bool seen_one = false;
  for (const syntax::SyntaxElement element : start.descendants()) {
    if (!element.is_token() || element.kind() != SyntaxKind::Comment) continue;
    const syntax::SyntaxToken token = element.as_token();
    std::string_view body = token.text();
    if (!take_prefix(body, "---@") && !take_prefix(body, "--- @")) continue;
    if (take_prefix(body, "class ")) {
      inside = class_name_in_tag(body) == class_name;
      continue;
    }
    if (!inside || !take_prefix(body, "field ")) continue;
    for (const std::string_view visibility : {"private "sv, "protected "sv, "public "sv}) {
      if (take_prefix(body, visibility)) break;
    }
    if (!body.starts_with(field_name)) continue;
    if (second && !seen_one) {
      seen_one = true;
      continue;
    }
    return token.text_range();
  }
  return std::nullopt;
}

void check_declaration_duplicates(const syntax::SyntaxTree& tree, std::vector<Diagnostic>& out) {
  // Names are views of the tree's source, which outlives the pass.
  std::optional<std::string_view> current_class;
  std::unordered_map<std::string_view, std::uint32_t> constructor_counts;
  std::unordered_set<std::string_view> aliases;
  core::OpenSet<ClassField, ClassFieldHash> fields;
  std::unordered_map<std::string, std::optional<syntax::TextRange>> second_lines;
  const std::string_view source = tree.source();
  const std::shared_ptr<const CommentList> comments = comments_in_order(tree);
  // At most one field per comment, seldom more than one in two: the set grows once at most.
  fields.reserve(comments->comments.size() / 2);
  for (const ListedComment& comment : comments->comments) {
    if (comment.before.has_code) current_class.reset();
    const std::optional<std::string_view> tag = tag_text(source.substr(comment.start, comment.end - comment.start));
    if (!tag) continue;
    std::string_view rest = *tag;
    const syntax::TextRange range{comment.start, comment.end};
    if (take_prefix(rest, "class ") || take_prefix(rest, "enum ")) {
      const std::string_view name = class_name_in_tag(rest);
      if (!name.empty()) current_class = name;
    } else if (take_prefix(rest, "constructor")) {
      if (syntax::unicode::trim_white_space(rest).empty() || !current_class) continue;
      if (++constructor_counts[*current_class] > 1)
        push_plain_range(codes::DUPLICATE_CONSTRUCTOR, out,
                         "duplicate @constructor on class '" + std::string(*current_class) + "'", range);
    } else if (take_prefix(rest, "alias ")) {
      const std::string_view name = alias_name_of(rest);
      if (!name.empty() && !aliases.emplace(name).second)
        push_plain_range(codes::DUPLICATE_DOC_ALIAS, out, "duplicate @alias '" + std::string(name) + "'", range);
    } else if (current_class && take_prefix(rest, "field ")) {
      const std::optional<std::string_view> name = field_name_of(rest);
      if (!name || fields.insert(ClassField{*current_class, *name})) continue;
      // Every later repeat of the field finds the same second line: one scan per field.
      const auto [cached, fresh] =
          second_lines.try_emplace(std::string(*current_class) + '\n' + std::string(*name));
      if (fresh) cached->second = field_annotation_line_range(tree, tree.root(), *current_class, *name, true);
      if (const std::optional<syntax::TextRange> second = cached->second)
        push_diagnostic(codes::DUPLICATE_DOC_FIELD, out, "duplicate @field '" + std::string(*name) + "'",
                        second->start, second->end);
    }
  }
}

}  // namespace orvane::engine::diagnostics

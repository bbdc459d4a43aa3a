// Reports annotation lines the annotation reader cannot use, comment by comment.
#include "engine/diagnostics/malformed_annotation.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/flavor.hpp"
#include "core/secrets.hpp"
#include "core/text_match.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/comment_lines.hpp"
#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/annotations/flavor_list.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_text.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_comment_list.hpp"
#include "engine/diagnostics/shared_diagnostic_markers.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

namespace text = annotations::text;
using syntax::SyntaxKind;

// A tag missing here is reported as unknown before tag_problem sees it, so a new check needs its
// tag in this list too. The count must match the list: too few names would leave empty entries at
// the end.
constexpr std::array<std::string_view, 55> KNOWN_TAGS = {
    "class",          "field",          "alias",          "param",
    "return",         "type",           "enum",           "meta",
    "overload",       "defclass",       "deprecated",     "nodiscard",
    "noreturn",       "constructor",    "generic",        "private",
    "protected",      "accessor",       "diagnostic",     "builds-field",
    "built-name",     "built-extends",  "type-narrows",   "returns-class-name",
    "returns-enum",   "narrows-arg",    "stores-into",    "creates-global",
    "generates-events", "callback-event-arg", "correlated", "flavor-narrows",
    "event",          "requires",       "secret-when",    "secret-args",
    "secret-aspect",  "secret-guard",   "secret-unless",  "secret-clears",
    "secret-restriction-guard", "secret-precondition", "secret-satisfies", "see",
    "vararg",         "as",             "cast",           "operator",
    "module",         "source",         "version",        "package",
    "async",          "nodoc",          "public",
};

// Characters that open or join type syntax; only comments with many of them can nest deeply.
constexpr std::string_view NESTING_CHARACTERS = "!&(.<?[`{|";

// Every comment's bytes are counted: one table lookup per byte instead of a search of the set.
constexpr std::array<bool, 256> NESTING_BYTE = [] {
  std::array<bool, 256> table{};
  // The cast matters where char is signed: a byte from 0x80 up would otherwise become a negative
  // index.
  for (const char c : NESTING_CHARACTERS) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

constexpr bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

// A tag against a name: the lengths first, then the bytes of a length known here, which the
// compiler compares in place instead of calling out for every name of the chain.
template <std::size_t N>
[[gnu::always_inline]] inline bool is_tag(std::string_view tag, const char (&name)[N]) {
  // N includes the literal's closing zero byte: "class" has N = 6, and five bytes are compared.
  return tag.size() == N - 1 && std::memcmp(tag.data(), name, N - 1) == 0;
}

// The tag must not be empty, since front() is read on it; check_comment returns before the call
// when it is.
bool is_known_tag(std::string_view tag) {
  // The first bytes are compared before the call: most tags of a length differ there.
  for (const std::string_view known : KNOWN_TAGS)
    if (known.size() == tag.size() && known.front() == tag.front() &&
        std::memcmp(known.data(), tag.data(), tag.size()) == 0)
      return true;
  return false;
}

// Whether "@cast" occurs in the text. Nearly every doc comment holds an '@': each one found
// is followed by a compare of known length, made in place rather than called out for.
bool mentions_cast(std::string_view t) {
  constexpr std::size_t kLength = 5;
  const char* at = t.data();
  const char* const end = t.data() + t.size();
  while (static_cast<std::size_t>(end - at) >= kLength) {
    // The search leaves out the last four bytes, so an '@' it finds has room for "cast" behind it.
    // In "---@cast" it covers four of the eight bytes and finds the '@' at 3. Without this limit
    // the compare below could read past the end.
    at = static_cast<const char*>(std::memchr(at, '@', static_cast<std::size_t>(end - at) - (kLength - 1)));
    if (!at) return false;
    // What follows "cast" is not looked at, so "@castle" passes as well. This only decides whether
    // the full cast reader is worth calling.
    if (std::memcmp(at + 1, "cast", kLength - 1) == 0) return true;
    ++at;
  }
  return false;
}

// What each byte is to the white-space search: 0 a plain ASCII byte of a word, 1 ASCII white
// space, 2 the first byte of another character.
constexpr std::array<std::uint8_t, 256> WORD_BYTE_CLASS = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = c >= 0x80 ? 2 : (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
  return table;
}();

// `text::find_ws`, passing plain ASCII bytes by one table lookup: tags and names are ASCII,
// and the first byte of another character goes on through the full reader.
std::size_t find_white_space(std::string_view s) {
  // Without any white space the result is the size of the text, so callers can cut at it directly
  // and compare it with size() to see that nothing follows.
  std::size_t i = 0;
  while (i < s.size() && WORD_BYTE_CLASS[static_cast<unsigned char>(s[i])] == 0) ++i;
  if (i < s.size() && WORD_BYTE_CLASS[static_cast<unsigned char>(s[i])] == 2) return text::find_ws(s, i);
  return i;
}

// An empty text counts as a single word as well, so callers that need a separate message for it
// test for empty first. The text must be trimmed, or a trailing space would look like a second
// word.
bool is_single_word(std::string_view trimmed) { return find_white_space(trimmed) == trimmed.size(); }

// Stops at the limit instead of reading the whole line: "value is-secret extra" with limit 2 gives
// 2 after two steps.
std::size_t word_count_up_to(std::string_view s, std::size_t limit) {
  std::size_t count = 0;
  std::size_t i = text::skip_ws(s, 0);
  while (i < s.size() && count < limit) {
    ++count;
    i = text::skip_ws(s, text::find_ws(s, i));
  }
  return count;
}

std::string_view second_word(std::string_view s) { return text::first_word(text::after_first_word(s)); }

// The text before its description: a "#", or an "@" after white space, outside quotes.
std::string_view cut_description(std::string_view s) {
  if (auto cut = annotations::find_comment_start(s, true)) return s.substr(0, *cut);
  return s;
}

// One index tag with its wording. The three messages match the three failures index_problem tells
// apart, and cut_description says whether a description is removed before the index is read.
struct IndexMessages {
  std::string_view tag;
  bool cut_description;
  std::string_view missing;
  std::string_view not_a_number;
  std::string_view zero;
};

// Tags whose only demand is a 1-based index. Adding one takes a row here and its name in
// KNOWN_TAGS; no branch in tag_problem is needed.
constexpr std::array<IndexMessages, 6> INDEX_TAGS = {{
    {"built-name", true, "@built-name requires a parameter index (e.g. @built-name 1)",
     "@built-name requires a numeric parameter index (e.g. @built-name 1)",
     "@built-name parameter index must be >= 1 (1-based)"},
    {"narrows-arg", true, "@narrows-arg requires a parameter index (e.g. @narrows-arg 1)",
     "@narrows-arg requires a numeric parameter index (e.g. @narrows-arg 1)",
     "@narrows-arg parameter index must be >= 1 (1-based)"},
    {"stores-into", false, "@stores-into requires a parameter index (e.g. @stores-into 1)",
     "@stores-into requires a numeric parameter index (e.g. @stores-into 1)",
     "@stores-into parameter index must be >= 1 (1-based)"},
    {"creates-global", false, "@creates-global requires a parameter index (e.g. @creates-global 2)",
     "@creates-global requires a numeric parameter index (e.g. @creates-global 2)",
     "@creates-global parameter index must be >= 1 (1-based)"},
    {"generates-events", false, "@generates-events requires a parameter index (e.g. @generates-events 1)",
     "@generates-events requires a numeric parameter index (e.g. @generates-events 1)",
     "@generates-events parameter index must be >= 1 (1-based)"},
    {"callback-event-arg", false,
     "@callback-event-arg requires a 1-based argument index (e.g. @callback-event-arg 1)",
     "@callback-event-arg requires a numeric argument index (e.g. @callback-event-arg 1)",
     "@callback-event-arg argument index must be >= 1 (1-based)"},
}};

// Only the first word is judged, and later words are ignored. For `@stores-into` an empty rest
// gives `missing`, "x" gives `not_a_number`, "0" gives `zero`, and "1 more" is accepted.
std::optional<std::string> index_problem(const IndexMessages& m, std::string_view rest) {
  const std::string_view word = text::first_word(m.cut_description ? cut_description(rest) : rest);
  // Where descriptions are cut, a leading comment word means that no index was written. For the
  // other tags such a word goes on to the number test.
  if (word.empty() || (m.cut_description && text::is_comment_word(word))) return std::string(m.missing);
  const auto index = core::parse_u32_decimal(word);
  if (!index) return std::string(m.not_a_number);
  if (*index == 0) return std::string(m.zero);
  return std::nullopt;
}

// A missing type is reported before a zero index: "0" alone asks for a type, and only "0 string"
// is told that the index starts at 1.
std::optional<std::string> builds_field_problem(std::string_view rest) {
  if (rest.empty()) return "@builds-field requires a parameter index and type (e.g. @builds-field 1 string)";
  const std::size_t ws = find_white_space(rest);
  const auto index = core::parse_u32_decimal(rest.substr(0, ws));
  if (!index) return "@builds-field requires a numeric parameter index (e.g. @builds-field 1 string)";
  // The white space may be a character of several bytes, so its decoded length is skipped, not one
  // byte. With no white space `after` is the end, and the type below reads as empty.
  const std::size_t after = ws < rest.size() ? ws + text::decode_at(rest, ws).len : rest.size();
  if (annotations::take_type_expression(rest.substr(after)).empty()) {
    return "@builds-field requires a type after the parameter index (e.g. @builds-field 1 string)";
  }
  if (*index == 0) return "@builds-field parameter index must be >= 1 (1-based)";
  return std::nullopt;
}

// The name of a `@class`/`@enum` line and the text after it.
struct ClassName {
  std::string_view name;
  // Starts exactly where the name was cut, so it still holds the ':' or white space that ended the
  // name. parent_lacks_separator depends on seeing that ':'.
  std::string_view after;
};

// The name ends at the first white space or ':', unless a '<' comes before both; then it runs
// through the next '>'. In "Pool<K, V> : Base" the '<' is at 4, the space at 7 and the '>' at 9,
// so the name is "Pool<K, V>" and `after` is " : Base".
ClassName read_class_name(std::string_view rest) {
  const std::string_view t = annotations::strip_class_modifier(rest);
  const std::size_t ws = find_white_space(t);
  // A search that finds nothing is turned into the end of the text, so all positions compare as
  // plain offsets.
  const std::size_t colon = std::min(t.find(':'), t.size());
  const std::size_t lt = std::min(t.find('<'), t.size());
  std::size_t end = std::min(ws, colon);
  if (lt < ws && lt < colon) {
    const std::size_t gt = t.find('>', lt);
    end = gt != std::string_view::npos ? gt + 1 : ws;
  }
  return ClassName{text::strip_trailing(t.substr(0, end), ':'), t.substr(end)};
}

// A parent type written straight after the name, without its ":".
bool parent_lacks_separator(std::string_view after) {
  // True only if the type is all there is, or if a comma, a comment or a description follows it.
  // "Foo Bar" is taken for a forgotten ':', whereas further plain words after the type make the
  // text pass as prose.
  after = text::trim(after);
  if (after.empty() || after.front() == ':') return false;
  const std::string_view type = annotations::take_type_expression(after);
  if (type.empty()) return false;
  // The subtraction is valid only because the type is a view into `after`, not a copy of it.
  const std::size_t type_end = static_cast<std::size_t>(type.data() - after.data()) + type.size();
  const std::string_view tail = text::trim_start(after.substr(type_end));
  return tail.empty() || tail.front() == ',' || tail.front() == '#' || tail.front() == '@' ||
         text::starts_with(tail, "--");
}

// The class a `@class`/`@enum` line names for the lines after it; empty when none.
std::string_view class_context_name(std::string_view rest) {
  const std::string_view t = annotations::strip_class_modifier(rest);
  std::size_t end = find_white_space(t);
  // A character that is not found gives npos, the largest value, so it never wins the minimum.
  // Unlike read_class_name this stops at '<': "Pool<K>" gives "Pool", the form used to look the
  // class up.
  end = std::min({end, t.find(':'), t.find('<')});
  return t.substr(0, end);
}

// `rest` after a leading word of a length known here, compared in place like `is_tag`.
template <std::size_t N>
[[gnu::always_inline]] inline bool drop_word(std::string_view& rest, const char (&word)[N]) {
  if (rest.size() < N - 1 || std::memcmp(rest.data(), word, N - 1) != 0) return false;
  rest = text::trim_start(rest.substr(N - 1));
  return true;
}

std::string_view drop_field_visibility(std::string_view rest) {
  // At most one visibility word goes, because the chain stops at the first match: "private
  // protected x" leaves "protected x".
  if (!drop_word(rest, "private") && !drop_word(rest, "protected")) drop_word(rest, "public");
  return rest;
}

// A '<' in the first word is taken as a generic alias and accepted without reading further, since
// its parameter list may contain spaces that would mislead the search for the type.
bool alias_has_type(std::string_view rest) {
  if (is_single_word(rest)) return false;
  if (text::first_word(rest).find('<') != std::string_view::npos) return true;
  const std::size_t ws = find_white_space(rest);
  // The text has at least two words here, so `ws` lies inside it and there is a character to
  // decode.
  return !annotations::take_type_expression(rest.substr(ws + text::decode_at(rest, ws).len)).empty();
}

std::string event_example() { return "(e.g. @event MyEvent \"EVENT_NAME\")"; }

// Walks a file's comments once, in order. The class named by an earlier comment is carried along
// for later `@correlated` lines; the other position fields are set anew for each comment.
class CommentChecker {
 public:
  CommentChecker(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree, std::vector<Diagnostic>& out)
      : file_(file), tree_(tree), out_(out) {}

  void run() {
    const std::shared_ptr<const CommentList> comments = comments_in_order(tree_);
    const std::shared_ptr<const CommentMarkers> markers = diagnostic_markers(tree_);
    // Markers and comments are parallel lists: entry i of one belongs to entry i of the other.
    for (std::size_t i = 0; i < comments->comments.size(); ++i) {
      const ListedComment& comment = comments->comments[i];
      // Code ends the reach of a `@class` line. The reset comes before the check, so a class named
      // in this very comment still takes effect.
      if (comment.before.has_code) current_class_ = {};
      check_comment(comment.token, comment.start, comment.end, (*markers)[i]);
    }
  }

 private:
  void report(std::string message, std::size_t start, std::size_t end) {
    push_diagnostic(codes::MALFORMED_ANNOTATION, out_, std::move(message), start, end);
  }

  // Absolute offset of a view into the current comment's text.
  std::size_t at(std::string_view part) const {
    // The part must be a view into comment_; a copied string would give a meaningless offset. With
    // a comment at 100, a tag four bytes in lies at 104.
    return comment_start_ + static_cast<std::size_t>(part.data() - comment_.data());
  }

  void check_comment(std::uint32_t token, std::size_t start, std::size_t end,
                     const std::optional<annotations::DiagnosticMarker>& marker) {
    // Set before any check runs, because at(), the look-ahead to the next doc line and the scope
    // lookup all read these fields.
    token_ = token;
    comment_start_ = start;
    comment_end_ = end;
    comment_ = tree_.source().substr(start, end - start);
    std::string_view t = comment_;
    // A diagnostic marker later in the comment is cut off so that it is not read as part of the
    // annotation. comment_ keeps the full text, and since only the end is cut, offsets stay right.
    if (marker && marker->position > 0) {
      t = text::trim_end(t.substr(0, marker->position));
    }
    // Does not end the check: a comment may get this finding and one about its tag.
    check_nesting(t);
    // A cast comment names its tag: most comments are no cast and skip the reading.
    if (auto cast = !mentions_cast(t) ? std::nullopt : annotations::parse_cast_comment(t);
        cast && cast->variable.find_first_of(".:[") != std::string_view::npos) {
      // This runs ahead of the prefix test below, so it covers whatever comment form the cast
      // reader accepts. The range is the target alone, and the tag checks are skipped to leave one
      // finding.
      report("@cast target must be a variable name, not a field path", at(cast->variable),
             at(cast->variable) + cast->variable.size());
      return;
    }
    std::size_t tag_at;
    // Only these two openings count as a tag line, with no space or exactly one before the '@'.
    // tag_at is the offset just behind the '@'.
    if (text::starts_with(t, "---@")) {
      tag_at = 4;
    } else if (text::starts_with(t, "--- @")) {
      tag_at = 5;
    } else {
      return;
    }
    const std::string_view after = t.substr(tag_at);
    // Diagnostic directives are not judged by this rule, whatever follows the word.
    if (after.empty() || text::starts_with(after, "diagnostic")) return;
    const std::string_view tag = after.substr(0, find_white_space(after));
    // White space straight after the '@' leaves no tag to name, so the line is let through.
    if (tag.empty()) return;
    if (!is_known_tag(tag)) {
      report("unknown annotation '@" + std::string(tag) + "'", at(tag), at(tag) + tag.size());
      return;
    }
    // Trimmed on both ends, which the single-word and first-word tests in tag_problem rely on.
    const std::string_view rest = text::trim(after.substr(tag.size()));
    if (auto message = tag_problem(tag, t, rest)) {
      report(std::move(*message), at(tag), std::min(at(tag) + tag.size(), comment_end_));
    }
  }

  // Cheap tests come first: the length, the kind of comment, then a count of nesting characters.
  // Only a comment that could reach the limit is parsed as a type.
  void check_nesting(std::string_view t) {
    // Each nesting byte counts once: a comment shorter than the limit cannot reach it.
    if (t.size() < annotations::MAX_TYPE_NESTING) return;
    const bool doc = t.size() > 2 && text::starts_with(t, "---");
    // A long comment counts only if it holds an '@'; without one it is plain text, however many
    // brackets it contains.
    const bool long_comment = text::starts_with(t, "--[") && t.find('@') != std::string_view::npos;
    if (!doc && !long_comment) return;
    std::size_t count = 0;
    for (const char c : t) count += NESTING_BYTE[static_cast<unsigned char>(c)] ? 1 : 0;
    if (count < annotations::MAX_TYPE_NESTING) return;
    while (!t.empty() && t.front() == '-') t.remove_prefix(1);
    // Takes off the long-bracket fence with any number of '=': "[==[@type x]==]" becomes "@type
    // x".
    if (!t.empty() && t.front() == '[') {
      while (!t.empty() && (t.front() == '[' || t.front() == '=')) t.remove_prefix(1);
      while (!t.empty() && (t.back() == ']' || t.back() == '=')) t.remove_suffix(1);
    }
    while (!t.empty() && (is_space_or_tab(t.front()) || t.front() == '|')) t.remove_prefix(1);
    // Where the type starts is not known, so a parse is tried from each of the first five words.
    // In "@param cb fun(...)" the third attempt starts at the type.
    for (int attempt = 0; attempt < 5; ++attempt) {
      // A fresh state for each attempt keeps an earlier one from influencing `overflowed`, the
      // only result used; the parsed type is dropped.
      annotations::TypeParseState state;
      annotations::parse_annotation_type(t.substr(0, annotations::find_type_expression_end(t)), state);
      if (state.overflowed) {
        report("type nested more than " + std::to_string(annotations::MAX_TYPE_NESTING) +
                   " levels deep; it reads as `any` past that depth",
               comment_start_, comment_end_);
        // One report covers the whole comment, so later words are not tried.
        return;
      }
      if (t.empty()) return;
      const std::size_t ws = find_white_space(t);
      if (ws == t.size()) return;
      t = text::trim_start(t.substr(ws + text::decode_at(t, ws).len));
    }
  }

  // The next doc line after the comment begins with "---|".
  bool followed_by_value_line() const {
    // Looks past white space, line breaks and comments that do not start with "---". The first doc
    // comment decides, and any other token ends the search, so values must come before the next
    // code.
    const auto tokens = tree_.tokens();
    for (std::uint32_t i = token_ + 1; i < tokens.size(); ++i) {
      const SyntaxKind kind = tree_.token_kind(i);
      if (kind == SyntaxKind::Whitespace || kind == SyntaxKind::Newline) continue;
      if (kind != SyntaxKind::Comment) return false;
      const syntax::TokenData data = tree_.token_data(i);
      const std::string_view next = tree_.source().substr(data.start, data.end - data.start);
      if (next.size() <= 2 || !text::starts_with(next, "---")) continue;
      return annotations::is_alias_value_line(next);
    }
    return false;
  }

  // Returns the first problem found, or nothing. Two branches do more: `@class` and `@enum` set
  // current_class_, and `@correlated` reports unknown names itself, because each needs its own
  // range.
  std::optional<std::string> tag_problem(std::string_view tag, std::string_view comment, std::string_view rest) {
    if (is_tag(tag, "class") || is_tag(tag, "enum")) {
      const std::string at_tag = "@" + std::string(tag);
      if (rest.empty()) return at_tag + " requires a name";
      // Stored before the line is judged, so "@class Foo Bar" is reported and yet gives "Foo" to
      // the `@correlated` lines below. An empty name leaves the former class in place.
      if (std::string_view name = class_context_name(rest); !name.empty()) current_class_ = name;
      const ClassName cls = read_class_name(rest);
      // A line such as ": Base" has text but no name, and is let through without a message.
      if (cls.name.empty()) return std::nullopt;
      if (cls.name.find("[]") != std::string_view::npos) {
        const std::string name(cls.name);
        return at_tag + " name '" + name + "' looks like a type expression; did you mean '@type " + name + "'?";
      }
      if (parent_lacks_separator(cls.after)) {
        return at_tag + " parent type requires ':' separator (e.g. " + at_tag + " Name : Parent)";
      }
      return std::nullopt;
    }
    if (is_tag(tag, "param")) {
      if (rest.empty()) return "@param requires a name and type";
      // Only the presence of a second word is tested; whether it reads as a type is not checked
      // here.
      if (is_single_word(rest)) return "@param requires a type after the parameter name";
      return std::nullopt;
    }
    if (is_tag(tag, "field")) {
      const std::string_view field = drop_field_visibility(rest);
      if (field.empty()) return "@field requires a name and type";
      // Tested before the single-word case, so a line holding just a type is told that the name is
      // missing, not the type.
      if (annotations::has_type_syntax(text::first_word(field))) return "@field is missing a field name before its type";
      if (is_single_word(field)) return "@field requires a type after the field name";
      return std::nullopt;
    }
    if (is_tag(tag, "alias")) {
      if (rest.empty()) return "@alias requires a name and type";
      // The type may come from "---|" lines below instead. The look-ahead over tokens runs only
      // when the line itself has none; `@event` and `@return` accept value lines in the same way.
      if (!alias_has_type(rest) && !followed_by_value_line()) return "@alias requires a type after the alias name";
      return std::nullopt;
    }
    if (is_tag(tag, "event")) {
      if (rest.empty()) return "@event requires a type and event name " + event_example();
      if (is_single_word(rest) && !followed_by_value_line()) {
        return "@event requires an event name after the type " + event_example();
      }
      return std::nullopt;
    }
    if (is_tag(tag, "return")) {
      if (rest.empty() && !followed_by_value_line()) return "@return requires a type";
      return std::nullopt;
    }
    if (is_tag(tag, "type")) {
      if (annotations::take_type_expression(rest).empty()) return "@type requires a type";
      return std::nullopt;
    }
    if (is_tag(tag, "cast")) {
      if (rest.empty()) return "@cast requires a variable name and type";
      // The reader takes the comment with its opening, not just the text after the tag, which is
      // why `comment` is passed in.
      if (!annotations::parse_cast_comment(comment)) return "@cast requires a type after the variable name";
      return std::nullopt;
    }
    if (is_tag(tag, "overload")) {
      // Only the opening is tested; the parameters and results behind it are not read here.
      if (rest.size() < 4 || !text::starts_with(rest, "fun(")) return "@overload requires a 'fun(...)' signature";
      return std::nullopt;
    }
    if (is_tag(tag, "requires")) {
      if (rest.empty()) return "@requires requires a type parameter and constraint (e.g. @requires T: boolean)";
      const auto entries = annotations::split_annotation_words(rest);
      // One entry without a constraint is enough to flag the line: in "T: boolean, U" the second
      // has no type text.
      const bool bad = entries.empty() || std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
                         return !entry.type_text || entry.type_text->empty();
                       });
      if (bad) return "@requires entries must have the form 'T: Constraint' (e.g. @requires T: boolean)";
      return std::nullopt;
    }
    if (is_tag(tag, "correlated")) {
      const auto entries = annotations::split_annotation_words(rest);
      if (entries.size() < 2) return "@correlated requires at least two field names (e.g. @correlated field1, field2)";
      // Reached only with two names or more, so a line that is too short gets one finding about
      // its form and none about its names.
      check_correlated_references(entries, rest);
      return std::nullopt;
    }
    // Kept out of INDEX_TAGS because a type must follow the index.
    if (is_tag(tag, "builds-field")) return builds_field_problem(rest);
    for (const IndexMessages& m : INDEX_TAGS) {
      if (tag == m.tag) return index_problem(m, rest);
    }
    if (is_tag(tag, "flavor-narrows")) return flavor_problem(rest);
    if (is_tag(tag, "secret-when")) {
      if (rest.empty()) return "@secret-when requires a predicate name (e.g. @secret-when SecretWhenInCombat)";
      return std::nullopt;
    }
    if (is_tag(tag, "secret-aspect")) {
      if (rest.empty()) return "@secret-aspect requires an aspect name (e.g. @secret-aspect Text)";
      return std::nullopt;
    }
    if (is_tag(tag, "secret-args")) {
      // The accepted forms are defined by the parser in core, which also supplies the message.
      // Four more secret tags below follow this pattern, so a change of syntax belongs there.
      if (!core::SecretArgs::parse(rest)) return std::string(core::secrets::kSecretArgsMessage);
      return std::nullopt;
    }
    if (is_tag(tag, "secret-guard")) {
      const std::string_view kind = second_word(rest);
      // Words after the second are ignored, so "value is-secret extra" passes.
      if (word_count_up_to(rest, 2) < 2 || (kind != "is-secret" && kind != "accessible" && kind != "any-secret")) {
        return "@secret-guard requires a parameter name and one of: is-secret, accessible, any-secret "
               "(e.g. @secret-guard value is-secret)";
      }
      return std::nullopt;
    }
    if (is_tag(tag, "secret-unless")) {
      if (word_count_up_to(rest, 2) < 2) {
        return "@secret-unless requires a parameter name and at least one value (e.g. @secret-unless unit player)";
      }
      return std::nullopt;
    }
    if (is_tag(tag, "secret-clears")) {
      if (!core::SecretClears::parse(rest)) return std::string(core::secrets::kSecretClearsMessage);
      return std::nullopt;
    }
    if (is_tag(tag, "secret-restriction-guard")) {
      if (!core::SecretRestrictionGuard::parse(rest)) return std::string(core::secrets::kSecretRestrictionGuardMessage);
      return std::nullopt;
    }
    if (is_tag(tag, "secret-precondition")) {
      if (!core::SecretPrecondition::parse(rest)) return std::string(core::secrets::kSecretPreconditionMessage);
      return std::nullopt;
    }
    if (is_tag(tag, "secret-satisfies")) {
      if (!core::SecretSatisfies::parse(rest)) return std::string(core::secrets::kSecretSatisfiesMessage);
      return std::nullopt;
    }
    // Known tags without a branch, such as `see` or `async`, end here and accept any text.
    return std::nullopt;
  }

  // Problems rank as no names, then unknown names, then a missing comma. The comma is mentioned
  // only once every name is known.
  static std::optional<std::string> flavor_problem(std::string_view rest) {
    const annotations::FlavorList list = annotations::parse_flavor_list(rest);
    if (list.names.empty()) {
      return "@flavor-narrows requires one or more flavor names (e.g. @flavor-narrows retail, classic)";
    }
    std::string unknown;
    for (std::string_view name : list.names) {
      if (core::flavor::parse_config_flavor(name)) continue;
      // All unknown names share one message, with the separator only between them: "foo, bar".
      if (!unknown.empty()) unknown += ", ";
      unknown += name;
    }
    if (!unknown.empty()) return "@flavor-narrows has unknown flavor name(s): " + unknown;
    if (list.unseparated_last) {
      return "@flavor-narrows is missing a ',' before '" + std::string(list.names.back()) + "'";
    }
    return std::nullopt;
  }

  // Names of a `@correlated` line must be fields of the class above it, else variables in scope.
  void check_correlated_references(const std::vector<annotations::NameItem>& entries, std::string_view rest) {
    // With a class in reach the names are its fields, and variables are not tried as a fallback.
    if (!current_class_.empty()) {
      const analysis::TableIndex* table = file_.classes.get(current_class_);
      // A class the file's analysis does not hold has no fields to compare with, so nothing is
      // reported.
      if (!table) return;
      for (const auto& entry : entries) {
        // Inherited fields count as well. Each unknown name gets its own finding at its own place,
        // which works because the entries are views into the comment.
        if (analysis::has_field_in_hierarchy(file_, *table, entry.name)) continue;
        report("@correlated references unknown field '" + std::string(entry.name) + "' on class '" +
                   std::string(current_class_) + "'",
               at(entry.name), at(entry.name) + entry.name.size());
      }
      return;
    }
    if (rest.empty()) return;
    // Names are looked up from the scope around the comment's start; if no scope is found there,
    // the line is left alone.
    const auto scope = analysis::innermost_scope_at(file_, static_cast<analysis::TextSize>(comment_start_));
    if (!scope) return;
    for (const auto& entry : entries) {
      if (analysis::lookup_name(file_, analysis::SymbolNameRef::name(entry.name), *scope)) continue;
      report("@correlated references unknown variable '" + std::string(entry.name) + "'", at(entry.name),
             at(entry.name) + entry.name.size());
    }
  }

  const analysis::FileAnalysis& file_;
  const syntax::SyntaxTree& tree_;
  std::vector<Diagnostic>& out_;
  // Empty when no class is in reach. It is a view into the source text, so it stays valid after
  // comment_ has moved on to the next comment.
  std::string_view current_class_;
  std::string_view comment_;
  std::size_t comment_start_ = 0;
  std::size_t comment_end_ = 0;
  // Index of the current comment's token, from which followed_by_value_line starts looking ahead.
  std::uint32_t token_ = 0;
};

}  // namespace

// A new checker for each call, so no class name carries over from one file to the next.
void MalformedAnnotation::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                     std::vector<Diagnostic>& out) const {
  CommentChecker(file, tree, out).run();
}

const DiagnosticRule& rule_malformed_annotation() {
  static const MalformedAnnotation rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics

// The annotation line grammar: line preparation, the tag table, continuation lines and the self fix-up.
#include "engine/annotations/tag_parser.hpp"

#include <array>

#include "core/text_equal.hpp"
#include "engine/annotations/generics.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_text.hpp"

namespace orvane::engine::annotations {

using text::first_word;
using text::starts_with;

namespace tags {

// The result is a view into `arg`, not a copy, and keeps any white space before the comment.
std::string_view cut_comment(std::string_view arg) {
  if (auto c = find_comment_start(arg, true)) return arg.substr(0, *c);
  return arg;
}

// Gives nothing for a word that does not parse as a position. Zero passes unless `positive` is
// set.
std::optional<ArgPosition> read_position(std::string_view word, bool positive) {
  ArgPosition v = 0;
  if (!text::parse_position(word, v)) return std::nullopt;
  if (positive && v == 0) return std::nullopt;
  return v;
}

namespace {

using Handler = void (*)(LineParser&, std::string_view);

// Cut, first word, comment word refused, positive.
template <std::optional<ArgPosition> AnnotationBlock::*Field>
void cut_position(LineParser& p, std::string_view arg) {
  std::string_view w = first_word(cut_comment(arg));
  if (text::is_comment_word(w)) return;
  // A refused word leaves the field as it was, so a later malformed line does not erase a position
  // read earlier. A later valid one replaces it.
  if (auto v = read_position(w, true)) p.block.*Field = *v;
}

// A name without a type is kept with no constraint, in contrast to `tag_requires`, which drops
// such an item.
void tag_generic(LineParser& p, std::string_view arg) {
  for (const NameItem& item : split_annotation_words(arg)) {
    std::optional<std::string> constraint;
    if (item.type_text) constraint = std::string(*item.type_text);
    p.block.generics.push_back({std::string(item.name), std::move(constraint)});
  }
}

void tag_requires(LineParser& p, std::string_view arg) {
  for (const NameItem& item : split_annotation_words(arg)) {
    if (item.type_text && !item.type_text->empty()) {
      p.block.requires_.push_back({std::string(item.name), std::string(*item.type_text)});
    }
  }
}

// An argument that yields no type expression adds no overload.
void tag_overload(LineParser& p, std::string_view arg) {
  std::string_view sig = take_type_expression(arg);
  if (!sig.empty()) p.block.overloads.emplace_back(sig);
}

void tag_see(LineParser& p, std::string_view arg) {
  std::string_view rest = text::trim(arg);
  if (!rest.empty()) p.block.see_also.emplace_back(rest);
}

// The flag is set even without a message. A second, bare tag keeps the message of the first.
void tag_deprecated(LineParser& p, std::string_view arg) {
  p.block.deprecated = true;
  std::string_view rest = text::trim(arg);
  if (!rest.empty()) p.block.deprecated_message = std::string(rest);
}

void tag_meta(LineParser& p, std::string_view) { p.block.is_meta = true; }
void tag_nodiscard(LineParser& p, std::string_view) { p.block.nodiscard = true; }
void tag_noreturn(LineParser& p, std::string_view) { p.block.noreturn = true; }
// Visibility is a single value, so the last `@private` or `@protected` line in the block wins.
void tag_private(LineParser& p, std::string_view) { p.block.visibility = VISIBILITY_PRIVATE; }
void tag_protected(LineParser& p, std::string_view) { p.block.visibility = VISIBILITY_PROTECTED; }
void tag_built_extends(LineParser& p, std::string_view) { p.block.built_extends = true; }
void tag_returns_class_name(LineParser& p, std::string_view) { p.block.returns_class_name = true; }
void tag_returns_enum(LineParser& p, std::string_view) { p.block.returns_enum = true; }
// Does nothing with the argument, but its row makes the line a recognised tag.
void tag_cast(LineParser&, std::string_view) {}

// The tag has two forms: with a name it adds to `constructor_names`, while bare or followed by a
// comment word it sets `is_constructor`. One line does one or the other.
void tag_constructor(LineParser& p, std::string_view arg) {
  std::string_view w = first_word(cut_comment(arg));
  if (!w.empty() && !text::is_comment_word(w)) {
    p.block.constructor_names.emplace_back(w);
  } else {
    p.block.is_constructor = true;
  }
}

// A correlation needs at least two names, so a shorter group is dropped.
void tag_correlated(LineParser& p, std::string_view arg) {
  std::vector<std::string> group;
  for (const NameItem& item : split_annotation_words(arg)) group.emplace_back(item.name);
  if (group.size() >= 2) p.block.correlated.push_back(std::move(group));
}

void tag_creates_global(LineParser& p, std::string_view arg) {
  // The word is taken from the uncut argument, unlike in `cut_position`.
  if (auto v = read_position(first_word(arg), true)) p.block.creates_global_arg = *v;
}

void tag_callback_event_arg(LineParser& p, std::string_view arg) {
  if (auto v = read_position(first_word(arg), true)) p.block.callback_event_arg = *v;
}

// One row of the tag table. With `needs_boundary` the tag must be followed by white space or the
// end of the line; without it, whatever follows the tag text becomes the argument. The handler
// also identifies the row, which `declared_types_of_line` relies on.
struct TagRow {
  std::string_view tag;
  Handler handler;
  bool needs_boundary;
};

// Order matters where one tag is a prefix of another: the longer one comes first.
constexpr std::array kTags = {
    TagRow{"@param", tag_param, false},
    TagRow{"@returns-class-name", tag_returns_class_name, true},
    TagRow{"@returns-enum", tag_returns_enum, true},
    TagRow{"@return", tag_return, false},
    TagRow{"@class", tag_class, false},
    TagRow{"@enum", tag_enum, false},
    TagRow{"@alias", tag_alias, false},
    TagRow{"@field", tag_field, false},
    TagRow{"@type-narrows", tag_type_narrows, false},
    TagRow{"@type", tag_type, false},
    TagRow{"@generic", tag_generic, false},
    TagRow{"@requires", tag_requires, false},
    TagRow{"@overload", tag_overload, false},
    TagRow{"@see", tag_see, true},
    TagRow{"@deprecated", tag_deprecated, false},
    TagRow{"@meta", tag_meta, false},
    TagRow{"@nodiscard", tag_nodiscard, false},
    TagRow{"@noreturn", tag_noreturn, false},
    TagRow{"@private", tag_private, false},
    TagRow{"@protected", tag_protected, false},
    TagRow{"@accessor", tag_accessor, false},
    TagRow{"@constructor", tag_constructor, false},
    TagRow{"@defclass", tag_defclass, false},
    TagRow{"@correlated", tag_correlated, false},
    TagRow{"@built-name", cut_position<&AnnotationBlock::built_name_arg>, false},
    TagRow{"@built-extends", tag_built_extends, false},
    TagRow{"@builds-field", tag_builds_field, false},
    TagRow{"@creates-global", tag_creates_global, false},
    TagRow{"@narrows-arg", cut_position<&AnnotationBlock::narrows_arg>, false},
    TagRow{"@stores-into", cut_position<&AnnotationBlock::stores_into_arg>, false},
    TagRow{"@flavor-narrows", tag_flavor_narrows, false},
    TagRow{"@event", tag_event, false},
    TagRow{"@generates-events", tag_generates_events, false},
    TagRow{"@callback-event-arg", tag_callback_event_arg, false},
    TagRow{"@secret-when", tag_secret_when, false},
    TagRow{"@secret-args", tag_secret_args, false},
    TagRow{"@secret-aspect", tag_secret_aspect, false},
    TagRow{"@secret-guard", tag_secret_guard, false},
    TagRow{"@secret-unless", tag_secret_unless, false},
    TagRow{"@secret-clears", tag_secret_clears, false},
    TagRow{"@secret-restriction-guard", tag_secret_restriction_guard, false},
    TagRow{"@secret-satisfies", tag_secret_satisfies, false},
    TagRow{"@secret-precondition", tag_secret_precondition, false},
    TagRow{"@cast", tag_cast, false},
};

// Steps 1 to 3 of line preparation: dashes, white space, an inline `---@diagnostic` directive.
[[gnu::always_inline]] inline std::string_view prepare_line(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == '-') ++i;
  std::string_view t = text::trim(std::string_view(line.data() + i, line.size() - i));
  // Turns `---@type Foo ---@diagnostic disable` into `@type Foo`. The search starts at 1, so a
  // directive that opens the text is not cut, and it moves on by one byte so that longer runs of
  // dashes are examined at each offset.
  for (std::size_t at = t.find("---", 1); at != std::string_view::npos; at = t.find("---", at + 1)) {
    std::string_view after = t.substr(at + 3);
    if (starts_with(after, "@diagnostic") || starts_with(after, " @diagnostic")) {
      t = text::trim_end(t.substr(0, at));
      break;
    }
  }
  return t;
}

// Adds one alternative to the return type at index `continued_return`. A type that is already a
// union grows in place instead of being nested: `string` followed by `| number` becomes a union of
// the two.
void widen_return(LineParser& p, AnnotationType added) {
  // The index starts at 0 even when no return has been read, so this also covers an empty list.
  if (p.continued_return >= p.block.return_types.size()) return;
  AnnotationType& entry = p.block.return_types[p.continued_return];
  if (auto* u = entry.as<ty::Union>()) {
    u->members.push_back(std::move(added));
  } else {
    std::vector<AnnotationType> members;
    // `entry` is moved from here and is valid to use again once it is assigned below.
    members.push_back(std::move(entry));
    members.push_back(std::move(added));
    entry = AnnotationType::union_of(std::move(members));
  }
}

// Expects a prepared line that starts with `|`. The text goes to the first taker in a fixed order:
// an open return, an event without detail, then an alias. For `|> "a"` the text read is `"a"`.
void continuation_line(LineParser& p, std::string_view prepared, bool widens_return) {
  std::string_view t = text::trim(prepared.substr(1));
  if (starts_with(t, ">")) t = text::trim_start(t.substr(1));
  if (auto c = find_comment_start(t, false)) t = t.substr(0, *c);
  t = text::trim(t);
  if (t.empty()) return;  // leaves return_continuation as it was
  // Cleared for every line with text and set again below when a return was widened, so a run of
  // `|` lines keeps extending the same return.
  p.return_continuation = false;
  if (widens_return) {
    widen_return(p, parse_return_annotation(t, true).typ);
    p.return_continuation = true;
    return;
  }
  if (p.block.event_name && !p.block.event_detail) {
    // Text that is not a payload is dropped here; it does not fall through to the alias values,
    // even if the block has an alias.
    if (auto payload = read_quoted_payload(t, p.line_index)) p.block.event_payloads.push_back(std::move(*payload));
    return;
  }
  if (p.block.alias) p.block.alias_values.push_back(parse_annotation_type(t));
}

// The row a prepared line's tag dispatches to, with the argument after the tag; none when
// the line names no tag.
[[gnu::always_inline]] inline const TagRow* tag_row_of(std::string_view t, std::string_view& arg) {
  // Every tag starts with "@" and is longer than one byte: other lines skip the table, and a row
  // is compared in full only when its second byte matches.
  if (t.size() < 2 || t[0] != '@') return nullptr;
  // The first matching row wins, which is why the order of the table matters.
  for (const TagRow& row : kTags) {
    if (row.tag[1] != t[1] || t.size() < row.tag.size() || !core::same_text(std::string_view(t.data(), row.tag.size()), row.tag)) continue;
    arg = std::string_view(t.data() + row.tag.size(), t.size() - row.tag.size());
    // Goes on to later rows instead of giving up. `@returns-class-names` fails the boundary of
    // `@returns-class-name` but then matches `@return`, with `s-class-names` as its argument.
    // `arg` may therefore hold a leftover when no row is returned, so callers must test the row
    // first.
    if (row.needs_boundary && !arg.empty() && !text::is_white_space(text::decode_at(arg, 0).cp)) continue;
    return &row;
  }
  return nullptr;
}

void parse_line(LineParser& p, std::string_view line) {
  std::string_view t = prepare_line(line);
  if (t.empty()) {
    // A blank annotation line closes an open return, so a `|` line after it no longer widens that
    // return.
    p.return_continuation = false;
    return;
  }
  if (t[0] == '|') {
    continuation_line(p, t, p.return_continuation);
    return;
  }
  // Must come before the handler runs: a handler that opens a return sets the flag itself, and
  // clearing it afterwards would lose that.
  p.return_continuation = false;
  std::string_view arg;
  if (const TagRow* row = tag_row_of(t, arg)) row->handler(p, arg);
}

// Runs after the last line, because the class name and its generics must be complete before field
// types can refer to them. A block without a type name keeps its field types as read.
void finish(LineParser& p) {
  if (!p.block.type_name) return;
  AnnotationType self_type;
  if (p.block.class_generic_names.empty()) {
    self_type = AnnotationType::simple(*p.block.type_name);
  } else {
    std::vector<AnnotationType> args;
    // A class Box with the generic T gives the self type Box with the argument T, so fields keep
    // the class's own parameters.
    for (const std::string& g : p.block.class_generic_names) args.push_back(AnnotationType::simple(g));
    self_type = AnnotationType::parameterized(*p.block.type_name, std::move(args));
  }
  for (FieldDoc& f : p.block.fields) f.typ = replace_self(f.typ, self_type);
}

template <class Line>
AnnotationBlock parse_lines(std::span<const Line> lines) {
  AnnotationBlock block;
  // `p` refers to `block`, so the handlers write straight into the result.
  LineParser p{block};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Set before each line because payload reading takes the index of the line it is on.
    p.line_index = i;
    parse_line(p, lines[i]);
  }
  finish(p);
  return block;
}

}  // namespace

// Prepares and dispatches the line just as `parse_line` does, so both agree on which lines count
// as `@type`. Comparing the handler rules out `@type-narrows`, whose row comes first and has a
// handler of its own. When the row does not fit, `out` is not touched.
bool declared_types_of_line(std::string_view line, DeclaredTypes& out) {
  // A continuation line (`|`) writes no declared type, whatever came before it.
  const std::string_view t = prepare_line(line);
  std::string_view arg;
  const TagRow* row = t.empty() || t[0] == '|' ? nullptr : tag_row_of(t, arg);
  return row && row->handler == tag_type && read_declared_types(arg, out.first, out.rest);
}

}  // namespace tags

AnnotationBlock parse_annotation_lines(std::span<const std::string> lines) { return tags::parse_lines(lines); }
AnnotationBlock parse_annotation_lines(std::span<const std::string_view> lines) { return tags::parse_lines(lines); }

}  // namespace orvane::engine::annotations

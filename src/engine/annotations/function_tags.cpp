// Function tags: parameters, returns, events, narrowing and the secret-value tags.
#include <string>
#include <vector>

#include "core/flavor.hpp"
#include "engine/annotations/description.hpp"
#include "engine/annotations/flavor_list.hpp"
#include "engine/annotations/tag_parser.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_queries.hpp"
#include "engine/annotations/type_text.hpp"

namespace orvane::engine::annotations::tags {

using text::after_first_word;
using text::first_word;
using text::starts_with;
using text::trim;

// Turns the text after a function tag into fields of the parser's current AnnotationBlock. Each
// tag_ function takes the LineParser and the raw argument; parameters and returns go to a plain
// reader first and fall to the full reader here when it declines. Tags with a list behind them,
// such as events with payloads or secret conditions, add to it when repeated, while single-value
// fields are overwritten by the later tag. Returns also carry state between lines:
// return_continuation and continued_return tell the parser whether, and into which slot, a tuple
// may go on.
std::optional<EventPayload> read_quoted_payload(std::string_view raw, std::size_t line_index) {
  std::string_view t = trim(raw);
  if (t.empty() || (t[0] != '"' && t[0] != '\'')) return std::nullopt;
  // The closing quote must be the same character as the opening one, so `"it's"` gives the key
  // it's. With `"abc"` close is 4 and the key is the 3 characters from index 1; close == 1 means
  // an empty key, which is refused.
  std::size_t close = t.find(t[0], 1);
  if (close == std::string_view::npos || close == 1) return std::nullopt;
  EventPayload payload;
  payload.key = std::string(t.substr(1, close - 1));
  payload.line = line_index;
  std::string_view rest = trim(t.substr(close + 1));
  // Without an arrow, text after the closing quote is dropped and params stays empty, which
  // tag_event takes as a plain detail.
  if (starts_with(rest, "->")) {
    for (const NameItem& item : split_annotation_words(rest.substr(2))) {
      // An item that does not form a parameter is skipped; the others are still kept, in order.
      if (auto param = event_payload_param_from_pair(item.name, item.type_text)) {
        payload.params.push_back(std::move(*param));
      }
    }
  }
  return payload;
}

void add_param(AnnotationBlock& b, std::string_view name, bool optional, AnnotationType typ, std::string_view after_type) {
  // A type that admits nil makes the parameter optional even without a `?`. This has to read typ
  // before the emplace below moves it away.
  optional = optional || contains_nil(typ);
  if (b.params.empty()) b.params.reserve(4);  // a function documents a few
  // Made in the list's new element: one built aside would be moved in after.
  struct Made {
    std::string_view name;
    std::string_view after_type;
    AnnotationType& typ;
    bool optional;
    // Moves out of add_param's own typ through the reference, so a Made can be converted only once
    // and must not outlive that call.
    operator ParamDoc() const {  // NOLINT: converts by design
      return {std::string(name), description_text(after_type), std::move(typ), optional};
    }
  };
  b.params.emplace_back(Made{name, after_type, typ, optional});
}

// Full reader for `name? type description`. In `count? number how many` the name is count,
// optional is set, and the text from the end of the type expression onwards becomes the
// description.
void read_param(AnnotationBlock& b, std::string_view arg) {
  std::string_view t = trim(arg);
  if (t.empty()) return;
  std::string_view name = first_word(t);
  // A single word has no separate type. `...string` is kept under the name "..." with the whole
  // word parsed as its type; a bare `...` or a lone name adds nothing.
  if (name.size() == t.size()) {
    if (t.size() > 3 && starts_with(t, "...")) b.params.push_back({"...", std::nullopt, parse_annotation_type(t), false});
    return;
  }
  bool optional = false;
  name = text::strip_trailing(name, '?', &optional);
  std::string_view rest = trim(after_first_word(t));
  std::size_t end = find_type_expression_end(rest);
  add_param(b, name, optional, parse_annotation_type(rest.substr(0, end)), rest.substr(end));
}

void tag_param(LineParser& p, std::string_view arg) {
  if (!read_plain_param(p.block, arg)) read_param(p.block, arg);
}

// The three lists are parallel: index i in each describes the same return value. All pushes go
// together, with nullopt for a missing name or description, or later entries would shift against
// each other.
void add_return(AnnotationBlock& b, AnnotationType typ, std::optional<std::string> name,
                std::optional<std::string> description) {
  b.return_types.push_back(std::move(typ));
  b.return_names.push_back(std::move(name));
  b.return_descriptions.push_back(std::move(description));
}

// Tries three forms in order: the `built` word, a comma list, then a single annotation. Each of
// them sets return_continuation anew; an empty argument leaves it as the previous line set it.
void read_return(LineParser& p, std::string_view arg) {
  AnnotationBlock& b = p.block;
  std::string_view t = trim(arg);
  if (t.empty()) return;
  auto append = [&](AnnotationType typ, std::optional<std::string> name, std::optional<std::string> desc) {
    add_return(b, std::move(typ), std::move(name), std::move(desc));
  };
  // The part before a description is a prefix of the line: only a line that starts with the
  // word needs it.
  if (starts_with(t, "built")) {
    std::string_view head = cut_before_description(t);
    // head[5] is in range because a head equal to the five-letter word has already matched.
    // `built: Foo` becomes "built:Foo", `built Foo` becomes "built", and `builtin` falls through
    // to the ordinary readers.
    if (head == "built" || (starts_with(head, "built") && (head[5] == ' ' || head[5] == ':'))) {
      std::string_view after = trim(head.substr(5));
      std::string name = "built";
      if (starts_with(after, ":")) name += ":" + std::string(first_word(trim(after.substr(1))));
      append(AnnotationType::simple(std::move(name)), std::nullopt, std::nullopt);
      p.return_continuation = false;
      return;
    }
  }
  // A list needs a comma between its entries; most return lines have none.
  if (auto list = t.find(',') == std::string_view::npos ? std::nullopt : parse_return_list(t)) {
    // Every entry of the list takes its own return slot, in the order written.
    for (ReturnAnnotation& r : *list) append(std::move(r.typ), std::move(r.name), std::move(r.description));
    p.return_continuation = false;
    return;
  }
  ReturnAnnotation r = parse_return_annotation(t, false);
  // Has to be asked before r.typ is moved into the block on the next line.
  bool tuple = is_tuple_form(r.typ);
  append(std::move(r.typ), std::move(r.name), std::move(r.description));
  p.return_continuation = tuple;
  // Index of the slot just appended, so size() - 1 cannot underflow. It is only set together with
  // return_continuation being true.
  if (tuple) p.continued_return = b.return_types.size() - 1;
}

void tag_return(LineParser& p, std::string_view arg) {
  if (!read_plain_return(p, arg)) read_return(p, arg);
}

// The first word is the event name; the rest is nothing, a quoted key with optional parameters, or
// a plain word used as the detail.
void tag_event(LineParser& p, std::string_view arg) {
  AnnotationBlock& b = p.block;
  std::string_view t = trim(arg);
  if (t.empty()) return;
  std::string name(first_word(t));
  std::string_view rest = trim(after_first_word(t));
  // A name alone leaves any earlier event_detail in place.
  if (rest.empty()) {
    b.event_name = std::move(name);
    return;
  }
  if (auto payload = read_quoted_payload(rest, p.line_index)) {
    b.event_name = std::move(name);
    // `Changed "key"` stores key as the detail, while `Changed "key" -> a: string` stores a
    // payload with its line number and leaves event_detail alone.
    if (payload->params.empty()) {
      b.event_detail = std::move(payload->key);
    } else {
      b.event_payloads.push_back(std::move(*payload));
    }
    return;
  }
  // The comment is cut first so that its words are not taken for the detail. The name is stored
  // even when no detail remains.
  std::string_view word = first_word(cut_comment(rest));
  b.event_name = std::move(name);
  if (!word.empty() && !text::is_comment_word(word)) b.event_detail = std::string(word);
}

void tag_generates_events(LineParser& p, std::string_view arg) {
  std::string_view t = cut_comment(arg);
  std::string_view first = first_word(t);
  if (text::is_comment_word(first)) return;
  auto pos = read_position(first, true);
  if (!pos) return;
  std::string_view kind = first_word(after_first_word(t));
  // A position with no kind after it, or with only a comment, gets the kind "Event".
  if (kind.empty() || text::is_comment_word(kind)) kind = "Event";
  p.block.generates_events = std::make_pair(std::string(kind), *pos);
}

// Accepts either a name or two positions, told apart by the first character: `value` sets
// type_narrows_name, `1 2` sets type_narrows_args.
void tag_type_narrows(LineParser& p, std::string_view arg) {
  std::string_view t = cut_comment(arg);
  std::string_view first = first_word(t);
  if (first.empty() || text::is_comment_word(first)) return;
  char32_t c = text::decode_at(first, 0).cp;
  // The c < 0x80 test comes first so that the cast to char cannot cut a wider code point down to
  // an ASCII letter. Letters beyond ASCII, such as é (0xE9), go through is_alphabetic.
  if (c == '_' || (c < 0x80 && text::is_ascii_alpha(static_cast<char>(c))) || (c >= 0xAA && text::is_alphabetic(c))) {
    p.block.type_narrows_name = std::string(first);
    return;
  }
  auto a = read_position(first, false);
  std::string_view second = first_word(after_first_word(t));
  if (!a || second.empty() || text::is_comment_word(second)) return;
  auto b = read_position(second, false);
  // Both positions must be read before anything is stored, so a half-readable pair leaves the
  // block unchanged.
  if (!b) return;
  p.block.type_narrows_args = std::make_pair(*a, *b);
}

// Needs a position and a type after it. All checks come before the assignment, so an incomplete
// line keeps the value of an earlier tag.
void tag_builds_field(LineParser& p, std::string_view arg) {
  std::string_view t = trim(arg);
  std::string_view first = first_word(t);
  std::string_view rest = after_first_word(t);
  if (trim(rest).empty()) return;
  auto pos = read_position(first, false);
  if (!pos) return;
  std::string_view type_text = take_type_expression(rest);
  if (type_text.empty()) return;
  p.block.builds_field = std::make_pair(*pos, parse_annotation_type(type_text));
}

void tag_flavor_narrows(LineParser& p, std::string_view arg) {
  const FlavorList list = parse_flavor_list(arg);
  if (list.names.empty()) return;
  // A flavor written without its comma leaves the whole line unread.
  if (list.unseparated_last && core::flavor::parse_config_flavor(text::strip_trailing(list.names.back(), ','))) return;
  // An unseparated last word that is not a flavor counts as the start of other text and is left
  // out: three names with unseparated_last set give a count of 2.
  const std::size_t count = list.names.size() - (list.unseparated_last ? 1 : 0);
  core::FlavorSet bits;
  for (std::size_t i = 0; i < count; ++i) {
    auto f = core::flavor::parse_config_flavor(list.names[i]);
    // One unknown name discards the whole line. The flavors are collected in a local set so that
    // none of them has reached the block by then.
    if (!f) return;
    bits |= *f;
  }
  // Repeated tags widen the set rather than replace it.
  p.block.flavor_narrows |= bits;
}

void tag_secret_when(LineParser& p, std::string_view arg) {
  std::string_view t = trim(arg);
  if (t.empty()) return;
  std::string_view detail = trim(after_first_word(t));
  // Nothing after the first word is stored as nullopt, not as an empty string.
  p.block.secret_when.push_back(
      {std::string(first_word(t)), detail.empty() ? std::nullopt : std::optional<std::string>(detail)});
}

void tag_secret_args(LineParser& p, std::string_view arg) { p.block.secret_args = core::SecretArgs::parse(arg); }

void tag_secret_aspect(LineParser& p, std::string_view arg) {
  std::size_t i = text::skip_ws(arg, 0);
  while (i < arg.size()) {
    std::size_t e = text::find_ws(arg, i);
    // One entry per whitespace-separated word. Entries are appended to those of earlier tags,
    // without a check for duplicates.
    p.block.secret_aspects.emplace_back(arg.substr(i, e - i));
    i = text::skip_ws(arg, e);
  }
}

void tag_secret_guard(LineParser& p, std::string_view arg) {
  std::string_view name = first_word(arg);
  std::string_view mode = first_word(after_first_word(arg));
  if (name.empty() || mode.empty()) return;
  auto kind = core::parse_secret_guard_kind(mode);
  // An unknown mode leaves an earlier guard in place, as a missing name or mode does.
  if (!kind) return;
  p.block.secret_guard = core::SecretGuard{std::string(name), *kind};
}

void tag_secret_unless(LineParser& p, std::string_view arg) {
  std::string_view name = first_word(arg);
  std::string_view rest = after_first_word(arg);
  core::SecretExemption ex{std::string(name), {}};
  std::size_t i = text::skip_ws(rest, 0);
  while (i < rest.size()) {
    std::size_t e = text::find_ws(rest, i);
    ex.values.emplace_back(rest.substr(i, e - i));
    i = text::skip_ws(rest, e);
  }
  // An exemption needs a name and at least one value; it is built aside so that an incomplete line
  // does not replace an earlier one.
  if (name.empty() || ex.values.empty()) return;
  p.block.secret_unless = std::move(ex);
}

// The parse result is assigned without a test, so this tag always replaces what an earlier one
// stored.
void tag_secret_clears(LineParser& p, std::string_view arg) { p.block.secret_clears = core::SecretClears::parse(arg); }

void tag_secret_restriction_guard(LineParser& p, std::string_view arg) {
  p.block.secret_restriction_guard = core::SecretRestrictionGuard::parse(arg);
}

void tag_secret_satisfies(LineParser& p, std::string_view arg) {
  p.block.secret_satisfies = core::SecretSatisfies::parse(arg);
}

void tag_secret_precondition(LineParser& p, std::string_view arg) {
  // Only a successful parse is added, so the list holds no empty entries.
  if (auto pre = core::SecretPrecondition::parse(arg)) p.block.secret_preconditions.push_back(std::move(*pre));
}

}  // namespace orvane::engine::annotations::tags

// Declaration tags: @class, @enum, @alias, @field, @type, @accessor and @defclass.
#include <string>
#include <vector>

#include "engine/annotations/tag_parser.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_text.hpp"

namespace orvane::engine::annotations::tags {

using text::first_word;
using text::starts_with;
using text::trim;

namespace {

// Offset of the first White_Space character or ":" (the length when none).
std::size_t ws_or_colon(std::string_view t) {
  for (std::size_t i = 0; i < t.size();) {
    // Steps by whole characters, so white space that takes several bytes is recognised and the
    // offset never falls inside a character.
    text::Decoded d = text::decode_at(t, i);
    if (d.cp == ':' || text::is_white_space(d.cp)) return i;
    i += d.len;
  }
  return t.size();
}

// Two parallel lists: the constraint at an index belongs to the name at that index, and is none
// for a parameter without one. Add to both together.
struct GenericList {
  std::vector<std::string> names;
  std::vector<std::optional<std::string>> constraints;
};

// `Name<T: Base, U>` → name "Name" and the parameter list; no "<" gives an empty list.
std::pair<std::string_view, GenericList> split_generic_name(std::string_view name) {
  GenericList list;
  std::size_t lt = name.find('<');
  if (lt == std::string_view::npos) return {name, list};
  // For `Map<K: string, V>` this leaves `K: string, V`, which gives the names K and V with the
  // constraints `string` and none.
  std::string_view inner = text::strip_trailing(name.substr(lt + 1), '>');
  std::size_t start = 0;
  // The start may equal the size after a trailing comma; that last piece is empty and is skipped.
  while (start <= inner.size()) {
    std::size_t comma = inner.find(',', start);
    std::string_view piece = trim(inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!piece.empty()) {
      std::size_t colon = piece.find(':');
      if (colon == std::string_view::npos) {
        list.names.emplace_back(piece);
        list.constraints.emplace_back(std::nullopt);
      } else {
        list.names.emplace_back(trim(piece.substr(0, colon)));
        std::string_view c = trim(piece.substr(colon + 1));
        // A colon with nothing after it counts as no constraint.
        list.constraints.push_back(c.empty() ? std::nullopt : std::optional<std::string>(c));
      }
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return {name.substr(0, lt), std::move(list)};
}

// Offset in `whole` just past `part`. `part` must be a view into the same characters, as the
// pointers are subtracted.
std::size_t end_offset(std::string_view whole, std::string_view part) {
  return static_cast<std::size_t>(part.data() - whole.data()) + part.size();
}

}  // namespace

void tag_class(LineParser& p, std::string_view arg) {
  std::string_view t = trim(arg);
  for (std::string_view m : {std::string_view("(partial)"), std::string_view("(exact)"), std::string_view("(key)")}) {
    if (starts_with(t, m)) {
      t = text::trim_start(t.substr(m.size()));
      break;
    }
  }
  std::size_t d = ws_or_colon(t);
  std::size_t name_end = d;
  std::size_t lt = t.find('<');
  // The `<` belongs to the name only when it comes before the first blank or colon. In `Foo<T:
  // Base> : Bar` the name runs to the `>`, past the inner colon; in `Foo : Bar<T>` it is just
  // `Foo`.
  if (lt != std::string_view::npos && lt < d) {
    std::size_t gt = t.find('>', lt);
    // With no closing `>`, the name ends at the first white space instead.
    name_end = gt != std::string_view::npos ? gt + 1 : text::find_ws(t, 0);
  }
  std::string_view name = text::strip_trailing(t.substr(0, name_end), ':');
  if (name.empty()) return;
  auto [class_name, generics] = split_generic_name(name);
  if (class_name.empty()) return;
  AnnotationBlock& b = p.block;
  b.type_name = std::string(class_name);
  b.class_generic_names = std::move(generics.names);
  b.class_generic_constraints = std::move(generics.constraints);

  std::string_view rest = trim(t.substr(name_end));
  // The name and generics are already stored here; without a parent list, `class_parents` keeps
  // what it held.
  if (!starts_with(rest, ":")) return;
  rest = trim(rest.substr(1));
  // A table type after the colon is not read as a parent.
  if (starts_with(rest, "{")) return;
  std::vector<std::string> parents;
  while (true) {
    std::string_view expr = take_type_expression(rest);
    // Ends the loop when no type can be read, so every further pass consumes some text.
    if (expr.empty()) break;
    // Parents may be joined by commas or by `&`: `A, B & C` gives A, B and C.
    for (std::string_view part : split_top_level(expr, '&')) {
      part = trim(part);
      if (!part.empty()) parents.emplace_back(part);
    }
    // Continues right after the expression just read; `expr` is a view into `rest`, as end_offset
    // requires.
    rest = trim(rest.substr(end_offset(rest, expr)));
    if (!starts_with(rest, ",")) break;
    rest = trim(rest.substr(1));
  }
  b.class_parents = std::move(parents);
}

void tag_enum(LineParser& p, std::string_view arg) {
  std::string_view t = trim(arg);
  bool key = false;
  if (starts_with(t, "(key)")) {
    key = true;
    t = trim(t.substr(5));
  }
  std::string_view name = first_word(t);
  // Without a name the block is left untouched, even if `(key)` was read.
  if (name.empty()) return;
  p.block.type_name = std::string(name);
  p.block.is_enum = true;
  p.block.enum_is_key = key;
}

void tag_alias(LineParser& p, std::string_view arg) {
  AnnotationBlock& b = p.block;
  std::string_view t = trim(arg);
  // Reset before anything can return, so an alias never inherits the flags of an earlier one in
  // the block.
  b.alias_opaque = false;
  b.alias_case_insensitive = false;
  if (starts_with(t, "(opaque)")) {
    b.alias_opaque = true;
    t = text::trim_start(t.substr(8));
  } else if (starts_with(t, "(case-insensitive)")) {
    b.alias_case_insensitive = true;
    t = text::trim_start(t.substr(18));
  }
  std::size_t name_end = ws_or_colon(t);
  // Searches only the name part, so a `<` in the aliased type is not taken for generics. In
  // `Pair<K, V> table` the first blank is at 7, and the `>` at 9 moves the name's end to 10.
  std::size_t lt = t.substr(0, name_end).find('<');
  if (lt != std::string_view::npos) {
    std::size_t gt = t.find('>', lt);
    if (gt != std::string_view::npos) name_end = gt + 1;
  }
  std::string_view name = text::strip_trailing(t.substr(0, name_end), ':');
  if (name.empty()) return;
  std::string_view type_text = trim(t.substr(name_end));
  // The colon is optional: `Id string` and `Id: string` give the same alias.
  if (starts_with(type_text, ":")) type_text = trim(type_text.substr(1));
  type_text = take_type_expression(type_text);
  auto [alias_name, generics] = split_generic_name(name);
  if (alias_name.empty()) return;
  b.alias_generic_names = std::move(generics.names);
  b.alias_generic_constraints = std::move(generics.constraints);
  // An alias without type text is still recorded, with the type `unknown`.
  AnnotationType typ = type_text.empty() ? AnnotationType::simple("unknown") : parse_annotation_type(type_text);
  b.alias = std::make_pair(std::string(alias_name), std::move(typ));
}

void tag_field(LineParser& p, std::string_view arg) {
  std::string_view t = trim(arg);
  Visibility visibility = VISIBILITY_PUBLIC;
  struct Word {
    std::string_view word;
    Visibility visibility;
  };
  for (Word w : {Word{"private", VISIBILITY_PRIVATE}, Word{"protected", VISIBILITY_PROTECTED},
                 Word{"public", VISIBILITY_PUBLIC}}) {
    if (starts_with(t, w.word) && t.size() > w.word.size() &&
        text::is_white_space(text::decode_at(t, w.word.size()).cp)) {
      visibility = w.visibility;
      t = text::trim_start(t.substr(w.word.size()));
      break;
    }
  }
  std::string_view name = first_word(t);
  std::string_view rest = trim(text::after_first_word(t));
  // A field needs both a name and a type. `private number` records nothing, because `number` is
  // taken as the name.
  if (name.empty() || rest.empty()) return;
  // Rejects a type standing where the name belongs, such as `fun(x)`; quoted and bracketed keys
  // may contain these characters.
  if (name[0] != '"' && name[0] != '\'' && name[0] != '[' && name.find_first_of("(<{|") != std::string_view::npos) {
    return;
  }
  bool optional = false;
  name = text::strip_trailing(name, '?', &optional);
  std::size_t end = find_type_expression_end(rest);
  std::string field_name(name);
  // Must come before `field_name` is moved into the list below. The key has no `?`, and a repeated
  // field with a description replaces the earlier text.
  if (auto desc = description_text(rest.substr(end))) p.block.field_descriptions[field_name] = std::move(*desc);
  AnnotationType typ = parse_annotation_type(rest.substr(0, end));
  // `size? number` is stored as `size` with an optional number type.
  if (optional) typ = AnnotationType::optional_of(std::move(typ));
  p.block.fields.push_back({std::move(field_name), std::move(typ), visibility});
}

// On an empty list both outputs keep their old values and the result is false; otherwise both are
// replaced.
bool read_declared_types(std::string_view arg, std::optional<AnnotationType>& first, std::vector<AnnotationType>& rest) {
  std::vector<AnnotationType> list = parse_annotation_type_list(trim(arg));
  if (list.empty()) return false;
  first = std::move(list.front());
  list.erase(list.begin());
  rest = std::move(list);
  return true;
}

void tag_type(LineParser& p, std::string_view arg) {
  // The result is not needed: a tag without a type leaves the block's earlier declared types in
  // place.
  read_declared_types(arg, p.block.declared_type, p.block.declared_type_rest);
}

void tag_accessor(LineParser& p, std::string_view arg) {
  std::string_view t = cut_comment(arg);
  std::string_view name = first_word(t);
  if (name.empty() || text::is_comment_word(name)) return;
  std::string_view second = first_word(text::after_first_word(t));
  Visibility visibility = VISIBILITY_PUBLIC;
  // A missing visibility, or a comment word in its place, means public.
  if (second.empty() || text::is_comment_word(second) || second == "public") {
    visibility = VISIBILITY_PUBLIC;
  } else if (second == "private") {
    visibility = VISIBILITY_PRIVATE;
  } else if (second == "protected") {
    visibility = VISIBILITY_PROTECTED;
  } else {
    // Any other second word drops the whole accessor, not just its visibility.
    return;
  }
  p.block.accessors.push_back({std::string(name), visibility});
}

void tag_defclass(LineParser& p, std::string_view arg) {
  std::string_view t = text::trim_start(arg);
  if (t.empty()) return;
  std::size_t head_end = ws_or_colon(t);
  // For `Child : Base` the head is `Child`, and the parent is read after the colon.
  std::string_view name = first_word(cut_comment(t.substr(0, head_end)));
  if (name.empty() || text::is_comment_word(name)) return;
  p.block.defclass_name = std::string(name);
  std::string_view rest = trim(t.substr(head_end));
  // The name alone is enough; the parent stays as it was when no colon follows.
  if (!starts_with(rest, ":")) return;
  std::string_view parent = first_word(cut_comment(rest.substr(1)));
  if (!parent.empty() && !text::is_comment_word(parent)) p.block.defclass_parent = std::string(parent);
}

}  // namespace orvane::engine::annotations::tags

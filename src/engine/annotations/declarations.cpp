// Declaration records of one comment group: class, alias and event records with ranges and descriptions.
#include "engine/annotations/declarations.hpp"

#include "engine/annotations/comment_lines.hpp"
#include "engine/annotations/description.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_writer.hpp"

namespace orvane::engine::annotations {

using text::starts_with;

namespace {

// A prose line: "---" not followed by "-", and no tag or "|" after the dashes.
bool is_prose_line(std::string_view t) {
  return starts_with(t, "---") && (t.size() == 3 || t[3] != '-') && !is_annotation_line(t);
}

// The text after the three dashes, one following space dropped.
std::string_view prose_text(std::string_view t) {
  std::string_view rest = t.substr(3);
  if (starts_with(rest, " ")) rest.remove_prefix(1);
  return rest;
}

void add_class(const AnnotationBlock& b, std::span<const CommentLine> lines,
               std::optional<syntax::TextRange> declaring_line, FileAnnotationIndex& index) {
  ClassDeclaration c;
  c.name = *b.type_name;
  c.generic_names = b.class_generic_names;
  c.generic_constraints = b.class_generic_constraints;
  c.parents = b.class_parents;
  c.members = b.fields;
  c.accessors = b.accessors;
  c.overloads = parse_overload_signatures(b.overloads);
  c.generics = b.generics;
  c.constructor_names = b.constructor_names;
  c.correlated = b.correlated;
  c.see_also = b.see_also;
  for (const SecretWhenDoc& w : b.secret_when) c.secret_when_names.push_back(w.name);
  c.description = b.description;
  for (const CommentLine& line : lines) {
    std::string_view rest;
    if (starts_with(line.text, "---@")) {
      rest = line.text.substr(4);
    } else if (starts_with(line.text, "--- @")) {
      rest = line.text.substr(5);
    } else {
      continue;
    }
    if (!starts_with(rest, "field")) continue;
    if (auto head = parse_field_head(rest.substr(5))) c.member_ranges[std::string(head->name)] = line.range;
  }
  for (const FieldDoc& f : c.members) c.declared_field_names.insert(f.name);
  c.field_descriptions = b.field_descriptions;
  c.class_line = declaring_line;
  c.is_enum = b.is_enum || starts_with(c.name, "Enum.");
  c.enum_is_key = b.enum_is_key;
  index.classes.push_back(std::move(c));
}

void add_alias(const AnnotationBlock& b, std::optional<syntax::TextRange> alias_line, FileAnnotationIndex& index) {
  const auto& [name, declared] = *b.alias;
  AnnotationType typ;
  if (b.alias_values.empty()) {
    typ = declared;
  } else {
    std::vector<AnnotationType> list;
    if (const auto* u = declared.as<ty::Union>()) {
      list = u->members;
    } else if (!declared.is_simple("unknown")) {
      list.push_back(declared);
    }
    list.insert(list.end(), b.alias_values.begin(), b.alias_values.end());
    typ = list.size() == 1 ? std::move(list.front()) : AnnotationType::union_of(std::move(list));
  }
  AliasDeclaration a;
  a.name = name;
  a.generic_names = b.alias_generic_names;
  a.generic_constraints = b.alias_generic_constraints;
  a.typ = std::move(typ);
  a.alias_line = alias_line;
  a.opaque = b.alias_opaque;
  a.case_insensitive = b.alias_case_insensitive;
  index.aliases.push_back(std::move(a));
}

void add_events(const AnnotationBlock& b, std::span<const CommentLine> lines,
                std::optional<syntax::TextRange> event_line, FileAnnotationIndex& index) {
  std::optional<std::string> description;
  for (const CommentLine& line : lines) {
    std::string_view t = line.text;
    if (!starts_with(t, "---") || t.size() <= 3 || t[3] == '-' || is_annotation_line(t) || t == "--- ") continue;
    if (description) {
      *description += '\n';
    } else {
      description.emplace();
    }
    *description += prose_text(t);
  }
  auto make = [&](std::string event, std::vector<EventPayloadParam> payload, std::optional<syntax::TextRange> range) {
    EventDeclaration e;
    e.name = *b.event_name;
    e.event = std::move(event);
    e.payload = std::move(payload);
    e.secret_when = b.secret_when;
    e.description = description;
    e.event_line = range;
    index.events.push_back(std::move(e));
  };
  if (b.event_detail) {
    std::vector<EventPayloadParam> payload;
    for (const ParamDoc& p : b.params) payload.push_back({p.name, p.typ.to_text(), p.optional, p.description});
    make(*b.event_detail, std::move(payload), event_line);
    return;
  }
  for (const EventPayload& entry : b.event_payloads) {
    std::optional<syntax::TextRange> range = entry.line < lines.size()
                                                 ? std::optional<syntax::TextRange>(lines[entry.line].range)
                                                 : event_line;
    make(entry.key, entry.params, range);
  }
}

}  // namespace

void build_block_declarations(std::span<const CommentLine> lines, std::optional<syntax::TextRange> declaring_line,
                              std::optional<syntax::TextRange> alias_line,
                              std::optional<syntax::TextRange> event_line, FileAnnotationIndex& index) {
  if (lines.empty()) return;
  std::vector<std::string_view> texts;
  texts.reserve(lines.size());
  for (const CommentLine& l : lines) texts.push_back(l.text);
  AnnotationBlock b = parse_annotation_lines(texts);

  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view t = lines[i].text;
    if (!is_annotation_line(t) || !(has_annotation_tag(t, "class") || has_annotation_tag(t, "enum"))) continue;
    std::vector<std::string_view> prose;
    for (std::size_t k = 0; k < i; ++k) {
      if (is_prose_line(lines[k].text)) prose.push_back(prose_text(lines[k].text));
    }
    b.description = description_from_doc_lines(prose);
    break;
  }
  if (b.is_meta) index.is_meta = true;
  if (b.type_name) add_class(b, lines, declaring_line, index);
  if (b.alias) add_alias(b, alias_line, index);
  if (b.event_name) add_events(b, lines, event_line, index);
}

}  // namespace orvane::engine::annotations

// One merged template class as annotation lines.
#include "stub_gen/xml_frames/template_class.hpp"

#include <algorithm>

#include "engine/xml_scan/frames/scan_xml_file.hpp"

namespace orvane::stub_gen {

namespace ann = engine::annotations;
using engine::xml_scan::is_lua_identifier;

namespace {

// Deeper shapes than a stub would ever spell come only from hostile nests: they are dropped, so
// that neither this walk nor the rendering after it recurses without bound.
constexpr int MAX_PRUNED_TYPE_DEPTH = 64;

// Cuts XML field types down to what a stub can spell and writes merged classes as annotation
// lines. The two halves are separate: emit_template_class does not prune, so its callers pass
// fields that went through prune_annotation_type. While a class is written, field_type_text may
// turn a field into a nested class, which is queued and written after its owner. The reserved
// names are shared through that recursion, so a generated name is not given out twice.
std::optional<ann::AnnotationType> prune_type_at_depth(const ann::AnnotationType& type, int depth) {
  if (depth > MAX_PRUNED_TYPE_DEPTH) return std::nullopt;
  if (const auto* simple = type.as<ann::ty::Simple>()) {
    if (!is_lua_identifier(simple->text)) return std::nullopt;
    return type;
  }
  if (const auto* array = type.as<ann::ty::Array>()) {
    std::optional<ann::AnnotationType> inner = prune_type_at_depth(*array->inner, depth + 1);
    // An array has nothing to spell without its element, so the loss passes upwards; intersections
    // and shapes below lose just the failing member.
    if (!inner) return std::nullopt;
    return ann::AnnotationType::array(std::move(*inner));
  }
  if (const auto* both = type.as<ann::ty::Intersection>()) {
    std::vector<ann::AnnotationType> kept;
    for (const ann::AnnotationType& member : both->members) {
      if (std::optional<ann::AnnotationType> pruned = prune_type_at_depth(member, depth + 1)) kept.push_back(std::move(*pruned));
    }
    if (kept.empty()) return std::nullopt;
    // A single survivor replaces the intersection: `Frame & My-Name` becomes plain `Frame`, and
    // field_type_text then makes no nested class for it.
    if (kept.size() == 1) return std::move(kept.front());
    return ann::AnnotationType::intersection(std::move(kept));
  }
  if (const auto* shape = type.as<ann::ty::TableLiteral>()) {
    ann::ty::TableLiteral kept;
    for (const ann::TableEntry& entry : shape->entries) {
      if (!is_lua_identifier(entry.key)) continue;
      if (std::optional<ann::AnnotationType> pruned = prune_type_at_depth(entry.typ, depth + 1)) {
        kept.entries.push_back(ann::TableEntry{entry.key, std::move(*pruned)});
      }
    }
    if (kept.entries.empty()) return std::nullopt;
    return ann::AnnotationType(std::move(kept));
  }
  return type;
}

}  // namespace

std::optional<ann::AnnotationType> prune_annotation_type(const ann::AnnotationType& type) {
  return prune_type_at_depth(type, 0);
}

std::string field_type_text(std::string_view class_name, std::string_view field_name, const ann::AnnotationType& type,
                            NameSet& reserved_names, std::vector<NestedClass>& nested) {
  if (const auto* array = type.as<ann::ty::Array>()) {
    // The element keeps the same class and field name, so an array of an intersection on field
    // `bar` of `Foo` is spelled `Foo_bar[]`.
    const std::string inner = field_type_text(class_name, field_name, *array->inner, reserved_names, nested);
    if (is_lua_identifier(inner)) return inner + "[]";
    return type.to_text();
  }
  if (const auto* both = type.as<ann::ty::Intersection>()) {
    std::string candidate = std::string(class_name) + "_" + std::string(field_name);
    // Different pairs can give one name: field `b_c` of `A` and field `c` of `A_b` both make
    // `A_b_c`. The later one keeps its inline text.
    if (reserved_names.contains(candidate)) return type.to_text();
    NestedClass made{candidate, {}, {}};
    for (const ann::AnnotationType& member : both->members) {
      if (const auto* simple = member.as<ann::ty::Simple>()) {
        if (std::find(made.parents.begin(), made.parents.end(), simple->text) == made.parents.end()) {
          made.parents.push_back(simple->text);
        }
      } else if (const auto* shape = member.as<ann::ty::TableLiteral>()) {
        for (const ann::TableEntry& entry : shape->entries) {
          // When two shapes hold the same key, the type from the first one stays.
          const bool listed = std::any_of(made.fields.begin(), made.fields.end(),
                                          [&](const auto& field) { return field.first == entry.key; });
          if (!listed) made.fields.emplace_back(entry.key, entry.typ);
        }
      }
    }
    // A class line needs a name after its colon, so shapes alone stay inline. This comes before
    // the insert, which leaves the candidate free for another field.
    if (made.parents.empty()) return type.to_text();
    reserved_names.insert(candidate);
    nested.push_back(std::move(made));
    return candidate;
  }
  return type.to_text();
}

void emit_template_class(std::vector<std::string>& lines, std::string_view name,
                         const std::vector<std::string>& parents, const TemplateFields& fields,
                         NameSet& reserved_names) {
  std::string class_line = "---@class " + std::string(name) + " : ";
  for (std::size_t i = 0; i < parents.size(); ++i) {
    if (i > 0) class_line += ", ";
    class_line += parents[i];
  }
  lines.push_back(std::move(class_line));
  // Nested classes wait here because field lines belong to the class line above them; writing one
  // at once would split the owner's block.
  std::vector<NestedClass> nested;
  for (const auto& [field, type] : fields) {
    lines.push_back("---@field " + field + " " + field_type_text(name, field, type, reserved_names, nested));
  }
  lines.emplace_back();
  for (const NestedClass& inner : nested) {
    // Fields of a nested class can make classes in turn, with names growing as `Foo_bar_baz`.
    emit_template_class(lines, inner.name, inner.parents, inner.fields, reserved_names);
  }
}

}  // namespace orvane::stub_gen

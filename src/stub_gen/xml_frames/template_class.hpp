// One merged template class as annotation lines, with the nested classes of its intersection
// fields, and the pruning of XML field types to what a stub can spell.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

using TemplateFields = std::vector<std::pair<std::string, engine::annotations::AnnotationType>>;

struct TemplateClass {
  std::vector<std::string> parents;
  TemplateFields fields;
  std::string source_link;
};

struct NestedClass {
  std::string name;
  std::vector<std::string> parents;
  TemplateFields fields;
};

// Drops names that are not Lua identifiers (and shapes left empty); nothing when nothing stays.
std::optional<engine::annotations::AnnotationType> prune_annotation_type(
    const engine::annotations::AnnotationType& type);

// The field's type text; an intersection of names and shapes becomes a class `{class}_{field}`
// of its own, appended to `nested` and reserved.
std::string field_type_text(std::string_view class_name, std::string_view field_name,
                            const engine::annotations::AnnotationType& type, NameSet& reserved_names,
                            std::vector<NestedClass>& nested);

// Appends the class line, the field lines, an empty line, then the nested classes (depth first).
void emit_template_class(std::vector<std::string>& lines, std::string_view name,
                         const std::vector<std::string>& parents, const TemplateFields& fields,
                         NameSet& reserved_names);

}  // namespace orvane::stub_gen

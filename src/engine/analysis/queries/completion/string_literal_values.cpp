// Values stay in the order their type lists them: completion numbers them so.
#include "engine/analysis/queries/completion/string_literal_values.hpp"

#include "engine/analysis/queries/completion/annotation_text.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::queries {

void string_literal_values(const core::ValueType& type, std::vector<std::string>& out) {
  if (type.is(core::TypeKind::CaseInsensitive)) {
    platform::grow_stack([&] { string_literal_values(type.inner(), out); });
  } else if (const std::string* text = type.string_text(); text != nullptr && type.is_string_literal()) {
    out.push_back(*text);
  } else if (type.is(core::TypeKind::Union)) {
    for (const core::ValueType& member : type.members()) platform::grow_stack([&] { string_literal_values(member, out); });
  }
}

core::ValueType string_literal_union(const std::vector<std::string>& values) {
  std::vector<core::ValueType> members;
  members.reserve(values.size());
  for (const std::string& value : values) members.push_back(core::ValueType::string_literal(value));
  return core::ValueType::union_unchecked(std::move(members));
}

std::optional<core::ValueType> alias_string_literals_of(const FileAnalysis& file,
                                                        const annotations::AnnotationType& annotation) {
  if (const std::string* name = annotation.simple_text()) {
    const std::vector<std::string>* values = file.alias_string_literals.get(*name);
    if (values == nullptr || values->empty()) return std::nullopt;
    return string_literal_union(*values);
  }
  if (const auto* u = annotation.as<annotations::ty::Union>()) {
    for (const annotations::AnnotationType& member : u->members) {
      if (auto found = platform::grow_stack([&] { return alias_string_literals_of(file, member); })) return found;
    }
    return std::nullopt;
  }
  if (const auto* backtick = annotation.as<annotations::ty::Backtick>())
    return platform::grow_stack([&] { return alias_string_literals_of(file, *backtick->inner); });
  if (const auto* non_nil = annotation.as<annotations::ty::NonNil>())
    return platform::grow_stack([&] { return alias_string_literals_of(file, *non_nil->inner); });
  return std::nullopt;
}

std::optional<std::string> keyof_operand(std::string_view text) {
  if (text.size() < 6 || !text.starts_with("keyof ")) return std::nullopt;
  return std::string(trim_annotation_text(text.substr(6)));
}

}  // namespace orvane::engine::analysis::queries

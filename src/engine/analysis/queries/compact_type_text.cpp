// The short type text of inlay hints and the call-operator display.
#include <algorithm>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/primitive_union_text.hpp"

namespace orvane::engine::analysis::queries {

using core::TypeKind;
using core::ValueType;

namespace {

// A table of fields alone: no class name, no key or element type.
bool is_anonymous_field_table_type(const AnalysisData& data, const ValueType& type) {
  // An empty table is not matched, and neither is a table type without an index; both are left to
  // `type_to_text`.
  if (!type.is(TypeKind::Table) || !type.table_index()) return false;
  const TableInfo& table = data.table(*type.table_index());
  return !table.fields.empty() && !table.name && !table.key_type && !table.value_type;
}

// The name of a declared alias whose type equals the union: the file's aliases first,
// then the store's that the file does not redeclare; within each, the first by name.
std::optional<std::string> alias_named_for(const AnalysisData& data, const ValueType& type) {
  std::vector<std::string_view> own;
  for (const auto& [name, value] : data.aliases.overlay())
    if (value && value->eq(type)) own.push_back(name);
  // The overlay has no useful order, so the smallest name is picked to give the same alias on each
  // request.
  if (!own.empty()) return std::string(*std::min_element(own.begin(), own.end()));
  if (!data.shared) return std::nullopt;
  std::vector<std::string_view> stored;
  // A name in the file's overlay hides the store's alias even when its overlay entry holds no
  // value.
  for (const auto& [name, value] : data.store().aliases)
    if (!data.aliases.overlay().contains(name) && value.eq(type)) stored.push_back(name);
  if (!stored.empty()) return std::string(*std::min_element(stored.begin(), stored.end()));
  return std::nullopt;
}

}  // namespace

// The order of the cases decides the text: wrappers come off first, then an alias name, then the
// primitive form, and only then the member by member text.
std::string compact_type_text(const AnalysisData& data, const ValueType& type) {
  if (is_anonymous_field_table_type(data, type)) return "table";
  if (type.is(TypeKind::CaseInsensitive)) return compact_type_text(data, type.inner());
  if (!type.is(TypeKind::Union) || type.members().empty()) return type_to_text(data, type, 1);
  const std::span<const ValueType> members = type.members();
  if (std::any_of(members.begin(), members.end(), [](const ValueType& m) { return m.is(TypeKind::CaseInsensitive); })) {
    std::vector<ValueType> plain;
    for (const ValueType& m : members) plain.push_back(m.is(TypeKind::CaseInsensitive) ? m.inner() : m);
    // Starts over with the unwrapped union, so the literal count and the alias comparison below
    // see plain members.
    return compact_type_text(data, ValueType::union_of(std::move(plain)));
  }
  const auto literals = std::count_if(members.begin(), members.end(), [](const ValueType& m) {
    return m.is_string_literal() || m.is(TypeKind::NumberLiteral);
  });
  // Four literals such as `"a" | "b" | "c" | "d"` are shortened to an alias name if one matches;
  // three are not. A nil member does not count towards the four, but the alias must equal the
  // whole union, nil included.
  if (literals > 3)
    if (std::optional<std::string> name = alias_named_for(data, type)) return *name;
  if (std::optional<std::string> text = primitive_union_text(members)) return *text;
  if (std::any_of(members.begin(), members.end(),
                  [&](const ValueType& m) { return is_anonymous_field_table_type(data, m); })) {
    std::vector<std::string> texts;
    bool has_nil = false;
    for (const ValueType& m : members) {
      has_nil = has_nil || m.is(TypeKind::Nil);
      texts.push_back(is_anonymous_field_table_type(data, m) ? "table" : type_to_text(data, m, 1));
    }
    // A field table or nil becomes `table?`, whichever comes first. With a third member the texts
    // are joined in member order instead, as in `table | string | nil`.
    if (texts.size() == 2 && has_nil) return (texts[0] == "nil" ? texts[1] : texts[0]) + "?";
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) joined += (i > 0 ? " | " : "") + texts[i];
    return joined;
  }
  return type_to_text(data, type, 1);
}

}  // namespace orvane::engine::analysis::queries
